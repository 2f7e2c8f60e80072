// Calendar parts of a date in the device zone, dates made from parts, the
// working day's start and end, same-day/week/month tests, and the shared
// formatters of the fixed list patterns (one per pattern for the life of the
// process, since making a formatter is what costs in a list cell).
//
// Dates are milliseconds since 1970. Weeks are those of the current
// calendar (Sunday first). Two dates are in the same week when their week
// numbers and the years those weeks belong to are equal, so the last days of
// December that already count to week 1 match the January days of that week.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/date_format.h"

namespace utils {

using DateComponents = platform::CalendarFields;

DateComponents componentsOfDay(int64_t date);
int year(int64_t date);
int month(int64_t date);
int day(int64_t date);
int hour(int64_t date);
int minute(int64_t date);
int second(int64_t date);
int weekday(int64_t date);  // 1 Sunday .. 7 Saturday
int weekOfDayInYear(int64_t date);

// The given date's day at that hour and minute, second 0.
int64_t dateWithDayHourMinute(int64_t date, unsigned hour, unsigned minute);
int64_t dateWithYearMonthDayHourMinuteSecond(unsigned year, unsigned month, unsigned day,
                                             unsigned hour, unsigned minute, unsigned second);
int64_t workBeginTime(int64_t date);  // 09:30:00 of the date's day
int64_t workEndTime(int64_t date);    // 18:00:00
int64_t oneHourLater(int64_t date);
// The date's day at the current time of day.
int64_t sameTimeOfDate(int64_t date);

bool sameWeekWithDate(int64_t a, int64_t b);
bool sameMonthWithDate(int64_t a, int64_t b);

// A formatter of one fixed pattern in the device zone, kept and reused.
class SharedDateFormatter {
 public:
  explicit SharedDateFormatter(std::string pattern);
  ~SharedDateFormatter();
  SharedDateFormatter(const SharedDateFormatter&) = delete;
  SharedDateFormatter& operator=(const SharedDateFormatter&) = delete;

  const std::string& pattern() const { return pattern_; }
  std::string stringFromDate(int64_t date);

  struct Impl;

 private:
  std::string pattern_;
  std::mutex mutex_;
  std::unique_ptr<Impl> impl_;
};

SharedDateFormatter& defaultDateFormatterWithFormatYYYYMMddHHmmss();
SharedDateFormatter& defaultDateFormatterWithFormatYYYYMMdd();
SharedDateFormatter& defaultDateFormatterWithFormatMMddHHmm();
SharedDateFormatter& defaultDateFormatterWithFormatYYYYMMddHHmmInChinese();
SharedDateFormatter& defaultDateFormatterWithFormatMMddHHmmInChinese();

}  // namespace utils
