// Date texts of the portal screens. A date is milliseconds since 1970 (UTC);
// "seconds" arguments are seconds since 1970. Texts use the device zone
// unless the operation names "Asia/Shanghai". "Now" is platform::Clock.
//
// Every pattern passes through calendarYearPattern(), so a "YYYY" (the
// week-based year, which turns 29 December 2014 into 2015) can never reach
// the formatter: the portal always means the calendar year.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace utils {

std::string calendarYearPattern(const std::string& pattern);

// Relative list texts ("刚刚", "5分钟前", ...).
std::string timeStringWithInterval(double seconds);
// "今天 下午3:07", "昨天 ...", "周二 ...", or the full date after a week.
std::string timeString2WithInterval(double seconds);
// "上午09:15" today, "yyyy.MM.dd" otherwise, "" for 0.
std::string twelveHoursSystemTimeStringWithInterval(double seconds);
std::string timeStringWithIntervalFormate(double seconds, const std::string& pattern);
// "1天01时01分01秒".
std::string timeStringFromTimeInterval(int32_t seconds);
// "%@月%@日 %@:%@" in Asia/Shanghai.
std::string hoursStringWithTime(int64_t seconds);
std::string getDefaultTimeZone();
std::optional<int64_t> dateWithStringFormate(const std::string& text, const std::string& pattern);
int64_t relativedDateWithInterval(int32_t days);  // now + days
int64_t relativedDateWithInterval(int64_t date, int32_t days);

// The portal's common date-to-text operation (Asia/Shanghai).
std::string stringWithFormat(int64_t date, const std::string& pattern);
std::string stringWithSeperator(int64_t date, const std::optional<std::string>& separator);
std::string stringWithSeperatorIncludeYear(int64_t date, const std::optional<std::string>& separator,
                                           bool includeYear);
std::string stringWithExcludeThisYear(int64_t date);
std::optional<std::string> weekdayString(int64_t date);
std::string dayTimeString(int64_t date);
bool isDayTime(int64_t date);

// Fixed patterns in the device zone.
std::string stringOfDateWithFormatYYYYMMddHHmmss(int64_t date);
std::string stringOfDateWithFormatMMddHHmm(int64_t date);
std::string stringOfDateWithFormatYYYYMMddHHmmInChinese(int64_t date);
std::string stringOfDateWithFormatMMddHHmmInChinese(int64_t date);
// "yyyy.MM.dd" with the dots replaced by dashes.
std::string stringOfDateWithFormatYYYYMMdd(int64_t date);

bool sameDayWithDate(int64_t a, int64_t b);
int32_t daysSinceDate(int64_t date, int64_t other);

}  // namespace utils
