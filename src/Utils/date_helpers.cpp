/*
 * Turns dates into the Chinese texts shown to users and parses them back. Functions taking seconds
 * convert to milliseconds first, and ages are measured against the replaceable platform clock.
 * Most texts pass through the local format helper, which normalizes the year letters and fixes the
 * locale; some callers pin the zone to Asia/Shanghai, so their results do not follow the device.
 * The stringOfDate functions use the shared formatters instead.
 */
#include "Utils/date_helpers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Utils/date_components.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/checked_numbers.h"

namespace utils {
namespace {

constexpr const char* kShanghai = "Asia/Shanghai";
constexpr int64_t kDayMillis = 86400000;

int64_t nowMillis() { return platform::Clock::current().wallMillis(); }

int64_t toMillis(double seconds) { return platform::checkedInteger<int64_t>(seconds * 1000.0, 0); }

// Whole seconds from the date to now; a date too far back for the 64-bit
// difference counts as the farthest past.
int64_t secondsAgo(int64_t date) {
  int64_t millis = 0;
  if (__builtin_sub_overflow(nowMillis(), date, &millis)) return INT64_MAX / 1000;
  // Division truncates toward zero, so a date less than a second ahead also gives 0.
  return millis / 1000;
}

std::string format(int64_t date, const std::string& pattern, const std::string& zone = "") {
  return platform::formatDate(date, calendarYearPattern(pattern), "zh_CN", zone);
}

// The hour is read back from formatted text, so it agrees with the zone of the printed strings.
int hourOf(int64_t date) { return platform::leadingInteger<int>(format(date, "H"), 0); }

// Hour 0 gives "上午0:05", hour 12 "下午12:05" and hour 15 "下午3:05".
std::string timeOfDay(int64_t date) {
  int h = hourOf(date);
  int m = platform::leadingInteger<int>(format(date, "m"), 0);
  char buf[32];
  if (h < 12) {
    std::snprintf(buf, sizeof buf, "上午%d:%02d", h, m);
  } else {
    std::snprintf(buf, sizeof buf, "下午%d:%02d", h == 12 ? 12 : h - 12, m);
  }
  return buf;
}

}  // namespace

// In ICU patterns "Y" is the year the week belongs to, so "YYYY" would print 2025 for 31 December
// 2024; "y" is the calendar year.
std::string calendarYearPattern(const std::string& pattern) {
  std::string out = pattern;
  bool quoted = false;
  for (char& c : out) {
    // Quoted text is literal and keeps its letters. A doubled quote flips the flag twice and so
    // changes nothing.
    if (c == '\'') quoted = !quoted;
    if (!quoted && c == 'Y') c = 'y';
  }
  return out;
}

// Compares calendar days, not elapsed time: 23:59 and 00:01 are two minutes apart but differ.
bool sameDayWithDate(int64_t a, int64_t b) {
  return format(a, "yyyy-MM-dd") == format(b, "yyyy-MM-dd");
}

std::string timeStringWithInterval(double seconds) {
  const int64_t d = secondsAgo(toMillis(seconds));
  char buf[64];
  // Dates ahead of the clock land here too, so no negative age is printed.
  if (d <= 0) return "刚刚";
  if (d < 60) {
    std::snprintf(buf, sizeof buf, "%d秒前", static_cast<int>(d));
  } else if (d < 3600) {
    std::snprintf(buf, sizeof buf, "%d分钟前", static_cast<int>(d / 60));
  } else if (d <= 86399) {
    // Each unit is rounded down: 86399 seconds give 23 hours, 604799 give 6 days and 2419199 give
    // 3 weeks. From 28 days on the date itself is shown.
    std::snprintf(buf, sizeof buf, "%d小时前", static_cast<int>(d / 3600));
  } else if (d <= 604799) {
    std::snprintf(buf, sizeof buf, "%d天前", static_cast<int>(d / 86400));
  } else if (d <= 2419199) {
    std::snprintf(buf, sizeof buf, "%d周前", static_cast<int>(d / 604800));
  } else {
    return format(toMillis(seconds), "yyyy-MM-dd");
  }
  return buf;
}

std::string timeString2WithInterval(double seconds) {
  static const char* kWeekdays[] = {"周日", "周一", "周二", "周三", "周四", "周五", "周六"};
  const int64_t date = toMillis(seconds), now = nowMillis();
  const int64_t d = secondsAgo(date);
  const std::string time = timeOfDay(date);
  // Exactly 604800 seconds, a full week, still goes on to the tests below.
  if (d >= 604801) return format(date, "yyyy年MM月dd日") + " " + time;
  // Today and yesterday are tested before the weekday, which would otherwise name them too.
  if (sameDayWithDate(date, now)) return "今天 " + time;
  if (sameDayWithDate(date, now - kDayMillis)) return "昨天 " + time;
  const int weekday = platform::calendarFields(date).weekday;  // 1 Sunday .. 7 Saturday
  // Maps 1..7 to table places 0..6: Sunday gives (1 + 6) % 7 = 0 and Saturday 13 % 7 = 6.
  return std::string(kWeekdays[(weekday + 6) % 7]) + " " + time;
}

std::string twelveHoursSystemTimeStringWithInterval(double seconds) {
  // Zero stands for no time here, not for the start of 1970.
  if (seconds == 0) return "";
  const int64_t date = toMillis(seconds);
  if (!sameDayWithDate(date, nowMillis())) return format(date, "yyyy.MM.dd");
  // "hh" runs from 01 to 12, so five past midnight is "上午12:05" and 15:05 is "下午03:05", unlike
  // timeOfDay.
  return std::string(hourOf(date) < 12 ? "上午" : "下午") + format(date, "hh:mm");
}

std::string timeStringWithIntervalFormate(double seconds, const std::string& pattern) {
  return format(toMillis(seconds), pattern);
}

// Splits a duration, so no zone is involved: 93784 gives "1天02时03分04秒".
std::string timeStringFromTimeInterval(int32_t seconds) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d天%02d时%02d分%02d秒", seconds / 86400, (seconds % 86400) / 3600,
                (seconds % 3600) / 60, seconds % 60);
  return buf;
}

std::string hoursStringWithTime(int64_t seconds) {
  int64_t millis = 0;
  // A time no clock reaches shows no date.
  if (__builtin_mul_overflow(seconds, int64_t{1000}, &millis)) return {};
  // The text is cut at its dashes and the year in parts[0] is left out: 1735689600 becomes "01月01日
  // 08:00".
  std::string text = format(millis, "yyyy-MM-dd-HH-mm", kShanghai);
  std::string parts[5];
  size_t i = 0;
  for (char c : text) {
    if (c == '-') {
      // A further dash would otherwise index past the five parts.
      if (++i >= 5) break;
    } else {
      parts[i] += c;
    }
  }
  return parts[1] + "月" + parts[2] + "日 " + parts[3] + ":" + parts[4];
}

std::string getDefaultTimeZone() { return kShanghai; }

// Reads the text as Shanghai time, matching stringWithFormat, so a text that one writes the other
// reads back in the same zone.
std::optional<int64_t> dateWithStringFormate(const std::string& text, const std::string& pattern) {
  return platform::parseDate(text, calendarYearPattern(pattern), "zh_CN", kShanghai);
}

int64_t relativedDateWithInterval(int32_t days) {
  return relativedDateWithInterval(nowMillis(), days);
}

// A day is a fixed 24 hours, so the local time of day can shift across a daylight saving change.
// Negative counts go back.
int64_t relativedDateWithInterval(int64_t date, int32_t days) {
  return date + static_cast<int64_t>(days) * kDayMillis;
}

std::string stringWithFormat(int64_t date, const std::string& pattern) {
  return format(date, pattern, kShanghai);
}

std::string stringWithSeperator(int64_t date, const std::optional<std::string>& separator) {
  return stringWithSeperatorIncludeYear(date, separator, true);
}

std::string stringWithSeperatorIncludeYear(int64_t date, const std::optional<std::string>& separator,
                                           bool includeYear) {
  // The separator becomes part of the pattern, so letters in it need pattern quotes or they are
  // read as date fields.
  const std::string sep = separator.value_or("-");
  std::string pattern = includeYear ? "yyyy" + sep + "MM" + sep + "dd" : "MM" + sep + "dd";
  return format(date, pattern);
}

std::string stringWithExcludeThisYear(int64_t date) {
  // Both years come from the same formatting, so the year is dropped exactly when it would print
  // like the current one.
  if (format(date, "yyyy") == format(nowMillis(), "yyyy")) return format(date, "MM月dd日");
  return format(date, "yyyy年MM月dd日");
}

std::optional<std::string> weekdayString(int64_t date) {
  static const char* kNames[] = {"星期日", "星期一", "星期二", "星期三",
                                 "星期四", "星期五", "星期六"};
  // The absolute day of the week: the local numbering ("c") would name a
  // Sunday "星期六" wherever the week starts on Monday, as it does in China.
  int n = platform::calendarFields(date).weekday;
  // Keeps an unexpected weekday from reading outside the table.
  if (n < 1 || n > 7) return std::nullopt;
  return kNames[n - 1];
}

std::string dayTimeString(int64_t date) { return format(date, "M月d日 HH:mm", kShanghai); }

bool isDayTime(int64_t date) {
  int h = hourOf(date);
  // Hour 17 is included, so day lasts from 06:00 until 17:59.
  return h >= 6 && h <= 17;
}

std::string stringOfDateWithFormatYYYYMMddHHmmss(int64_t date) {
  return defaultDateFormatterWithFormatYYYYMMddHHmmss().stringFromDate(date);
}
std::string stringOfDateWithFormatMMddHHmm(int64_t date) {
  return defaultDateFormatterWithFormatMMddHHmm().stringFromDate(date);
}
std::string stringOfDateWithFormatYYYYMMddHHmmInChinese(int64_t date) {
  return defaultDateFormatterWithFormatYYYYMMddHHmmInChinese().stringFromDate(date);
}
std::string stringOfDateWithFormatMMddHHmmInChinese(int64_t date) {
  return defaultDateFormatterWithFormatMMddHHmmInChinese().stringFromDate(date);
}

// Borrows the dotted shared formatter and swaps the dots: "2025.01.02" becomes "2025-01-02".
std::string stringOfDateWithFormatYYYYMMdd(int64_t date) {
  std::string s = defaultDateFormatterWithFormatYYYYMMdd().stringFromDate(date);
  for (char& c : s) {
    if (c == '.') c = '-';
  }
  return s;
}

// Counts full 24-hour spans, not calendar days, and truncates toward zero: 47 hours later gives 1,
// 47 hours earlier gives -1.
int32_t daysSinceDate(int64_t date, int64_t other) {
  // In double: two far-apart dates overflow a 64-bit difference, and their
  // days a 32-bit count, which then stops at its limits.
  const double days = std::trunc((static_cast<double>(date) - static_cast<double>(other)) / 1000.0 / 86400.0);
  return platform::checkedInteger<int32_t>(days).value_or(days < 0 ? INT32_MIN : INT32_MAX);
}

}  // namespace utils
