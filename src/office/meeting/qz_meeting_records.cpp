/*
 * Reads single values out of loosely typed JSON records, in which one key may hold a number or a
 * text. The readers check that the record is an object and has the key, convert by JSON type, and
 * answer an unusable value with an empty result or a plain default. The start time functions stand
 * apart: one rounds a given hour and minute, the other feeds it the current time.
 */
#include "office/meeting/qz_meeting_records.h"

#include <charconv>
#include <cstdio>

#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/checked_numbers.h"

namespace office::meeting {

namespace {

// Reads a whole number in whichever form it came: 42, 42.0 and "42" give 42, while 42.5, "42a", "
// 42" and "" give nothing.
std::optional<int64_t> wholeNumber(const nlohmann::json& value) {
  // Tested before the signed case because is_number_integer is also true for unsigned values, and
  // get<int64_t> would wrap a large one.
  if (value.is_number_unsigned()) return platform::jsonInteger<int64_t>(value);
  if (value.is_number_integer()) return value.get<int64_t>();
  if (value.is_number_float()) {
    const double d = value.get<double>();
    if (d != std::floor(d)) return std::nullopt;
    return platform::checkedInteger<int64_t>(d);
  }
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    int64_t n = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    // from_chars stops at the first character that is not a digit and still reports success, so
    // the end is compared too; without that "42a" would read as 42.
    if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return n;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> bookingIdOf(const nlohmann::json& record) {
  if (!record.is_object()) return std::nullopt;
  const auto it = record.find("bookingId");
  if (it == record.end()) return std::nullopt;
  // An id above the signed range is the server's own number: sent back as
  // it came, never wrapped.
  if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
  if (it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    // Digits alone are read as unsigned, which leaves room for ids above the signed range. Other
    // texts, such as "-5", go on to wholeNumber.
    if (!s.empty() && s.find_first_not_of("0123456789") == std::string::npos) {
      const auto n = platform::integerInText<uint64_t>(s);
      if (!n) return std::nullopt;
      return std::to_string(*n);
    }
  }
  const std::optional<int64_t> n = wholeNumber(*it);
  if (!n) return std::nullopt;
  return std::to_string(*n);
}

std::string textOf(const nlohmann::json& record, const std::string& key) {
  if (!record.is_object()) return {};
  const auto it = record.find(key);
  if (it == record.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  // An identifier above the signed range is written as it came, never wrapped.
  if (it->is_number_unsigned()) return std::to_string(it->get<uint64_t>());
  if (it->is_number_integer()) return std::to_string(it->get<int64_t>());
  if (it->is_number_float()) {
    const double d = it->get<double>();
    // A whole float loses its fraction, 12.0 giving "12"; others keep their JSON form, 12.5 giving
    // "12.5".
    const std::optional<int64_t> whole = d == std::floor(d) ? platform::checkedInteger<int64_t>(d) : std::nullopt;
    if (whole) return std::to_string(*whole);
    return it->dump();
  }
  return {};
}

bool flagOf(const nlohmann::json& record, const std::string& key) {
  if (!record.is_object()) return false;
  const auto it = record.find(key);
  if (it == record.end()) return false;
  if (it->is_boolean()) return it->get<bool>();
  if (it->is_number()) return it->get<double>() != 0;
  if (it->is_string()) return *it == "true" || *it == "1";
  return false;
}

std::optional<int64_t> millisOf(const nlohmann::json& record, const std::string& key) {
  if (!record.is_object()) return std::nullopt;
  const auto it = record.find(key);
  if (it == record.end()) return std::nullopt;
  if (it->is_number()) return platform::jsonInteger<int64_t>(*it);
  // Reached by values that are not JSON numbers: texts are parsed, while null, booleans and arrays
  // give nothing.
  return wholeNumber(*it);
}

bool slotIsFree(const nlohmann::json& slot) {
  if (!slot.is_object()) return true;
  const auto it = slot.find("userId");
  if (it == slot.end() || it->is_null()) return true;
  if (it->is_string()) return it->get_ref<const std::string&>().empty();
  // Any other type means booked, so a numeric userId counts as a booker even when it is 0.
  return false;
}

std::string defaultStartTime(int hour, int minute) {
  char text[32];  // wide enough for any int, so the format is never cut
  // Tested first, so hour + 1 below reaches 18 at most: 17:45 gives "18:00", 9:10 gives "09:30"
  // and 9:31 gives "10:00".
  if (hour >= 18) return "18:00";
  if (minute == 0) {
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  } else if (minute <= 30) {
    std::snprintf(text, sizeof text, "%02d:30", hour);
  } else {
    std::snprintf(text, sizeof text, "%02d:00", hour + 1);
  }
  return text;
}

std::string defaultStartTime() {
  const platform::CalendarFields now = platform::calendarFields(platform::Clock::current().wallMillis());
  return defaultStartTime(now.hour, now.minute);
}

}  // namespace office::meeting
