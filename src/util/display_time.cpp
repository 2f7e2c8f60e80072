/*
 * Picks the shortest text that still places a message in time: a clock time, the caller's word for
 * yesterday, a weekday or a date. One ICU calendar, built for the locale and zone, is set in turn
 * to now, one day back and the message, and dayOf reduces each moment to a Day. The tests run from
 * the nearest day outwards and the first match decides the pattern, which is rendered in that same
 * locale and zone.
 */
#include "util/display_time.h"

#include <unicode/calendar.h>
#include <unicode/timezone.h>

#include <memory>

#include "platform/date_format.h"

namespace util {
namespace {

// `week` counts within `weekYear`, the year a week belongs to: the last
// days of December may already be week 1 of the next year.
struct Day {
  // ICU counts months from 0; the value is only compared here, never shown.
  int year, month, day, weekYear, week;
};

Day dayOf(icu::Calendar& cal) {
  UErrorCode status = U_ZERO_ERROR;
  return Day{cal.get(UCAL_YEAR, status), cal.get(UCAL_MONTH, status), cal.get(UCAL_DATE, status),
             cal.get(UCAL_YEAR_WOY, status), cal.get(UCAL_WEEK_OF_YEAR, status)};
}

bool sameDay(const Day& a, const Day& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day;
}

}  // namespace

std::string icuLocaleOf(const std::string& language) {
  if (language.rfind("zh-Hans", 0) == 0 || language == "zh" || language == "zh-CN") {
    return "zh_Hans_CN";
  }
  std::string locale = language;
  for (char& c : locale) {
    if (c == '-') c = '_';
  }
  return locale.empty() ? "zh_Hans_CN" : locale;
}

std::string displayTime(int64_t messageSeconds, int64_t nowMillis, DisplayTimeForm form,
                        const std::string& language, const std::string& timeZone,
                        const std::string& yesterdayText) {
  const std::string zone = timeZone.empty() ? platform::deviceTimeZoneId() : timeZone;
  const std::string locale = icuLocaleOf(language);
  const int64_t messageMillis = messageSeconds * 1000;
  auto format = [&](const char* pattern) {
    return platform::formatDate(messageMillis, pattern, locale, zone);
  };

  UErrorCode status = U_ZERO_ERROR;
  // createInstance takes ownership of the zone object, so nothing here deletes it.
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)),
      icu::Locale(locale.c_str()), status));
  if (U_FAILURE(status) || !cal) return format("yyyy-MM-dd HH:mm");

  cal->setTime(static_cast<UDate>(nowMillis), status);
  const Day now = dayOf(*cal);
  // Steps back a calendar day, not 24 hours: from 1 March it lands on the last day of February.
  cal->add(UCAL_DATE, -1, status);
  const Day yesterday = dayOf(*cal);
  cal->setTime(static_cast<UDate>(messageMillis), status);
  const Day message = dayOf(*cal);

  const bool chat = form == DisplayTimeForm::kChatLine;
  if (sameDay(message, now)) return format("HH:mm");
  if (sameDay(message, yesterday)) {
    return chat ? yesterdayText + " " + format("HH:mm") : yesterdayText;
  }
  // Needs weekYear, not year: Monday 30 December 2024 seen on Thursday 2 January 2025 has another
  // year, but both are week 1 of 2025, so the weekday is shown.
  if (message.weekYear == now.weekYear && message.week == now.week) {
    return format(chat ? "EEE HH:mm" : "EEE");
  }
  if (chat) return format("yyyy-MM-dd HH:mm");
  return format(message.year == now.year ? "M-d" : "yy-M-d");
}

}  // namespace util
