/*
 * Computes with dates through two routes: plain parts come from the platform's calendar fields,
 * while week numbers and dates built from parts use an ICU calendar made afresh for each call. The
 * file-local helpers pass errors on as a null calendar or a fallback value, so callers get a
 * usable number instead of a failure. The shared formatters are separate: each keeps one ICU
 * formatter and rebuilds it when the device zone changes.
 */
#include "Utils/date_components.h"

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "Utils/date_helpers.h"
#include "Utils/utils_tunables.h"
#include "platform/clock.h"

namespace utils {
namespace {

// The calendar takes ownership of the zone. The fixed locale keeps week numbering the same
// whatever language the device uses.
std::unique_ptr<icu::Calendar> deviceCalendar() {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
      icu::TimeZone::detectHostTimeZone(), icu::Locale("en_US_POSIX"), status));
  if (U_FAILURE(status)) return nullptr;
  return cal;
}

std::unique_ptr<icu::Calendar> calendarAt(int64_t date) {
  auto cal = deviceCalendar();
  if (!cal) return nullptr;
  UErrorCode status = U_ZERO_ERROR;
  cal->setTime(static_cast<UDate>(date), status);
  // The conditional does not move a local implicitly, so the unique_ptr needs the explicit move.
  return U_FAILURE(status) ? nullptr : std::move(cal);
}

int64_t timeOf(icu::Calendar& cal, int64_t fallback) {
  UErrorCode status = U_ZERO_ERROR;
  UDate d = cal.getTime(status);
  return U_FAILURE(status) ? fallback : static_cast<int64_t>(d);
}

// Replaces the time and keeps the local day. ICU calendars are lenient by default, so hour 24
// rolls over to the next midnight. Milliseconds are cleared so that equal times compare equal, and
// the date comes back unchanged if ICU fails.
int64_t atTimeOfDay(int64_t date, int h, int m, int s) {
  auto cal = calendarAt(date);
  if (!cal) return date;
  cal->set(UCAL_HOUR_OF_DAY, h);
  cal->set(UCAL_MINUTE, m);
  cal->set(UCAL_SECOND, s);
  cal->set(UCAL_MILLISECOND, 0);
  return timeOf(*cal, date);
}

struct Week {
  int year = 0, week = 0;
  bool operator==(const Week&) const = default;
};

// 31 December 2024 and 1 January 2025 both give week 1 of 2025, although their calendar years
// differ. Without a calendar both numbers stay 0.
Week weekOf(int64_t date) {
  Week w;
  auto cal = calendarAt(date);
  if (!cal) return w;
  UErrorCode status = U_ZERO_ERROR;
  w.week = cal->get(UCAL_WEEK_OF_YEAR, status);
  w.year = cal->get(UCAL_YEAR_WOY, status);
  return w;
}

}  // namespace

DateComponents componentsOfDay(int64_t date) { return platform::calendarFields(date); }
int year(int64_t date) { return componentsOfDay(date).year; }
int month(int64_t date) { return componentsOfDay(date).month; }
int day(int64_t date) { return componentsOfDay(date).day; }
int hour(int64_t date) { return componentsOfDay(date).hour; }
int minute(int64_t date) { return componentsOfDay(date).minute; }
int second(int64_t date) { return componentsOfDay(date).second; }
int weekday(int64_t date) { return componentsOfDay(date).weekday; }
int weekOfDayInYear(int64_t date) { return weekOf(date).week; }

int64_t dateWithDayHourMinute(int64_t date, unsigned hour, unsigned minute) {
  return atTimeOfDay(date, static_cast<int>(hour), static_cast<int>(minute), 0);
}

int64_t dateWithYearMonthDayHourMinuteSecond(unsigned year, unsigned month, unsigned day,
                                             unsigned hour, unsigned minute, unsigned second) {
  auto cal = deviceCalendar();
  if (!cal) return 0;
  // A new calendar holds the current time, and the set call below leaves milliseconds alone, so
  // they would leak into the result.
  cal->clear();
  // ICU counts months from 0, so March, given as 3, is passed as 2.
  cal->set(static_cast<int32_t>(year), static_cast<int32_t>(month) - 1, static_cast<int32_t>(day),
           static_cast<int32_t>(hour), static_cast<int32_t>(minute), static_cast<int32_t>(second));
  return timeOf(*cal, 0);
}

int64_t workBeginTime(int64_t date) {
  return atTimeOfDay(date, kWorkBeginHour, kWorkBeginMinute, 0);
}
int64_t workEndTime(int64_t date) { return atTimeOfDay(date, kWorkEndHour, kWorkEndMinute, 0); }
int64_t oneHourLater(int64_t date) { return date + 3600 * 1000; }

int64_t sameTimeOfDate(int64_t date) {
  // Whole seconds only: the current milliseconds are dropped by atTimeOfDay.
  DateComponents now = componentsOfDay(platform::Clock::current().wallMillis());
  return atTimeOfDay(date, now.hour, now.minute, now.second);
}

bool sameWeekWithDate(int64_t a, int64_t b) { return weekOf(a) == weekOf(b); }

// The year is compared too, or March 2024 would match March 2025.
bool sameMonthWithDate(int64_t a, int64_t b) {
  DateComponents x = componentsOfDay(a), y = componentsOfDay(b);
  return x.year == y.year && x.month == y.month;
}

// Keeps the ICU types out of the header; zone is the id that format was built with.
struct SharedDateFormatter::Impl {
  std::string zone;
  std::unique_ptr<icu::SimpleDateFormat> format;
};

// The pattern is stored after its year letters are converted, so pattern() can differ from the
// argument. The ICU formatter waits for the first use.
SharedDateFormatter::SharedDateFormatter(std::string pattern)
    : pattern_(calendarYearPattern(pattern)), impl_(std::make_unique<Impl>()) {}
// Defined here because destroying the unique_ptr needs the complete Impl.
SharedDateFormatter::~SharedDateFormatter() = default;

std::string SharedDateFormatter::stringFromDate(int64_t date) {
  // Callers share one formatter per pattern, and one thread may replace it while another formats.
  std::lock_guard<std::mutex> lock(mutex_);
  // The device zone is read again only when it changed since the last use.
  const std::string zone = platform::deviceTimeZoneId();
  if (!impl_->format || impl_->zone != zone) {
    UErrorCode status = U_ZERO_ERROR;
    auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern_),
                                                     icu::Locale(kDeviceLocale), status);
    // The previous formatter and zone id stay as they were, so the next call tries again.
    if (U_FAILURE(status)) return {};
    // The formatter takes ownership of the zone.
    f->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
    impl_->format = std::move(f);
    impl_->zone = zone;
  }
  icu::UnicodeString out;
  impl_->format->format(static_cast<UDate>(date), out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

SharedDateFormatter& defaultDateFormatterWithFormatYYYYMMddHHmmss() {
  // Built on the first call; C++ makes that initialization happen once even when threads race.
  static SharedDateFormatter f("yyyy-MM-dd HH:mm:ss");
  return f;
}
SharedDateFormatter& defaultDateFormatterWithFormatYYYYMMdd() {
  static SharedDateFormatter f("yyyy.MM.dd");
  return f;
}
SharedDateFormatter& defaultDateFormatterWithFormatMMddHHmm() {
  static SharedDateFormatter f("MM-dd HH:mm");
  return f;
}
SharedDateFormatter& defaultDateFormatterWithFormatYYYYMMddHHmmInChinese() {
  static SharedDateFormatter f("yyyy年MM月dd日 HH:mm");
  return f;
}
SharedDateFormatter& defaultDateFormatterWithFormatMMddHHmmInChinese() {
  static SharedDateFormatter f("MM月dd日 HH:mm");
  return f;
}

}  // namespace utils
