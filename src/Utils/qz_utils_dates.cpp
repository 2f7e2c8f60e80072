// QZUtils: server time stamps and display texts of dates.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "Utils/date_helpers.h"
#include "Utils/qz_utils.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/checked_numbers.h"

namespace {

constexpr const char* kShanghaiZone = "Asia/Shanghai";
constexpr int64_t kDaySeconds = 86400;

// Seconds of an answer as milliseconds; nothing for a time no clock
// reaches (beyond the 64-bit range, or not a number), which shows no date.
std::optional<int64_t> millisOfSeconds(int64_t seconds) {
  int64_t millis = 0;
  if (__builtin_mul_overflow(seconds, int64_t{1000}, &millis)) return std::nullopt;
  return millis;
}
std::optional<int64_t> millisOfSeconds(double seconds) { return platform::checkedInteger<int64_t>(seconds * 1000); }

int64_t wallClockMillis() { return platform::Clock::current().wallMillis(); }

// The counterpart of parse: both run the pattern through utils::calendarYearPattern and use the
// same locale. Keep them alike, since currentDayTimestamp and DateStringFromDateFormatToDateFormat
// pass a date through one and then the other. A caller that needs Shanghai time must name the
// zone.
std::string formatMillis(int64_t millis, const std::string& pattern, const std::string& zone = "") {
  return platform::formatDate(millis, utils::calendarYearPattern(pattern), "zh_CN", zone);
}

std::optional<int64_t> parse(const std::string& text, const std::string& pattern, const std::string& zone = "") {
  return platform::parseDate(text, utils::calendarYearPattern(pattern), "zh_CN", zone);
}

// "a-b-c-..." split at the dashes.
std::vector<std::string> dashParts(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t dash = text.find('-', start);
    // The rest after the last dash is pushed too, so the result has at least one part:
    // "2024-03-05" gives "2024", "03" and "05", and an empty text gives one empty part.
    parts.push_back(text.substr(start, dash == std::string::npos ? std::string::npos : dash - start));
    if (dash == std::string::npos) return parts;
    start = dash + 1;
  }
}

// "03月05日" from a "yyyy-MM-dd" text.
std::string monthDayOf(const std::string& ymd) {
  const std::vector<std::string> p = dashParts(ymd);
  // The size test guards p[1] and p[2]; a text with fewer than two dashes gives an empty result.
  return p.size() >= 3 ? p[1] + "月" + p[2] + "日" : std::string();
}

std::string validityText(const std::string& start, const std::string& end, bool sameDay) {
  return sameDay ? start + " 当天有效" : start + " 至 " + end;
}

}  // namespace

QZUtils::QZUtils() : weekday{std::nullopt, "周日", "周一", "周二", "周三", "周四", "周五", "周六"} {}

QZUtils& QZUtils::sharedInstance() {
  // Built on the first call, once even when several threads arrive together, and kept until the
  // program ends. Its weekday list is public and shared, so a change to it shows in every text
  // built from it.
  static QZUtils instance;
  return instance;
}

std::string QZUtils::stringWithDate(int64_t millis) const {
  const platform::CalendarFields f = platform::calendarFields(millis);
  char buf[32];
  // Month and day are not padded here, unlike in monthDayOf: 5 March 2024 reads "3月5日 周二".
  std::snprintf(buf, sizeof buf, "%d月%d日", f.month, f.day);
  // The weekday number indexes the list directly, counting Sunday as 1; at() throws for a number
  // past the end of the list.
  const std::optional<std::string>& name = weekday.at(static_cast<size_t>(f.weekday));
  return std::string(buf) + " " + name.value_or("");
}

uint64_t QZUtils::currentDayTimestamp() {
  // Formatting only the date and reading it back drops the time of day, which leaves midnight in
  // milliseconds. Both steps must use the Shanghai zone, or the result would shift by the
  // difference between the zones.
  return timeFromTimeStringDateFormat(formatMillis(wallClockMillis(), "yyyy-MM-dd", kShanghaiZone), "yyyy-MM-dd");
}

// This result is in seconds, while currentDayTimestamp gives milliseconds; the two cannot be
// compared directly.
int64_t QZUtils::timeStampFromCurrentTime() { return wallClockMillis() / 1000; }

uint64_t QZUtils::timeFromTimeStringDateFormat(const std::string& text, const std::string& pattern) {
  const std::optional<int64_t> millis = parse(text, pattern, kShanghaiZone);
  // A negative count would wrap to a huge value in the unsigned result, so it becomes 0 like a
  // failed match. A caller therefore cannot tell failure from the first moment of 1970.
  return millis && *millis >= 0 ? static_cast<uint64_t>(*millis) : 0;
}

uint64_t QZUtils::timeFromTimeString(const std::string& text) {
  return timeFromTimeStringDateFormat(text, "yyyy-MM-dd HH:mm:ss");
}

uint64_t QZUtils::timeFromDateString(const std::string& text) { return timeFromTimeString(text + " 00:00:00"); }

std::string QZUtils::dateStringWithTimeDateFormat(const nlohmann::json& millis, const std::string& pattern) {
  int64_t value = 0;
  if (millis.is_number()) {
    // A time no clock reaches (1e300) shows no date.
    const std::optional<int64_t> whole = platform::jsonInteger<int64_t>(millis);
    if (!whole) return {};
    value = *whole;
  } else if (millis.is_string()) {
    value = platform::leadingInteger<long long>(millis.get<std::string>(), 0LL);
  }
  // The integer division drops the part below a second: 1700000000789 becomes 1700000000000. A
  // value that is neither number nor text arrives here as 0 and shows the start of 1970.
  return formatMillis(value / 1000 * 1000, pattern, kShanghaiZone);
}

std::string QZUtils::timeStringWithTime(int64_t seconds) {
  const auto millis = millisOfSeconds(seconds);
  if (!millis) return {};
  return monthDayOf(formatMillis(*millis, "yyyy-MM-dd"));
}

std::string QZUtils::hoursStringWithTime(int64_t seconds) { return utils::hoursStringWithTime(seconds); }

std::string QZUtils::confromTimespStrToDate(int32_t seconds) {
  // The cast must come before the multiplication, because 1700000000 * 1000 does not fit 32 bits.
  return formatMillis(static_cast<int64_t>(seconds) * 1000, "HH:mm");
}

std::string QZUtils::timeStringWithStartTimeEndTime(double start, double end) {
  const QZUtils& self = sharedInstance();
  const auto startMillis = millisOfSeconds(start), endMillis = millisOfSeconds(end);
  // One unusable end empties the whole text, so no half range is shown.
  if (!startMillis || !endMillis) return {};
  const std::string a = self.stringWithDate(*startMillis);
  const std::string b = self.stringWithDate(*endMillis);
  // Comparing the finished texts ignores the time of day: 09:00 and 18:00 of one date give equal
  // texts and so the one-day wording.
  return validityText(a, b, a == b);
}

std::string QZUtils::startTimeEndTime(int64_t start, int64_t end) {
  const auto startMillis = millisOfSeconds(start), endMillis = millisOfSeconds(end);
  if (!startMillis || !endMillis) return {};
  const std::string a = monthDayOf(formatMillis(*startMillis, "yyyy-MM-dd"));
  const std::string b = monthDayOf(formatMillis(*endMillis, "yyyy-MM-dd"));
  return validityText(a, b, start == end);
}

std::string QZUtils::timeStringWithTimeYearEnableMonthEnableDayEnableHourEnableMinuteEnableWeekdayEnable(
    double seconds, bool year, bool month, bool day, bool hour, bool minute, bool weekdayFlag) {
  const auto millis = millisOfSeconds(seconds);
  if (!millis) return {};
  const platform::CalendarFields f = platform::calendarFields(*millis);
  std::string out;
  // Values are appended unpadded and without separators, in the order of the calls below: month,
  // day and hour switched on give a text such as "3月5日9时".
  const auto add = [&out](bool on, int value, const char* unit) {
    if (on) out += std::to_string(value) + unit;
  };
  add(year, f.year, "年");
  add(month, f.month, "月");
  add(day, f.day, "日");
  add(hour, f.hour, "时");
  add(minute, f.minute, "分");
  if (weekdayFlag) out += sharedInstance().weekday.at(static_cast<size_t>(f.weekday)).value_or("");
  return out;
}

std::string QZUtils::remainingTimeWithTime(std::optional<double> seconds) {
  if (!seconds) return {};
  const double now = static_cast<double>(wallClockMillis()) / 1000.0;
  double left = *seconds - now;
  // A target that is no number, or beyond the 64-bit range of days, has no
  // remaining time to show.
  if (!platform::checkedInteger<int64_t>(left / kDaySeconds)) return {};
  std::string out;
  // Each call takes the whole units out of what is left, so the calls must run from the largest
  // unit to the smallest. With 93900 seconds left, one day leaves 7500, two hours leave 300, and
  // the text is "1天2小时5分". Units that come to zero are skipped, and a past target or less than a
  // minute gives an empty text.
  const auto part = [&left, &out](double unit, const char* name) {
    const int64_t n = platform::checkedInteger<int64_t>(left / unit, 0);
    if (n > 0) {
      out += std::to_string(n) + name;
      left -= static_cast<double>(n) * unit;
    }
  };
  part(kDaySeconds, "天");
  part(3600, "小时");
  part(60, "分");
  return out;
}

std::optional<std::string> QZUtils::obtainDateFromstring(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const size_t open = text->find('(');
  if (open == std::string::npos) return std::nullopt;
  // The number ends at the next bracket of either kind, or at the end of the text when none
  // follows: "/Date(1700000000000)/" gives "1700000000000".
  const size_t end = text->find_first_of("()", open + 1);
  const std::string number = text->substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
  return formatMillis(platform::leadingInteger<long long>(number, 0LL), "yyyy-MM-dd HH:mm");
}

std::optional<std::string> QZUtils::DateStringFromDateFormatToDateFormat(const std::string& text,
                                                                       const std::string& from,
                                                                       const std::string& to) {
  // Reading and writing use the same default zone, so the clock time in the text is carried over
  // unshifted.
  const std::optional<int64_t> millis = parse(text, from);
  if (!millis) return std::nullopt;
  return formatMillis(*millis, to);
}

std::optional<int64_t> QZUtils::DateWithDateStringDateFormat(const std::string& text, const std::string& pattern) {
  return parse(text, pattern);
}

int32_t QZUtils::dayFromEndDayToNowDay(int64_t endDay, int64_t nowDay) {
  // In double: the difference of two far-apart dates does not fit 64 bits,
  // and its days may not fit 32; those stop at the 32-bit limits.
  const double days = std::trunc((static_cast<double>(endDay) - static_cast<double>(nowDay)) / 1000.0 / kDaySeconds);
  return platform::checkedInteger<int32_t>(days).value_or(days < 0 ? INT32_MIN : INT32_MAX);
}
