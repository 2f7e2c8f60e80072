/*
 * Turns spans and dates into text, mostly by choosing a string table key and filling the marks of
 * the format found there. IntervalFormatter splits minutes into hours, minutes and seconds;
 * depending on its style it writes a decimal number, fills a format directly, or passes the parts
 * to IntervalComponentsFormatter. That one lets the unit formatters write each part and sets their
 * texts into a larger format. DateComponentsFormatter stands apart: it uses no keys and leaves the
 * wording to ICU, keeping its ICU format between calls.
 */
#include "Utils/interval_formatters.h"

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/numfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cctype>
#include <charconv>
#include <cstdint>
#include <cmath>
#include <cstring>

#include "Utils/string_representations.h"
#include "Utils/utils_tunables.h"
#include "platform/bundle.h"
#include "platform/checked_numbers.h"

namespace utils {
namespace {

std::string localized(const std::string& key) {
  return platform::Bundle::main().localizedString(key, "Localizable", "");
}

std::string localizedFormat(const std::string& key, const std::vector<std::string>& args) {
  return fillFormat(localized(key), args);
}

std::string numberText(int64_t n) { return stringRepresentationForLongLong(n); }

// A part set to 0 counts as missing, so 0 days and 2 hours is worded as hours and minutes.
bool present(const std::optional<int64_t>& part) { return part && *part != 0; }

std::string hoursAsDecimal(double minutes) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> f(
      icu::NumberFormat::createInstance(icu::Locale(kDeviceLocale), status));
  if (U_FAILURE(status) || !f) return {};
  // One to two decimals: 120 minutes give 2.0, 90 give 1.5 and 100 give 1.67, with the decimal
  // sign of the locale.
  f->setMinimumFractionDigits(1);
  f->setMaximumFractionDigits(2);
  icu::UnicodeString out;
  f->format(minutes * (1.0 / 60.0), out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

icu::DateFormat::EStyle icuStyle(uint32_t style) {
  switch (style) {
    case 1: return icu::DateFormat::kShort;
    case 2: return icu::DateFormat::kMedium;
    case 3: return icu::DateFormat::kLong;
    case 4: return icu::DateFormat::kFull;
    // Style 0 and unknown numbers alike mean that this half is left out.
    default: return icu::DateFormat::kNone;
  }
}

}  // namespace

// The arguments are already text, so the letter of a mark only ends it and does not convert
// anything. For example "%2$@-%1$d" with the texts 5 and 2 gives "2-5". Positional marks do not
// advance the counter used by plain ones.
std::string fillFormat(const std::string& format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    // Zero means that no position was given; real positions count from 1.
    size_t position = 0;
    size_t digitsEnd = j;
    while (digitsEnd < format.size() && std::isdigit(static_cast<unsigned char>(format[digitsEnd]))) {
      ++digitsEnd;
    }
    // Digits without a following dollar sign are not taken as a position, so "%02d" is no mark
    // here and is copied unchanged.
    if (digitsEnd > j && digitsEnd < format.size() && format[digitsEnd] == '$') {
      // A position too long to read names no argument.
      const auto [end, ec] = std::from_chars(format.data() + j, format.data() + digitsEnd, position);
      // The largest value stays beyond the end of the arguments even after 1 is taken off, so the
      // mark is filled with nothing.
      if (ec != std::errc() || end != format.data() + digitsEnd) position = SIZE_MAX;
      j = digitsEnd + 1;
    }
    while (j < format.size() && std::strchr("hlqLzjt", format[j])) ++j;
    if (j < format.size() && std::strchr("@diusfxc", format[j])) {
      // A mark without a matching argument disappears from the text; the bounds check keeps short
      // argument lists from being read past their end.
      size_t index = position > 0 ? position - 1 : next++;
      if (index < args.size()) out += args[index];
      i = j;
    } else {
      // The index is not moved on, so the characters after the percent sign are copied by the next
      // rounds of the loop.
      out += '%';  // not a mark: kept as written
    }
  }
  return out;
}

}  // namespace utils

// An empty string means that there was no usable number, while nullopt means an unknown style. The
// number is checked first, so a missing value gives an empty string whatever the style.
std::optional<std::string> IntervalFormatter::stringForObjectValue(
    std::optional<double> minutes) const {
  if (!minutes) return std::string();
  const double v = *minutes;
  // A value that is no number of minutes, or too large to count in hours,
  // reads as nothing.
  const std::optional<int64_t> hours = platform::checkedInteger<int64_t>(std::floor(v / 60));
  if (!hours) return std::string();
  const int64_t h = *hours;
  // The remainder after whole hours: 125.5 minutes give 2 hours and 5 minutes, and the half minute
  // is dropped here.
  const int64_t m = platform::checkedInteger<int64_t>(std::floor(std::fmod(v, 60)), 0);
  switch (style) {
    case 0:
      return utils::hoursAsDecimal(v);
    case 1:
    case 2: {
      const std::string prefix = style == 1 ? "ShortInterval_" : "MediumInterval_";
      // Below one hour the format takes the minutes alone, so 45 uses the "M" key, while 125 uses
      // "HM" with 2 and 5.
      if (h <= 0) return utils::localizedFormat(prefix + "M", {utils::numberText(m)});
      return utils::localizedFormat(prefix + "HM", {utils::numberText(h), utils::numberText(m)});
    }
    case 3:
    case 4: {
      utils::IntervalComponents parts;
      // The day is left unset, so long spans stay in hours: 1500 minutes read as 25 hours, not as
      // a day and an hour.
      parts.hour = h;
      parts.minute = m;
      // The fraction of a minute becomes seconds: 125.5 gives 30. They matter only when hours and
      // minutes are both 0.
      parts.second = static_cast<int64_t>(std::floor((v - std::floor(v)) * 60));
      IntervalComponentsFormatter components;
      components.style = 0;
      return components.stringForObjectValue(parts);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> IntervalComponentsFormatter::stringForObjectValue(
    const utils::IntervalComponents& parts) const {
  MinutesFormatter minutes;
  HoursFormatter hours;
  DaysFormatter days;
  minutes.style = hours.style = days.style = style;
  std::string key;
  // The largest part present picks the key. Seconds are not shown: 2 minutes 50 seconds reads as 2
  // minutes, but 20 seconds alone takes the sub-minute key with a count of 1 instead of reading as
  // 0 minutes.
  int64_t minuteCount = parts.minute.value_or(0);
  if (utils::present(parts.day)) {
    key = "TimeComponents_MHD";
  } else if (utils::present(parts.hour)) {
    key = "TimeComponents_MH";
  } else if (minuteCount == 0 && utils::present(parts.second)) {
    key = "TimeComponentsSubMinute_M";
    minuteCount = 1;
  } else {
    key = "TimeComponents_M";
  }
  // The order is fixed as minutes, hours, days, whatever the key. Formats that show days first
  // must therefore use positional marks, and shorter formats leave the later texts unused.
  return utils::localizedFormat(
      key, {minutes.stringForObjectValue(minuteCount).value_or(""),
            hours.stringForObjectValue(parts.hour.value_or(0)).value_or(""),
            days.stringForObjectValue(parts.day.value_or(0)).value_or("")});
}

std::optional<std::string> MinutesFormatter::stringForObjectValue(int64_t minutes) const {
  // Only exactly 1 takes the singular key; 0 takes the plural.
  const char* key = style == 3 ? (minutes == 1 ? "TimeComponentAbbrMinute_M" : "TimeComponentAbbrMinutes_M")
                               : (minutes == 1 ? "TimeComponentMinute_M" : "TimeComponentMinutes_M");
  return utils::localizedFormat(key, {utils::numberText(minutes)});
}

std::optional<std::string> HoursFormatter::stringForObjectValue(int64_t hours) const {
  const char* key = style == 3 ? (hours == 1 ? "TimeComponentAbbrHour_H" : "TimeComponentAbbrHours_H")
                               : (hours == 1 ? "TimeComponentHour_H" : "TimeComponentHours_H");
  return utils::localizedFormat(key, {utils::numberText(hours)});
}

std::optional<std::string> DaysFormatter::stringForObjectValue(int64_t days) const {
  return utils::localizedFormat(days == 1 ? "TimeComponentDay_D" : "TimeComponentDays_D",
                                {utils::numberText(days)});
}

// Holds the ICU format together with the styles it was made for. It sits behind a pointer, so the
// const formatting method can still replace it.
struct DateComponentsFormatter::Impl {
  uint32_t dateStyle = 0, timeStyle = 0;
  std::unique_ptr<icu::DateFormat> format;
};

DateComponentsFormatter::DateComponentsFormatter() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
DateComponentsFormatter::~DateComponentsFormatter() = default;

std::optional<std::string> DateComponentsFormatter::stringForObjectValue(
    const utils::CalendarComponents& parts) const {
  if (utils::icuStyle(dateStyle) == icu::DateFormat::kNone &&
      utils::icuStyle(timeStyle) == icu::DateFormat::kNone) {
    return std::string();
  }
  UErrorCode status = U_ZERO_ERROR;
  // The fixed locale makes the parts count as Gregorian dates, whatever calendar the device's
  // locale prefers.
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
      icu::TimeZone::detectHostTimeZone(), icu::Locale("en_US_POSIX"), status));
  if (U_FAILURE(status) || !cal) return std::nullopt;
  // A new calendar starts at the current time; without clearing, its milliseconds would remain in
  // the result.
  cal->clear();
  // ICU counts months from 0, so March, given as 3, is passed as 2. The calendar is lenient by
  // default: April 31 becomes May 1.
  cal->set(parts.year.value_or(1), parts.month.value_or(1) - 1, parts.day.value_or(1),
           parts.hour.value_or(0), parts.minute.value_or(0), parts.second.value_or(0));
  const UDate date = cal->getTime(status);
  if (U_FAILURE(status)) return std::nullopt;
  // The formatter takes the styles set now; it is remade only when they change.
  if (!impl_->format || impl_->dateStyle != dateStyle || impl_->timeStyle != timeStyle) {
    impl_->format.reset(icu::DateFormat::createDateTimeInstance(
        utils::icuStyle(dateStyle), utils::icuStyle(timeStyle), icu::Locale(utils::kDeviceLocale)));
    impl_->dateStyle = dateStyle;
    impl_->timeStyle = timeStyle;
  }
  if (!impl_->format) return std::nullopt;
  // Set on each call because the kept format may be older than a change of the device's zone. It
  // must match the calendar's zone above, or the hours shown would shift. The format takes
  // ownership of the zone object.
  impl_->format->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString out;
  impl_->format->format(date, out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}
