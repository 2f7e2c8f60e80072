// Dates through ICU: Unicode patterns ("HH:mm", "EEE HH:mm",
// "yyyy-MM-dd HH:mm", "yyyy年MM月dd日 EEEE") in a locale and a time zone.
// Times are milliseconds since 1970. An empty zone means the device's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

std::string formatDate(int64_t millis, const std::string& pattern,
                       const std::string& locale = "zh_CN", const std::string& timeZone = "");
std::optional<int64_t> parseDate(const std::string& text, const std::string& pattern,
                                 const std::string& locale = "zh_CN",
                                 const std::string& timeZone = "");
// The device's zone ("Asia/Shanghai", "UTC" ...), from TZ or the system.
std::string deviceTimeZoneId();

// Calendar fields of a time in a zone, for "same day" and "same week" tests.
struct CalendarFields {
  int year = 0;   // calendar year (never the week-based year)
  int month = 0;  // 1..12
  int day = 0;    // 1..31
  int hour = 0, minute = 0, second = 0;
  int weekday = 0;  // 1 Sunday .. 7 Saturday
  int dayOfYear = 0;
};
CalendarFields calendarFields(int64_t millis, const std::string& timeZone = "");
// Milliseconds at 00:00 of the day that holds millis, in the zone.
int64_t startOfDay(int64_t millis, const std::string& timeZone = "");

}  // namespace platform
