// The three records the meeting-room pages read out of the meeting-room
// server's answers (a booking of the user's own, a room with a free span, one
// span of a room's day), and the default start time of the search form.
// The pages keep the records as the parsed JSON they arrived as and pass
// them on unchanged; these helpers only read the keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace office::meeting {

// A booking id arrives as a number or as a numeric text; both read alike,
// as the decimal text the server is sent back ("42" for 42, "42.0" and
// "42"; an id above the signed 64-bit range as it stands). Nothing when the
// record has none or it is not a whole number.
std::optional<std::string> bookingIdOf(const nlohmann::json& record);

// A key's text: texts as they stand, numbers through their decimal value
// ("seatsCount" 12 shows "12"), anything else "".
std::string textOf(const nlohmann::json& record, const std::string& key);

// A boolean key; numbers count as true when not 0, texts "true"/"1".
bool flagOf(const nlohmann::json& record, const std::string& key);

// A clock value of a record ("freeStartTime" ...), milliseconds since 1970;
// nothing when missing or not a number (numeric texts are read too).
std::optional<int64_t> millisOf(const nlohmann::json& record, const std::string& key);

// A slot is free when "userId" is missing, null or an empty text.
bool slotIsFree(const nlohmann::json& slot);

// The search form's opening start time, "HH:MM", for a local hour and
// minute: 18:00 from 18 o'clock on; a whole hour as it stands; minutes 1 to
// 30 round up to the half hour, 31 to 59 to the next hour.
std::string defaultStartTime(int hour, int minute);
// The same for the current moment of the app's clock in the device's zone.
std::string defaultStartTime();

}  // namespace office::meeting
