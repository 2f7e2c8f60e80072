/*
 * Formats and parses dates and splits them into calendar fields through ICU, with times in
 * milliseconds since 1970. Formatting and parsing share a small cache of formatters per thread,
 * while the calendar functions build a new calendar on each call. An empty zone id means the
 * device's zone throughout.
 */
#include "platform/date_format.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include <unicode/calendar.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace platform {

namespace {

std::unique_ptr<icu::TimeZone> zoneFor(const std::string& id) {
  if (id.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::detectHostTimeZone());
  // An id ICU does not know gives its unknown zone, which behaves like GMT, rather than a null
  // pointer.
  return std::unique_ptr<icu::TimeZone>(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
}

std::unique_ptr<icu::SimpleDateFormat> newFormatter(const std::string& pattern, const std::string& locale,
                                                    const std::string& timeZone) {
  UErrorCode status = U_ZERO_ERROR;
  auto f = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString::fromUTF8(pattern),
                                                   icu::Locale(locale.c_str()), status);
  if (U_FAILURE(status)) return nullptr;
  // The formatter takes ownership of the zone, hence the release().
  f->adoptTimeZone(zoneFor(timeZone).release());
  return f;
}

// Making a formatter loads the locale's symbols and the zone's rules, far
// more than a date's formatting costs, and a list formats a date per row:
// each thread keeps the formatters it used last (a formatter is not safe
// to share between threads). The device's zone is the TZ setting of the
// moment, so a formatter of the device's zone is kept under it.
icu::SimpleDateFormat* formatter(const std::string& pattern, const std::string& locale, const std::string& timeZone) {
  struct Kept {
    std::string pattern, locale, zone;
    std::unique_ptr<icu::SimpleDateFormat> format;
  };
  constexpr size_t kKept = 16;
  thread_local std::vector<Kept> kept;
  std::string zone = timeZone;
  if (zone.empty()) {
    const char* tz = std::getenv("TZ");
    // The prefix keeps the device's zone apart from a zone asked for by name: with TZ set to
    // "Europe/Berlin" the key is "device:Europe/Berlin". A changed TZ gives a new key and so a new
    // formatter.
    zone = std::string("device:") + (tz ? tz : "");
  }
  for (size_t i = 0; i < kept.size(); ++i) {
    if (kept[i].pattern == pattern && kept[i].locale == locale && kept[i].zone == zone) {
      // Moves the hit to the front and keeps the order of the rest: with i = 2, A B C becomes C A
      // B. The last entry is thus the one unused for longest.
      if (i != 0) std::rotate(kept.begin(), kept.begin() + static_cast<long>(i), kept.begin() + static_cast<long>(i) + 1);
      return kept.front().format.get();
    }
  }
  auto made = newFormatter(pattern, locale, timeZone);
  if (!made) return nullptr;
  // Dropping an entry destroys its formatter, so a returned pointer is for immediate use, not for
  // keeping across calls. A formatter that could not be made never gets this far and pushes
  // nothing out.
  if (kept.size() == kKept) kept.pop_back();
  kept.insert(kept.begin(), Kept{pattern, locale, zone, std::move(made)});
  return kept.front().format.get();
}

std::unique_ptr<icu::Calendar> calendar(int64_t millis, const std::string& timeZone) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(
      icu::Calendar::createInstance(zoneFor(timeZone).release(), icu::Locale("en_US_POSIX"), status));
  if (U_FAILURE(status)) return nullptr;
  cal->setTime(static_cast<UDate>(millis), status);
  return U_FAILURE(status) ? nullptr : std::move(cal);
}

}  // namespace

std::string formatDate(int64_t millis, const std::string& pattern, const std::string& locale,
                       const std::string& timeZone) {
  icu::SimpleDateFormat* f = formatter(pattern, locale, timeZone);
  if (!f) return {};
  icu::UnicodeString out;
  f->format(static_cast<UDate>(millis), out);
  std::string utf8;
  out.toUTF8String(utf8);
  return utf8;
}

std::optional<int64_t> parseDate(const std::string& text, const std::string& pattern,
                                 const std::string& locale, const std::string& timeZone) {
  icu::SimpleDateFormat* f = formatter(pattern, locale, timeZone);
  if (!f) return std::nullopt;
  // Strict parsing refuses impossible dates such as 30 February instead of rolling them into
  // March.
  f->setLenient(false);
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition pos(0);
  UDate d = f->parse(u, pos);
  (void)status;
  // The whole text must be used up: "2026-01-05x" under "yyyy-MM-dd" stops at 10 of 11 units and
  // gives nothing.
  if (pos.getErrorIndex() >= 0 || pos.getIndex() != u.length()) return std::nullopt;
  return static_cast<int64_t>(d);
}

std::string deviceTimeZoneId() {
  auto z = zoneFor("");
  icu::UnicodeString id;
  z->getID(id);
  std::string utf8;
  id.toUTF8String(utf8);
  return utf8;
}

CalendarFields calendarFields(int64_t millis, const std::string& timeZone) {
  CalendarFields f;
  auto cal = calendar(millis, timeZone);
  // Without a calendar the caller gets the fields' initial values.
  if (!cal) return f;
  UErrorCode s = U_ZERO_ERROR;
  f.year = cal->get(UCAL_YEAR, s);
  // ICU counts months from 0, so January becomes 1 here. Weekdays need no shift: they run from 1
  // for Sunday to 7 for Saturday.
  f.month = cal->get(UCAL_MONTH, s) + 1;
  f.day = cal->get(UCAL_DATE, s);
  f.hour = cal->get(UCAL_HOUR_OF_DAY, s);
  f.minute = cal->get(UCAL_MINUTE, s);
  f.second = cal->get(UCAL_SECOND, s);
  f.weekday = cal->get(UCAL_DAY_OF_WEEK, s);
  f.dayOfYear = cal->get(UCAL_DAY_OF_YEAR, s);
  return f;
}

int64_t startOfDay(int64_t millis, const std::string& timeZone) {
  auto cal = calendar(millis, timeZone);
  if (!cal) return millis;
  UErrorCode s = U_ZERO_ERROR;
  cal->set(UCAL_HOUR_OF_DAY, 0);
  cal->set(UCAL_MINUTE, 0);
  cal->set(UCAL_SECOND, 0);
  cal->set(UCAL_MILLISECOND, 0);
  // The time is computed from the changed fields in the given zone, so days of 23 or 25 hours come
  // out right. In UTC, 90,000,000 (01:00 on 2 January 1970) gives 86,400,000.
  UDate d = cal->getTime(s);
  return U_FAILURE(s) ? millis : static_cast<int64_t>(d);
}

}  // namespace platform
