/*
 * Checks the splitting and joining of calendar dates, the same-day, same-week and same-month
 * tests, and the texts made for dates and intervals. Every test starts in the Shanghai zone with
 * Chinese as the language and the clock held at one instant, which lets the expected values be
 * written out as literals. Zone and language are shared state that a test may switch midway: the
 * zone goes through the fixture's scoped object, while the language is set again by SetUp before
 * each test. The formatter objects are reused from case to case with only their style changed.
 */
#include "Utils/date_components.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <cstdlib>

#include "Utils/date_helpers.h"
#include "Utils/interval_formatters.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "support/time_zone.h"

namespace {

// The language lives in the shared main bundle, so it is set before each test rather than once.
class DateComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Bundle::main().setPreferredLanguage("zh-Hans");
  }
  // 2015-03-05 12:05:07 (a Thursday) in Shanghai.
  static constexpr int64_t kNow = 1425528307000LL;
  testsupport::ScopedTimeZone zone_{"Asia/Shanghai"};
  platform::ScopedManualClock clock_{kNow};
};

TEST_F(DateComponentsTest, PartsAndDatesMadeFromParts) {
  const utils::DateComponents c = utils::componentsOfDay(kNow);
  EXPECT_EQ(c.year, 2015);
  EXPECT_EQ(utils::month(kNow), 3);
  EXPECT_EQ(utils::day(kNow), 5);
  EXPECT_EQ(utils::hour(kNow), 12);
  EXPECT_EQ(utils::minute(kNow), 5);
  EXPECT_EQ(utils::second(kNow), 7);
  // Thursday is 5, so the count begins with Sunday as 1.
  EXPECT_EQ(utils::weekday(kNow), 5);
  const int64_t begin = utils::workBeginTime(kNow), end = utils::workEndTime(kNow);
  EXPECT_EQ(utils::stringOfDateWithFormatYYYYMMddHHmmss(begin), "2015-03-05 09:30:00");
  EXPECT_EQ(utils::stringOfDateWithFormatYYYYMMddHHmmss(end), "2015-03-05 18:00:00");
  // 07:45 is 105 minutes before the 09:30 start of work on the same day.
  EXPECT_EQ(utils::dateWithDayHourMinute(kNow, 7, 45), begin - (105 * 60 * 1000));
  EXPECT_EQ(utils::dateWithYearMonthDayHourMinuteSecond(2015, 3, 5, 12, 5, 7), kNow);
  EXPECT_EQ(utils::oneHourLater(kNow) - kNow, 3600000);
  // This is 07:05:07 on the day before. The result keeps that day but takes the time of day from
  // the clock, 12:05:07, which is exactly one day before kNow.
  const int64_t yesterdayMorning = kNow - 86400000 - 5 * 3600000;
  EXPECT_EQ(utils::sameTimeOfDate(yesterdayMorning), kNow - 86400000);
}

TEST_F(DateComponentsTest, SameDayWeekAndMonth) {
  const int64_t day = 86400000;
  EXPECT_TRUE(utils::sameDayWithDate(kNow, utils::workEndTime(kNow)));
  EXPECT_TRUE(utils::sameWeekWithDate(kNow, kNow - 4 * day));   // Sunday 1 March
  EXPECT_FALSE(utils::sameWeekWithDate(kNow, kNow - 5 * day));  // Saturday before
  // The two instants used for the week also straddle a month boundary, 1 March and 28 February.
  EXPECT_TRUE(utils::sameMonthWithDate(kNow, kNow - 4 * day));
  EXPECT_FALSE(utils::sameMonthWithDate(kNow, kNow - 5 * day));
  // 30 December 2014 lies in the week of 1 January 2015, not in the first
  // week of 2014, although both carry week number 1.
  const int64_t dec30 = utils::dateWithYearMonthDayHourMinuteSecond(2014, 12, 30, 10, 0, 0);
  const int64_t jan1st2014 = utils::dateWithYearMonthDayHourMinuteSecond(2014, 1, 1, 10, 0, 0);
  const int64_t jan1st2015 = utils::dateWithYearMonthDayHourMinuteSecond(2015, 1, 1, 10, 0, 0);
  EXPECT_EQ(utils::weekOfDayInYear(dec30), 1);
  EXPECT_EQ(utils::weekOfDayInYear(jan1st2014), 1);
  EXPECT_FALSE(utils::sameWeekWithDate(dec30, jan1st2014));
  EXPECT_TRUE(utils::sameWeekWithDate(dec30, jan1st2015));
  // The calendar year stays 2014 although the week belongs to 2015, so year() together with
  // weekOfDayInYear() does not identify a week.
  EXPECT_EQ(utils::year(dec30), 2014);
}

TEST_F(DateComponentsTest, SharedFormattersFollowTheDeviceZone) {
  EXPECT_EQ(utils::stringOfDateWithFormatMMddHHmm(kNow), "03-05 12:05");
  EXPECT_EQ(utils::stringOfDateWithFormatYYYYMMddHHmmInChinese(kNow), "2015年03月05日 12:05");
  EXPECT_EQ(utils::stringOfDateWithFormatMMddHHmmInChinese(kNow), "03月05日 12:05");
  // Both calls must return the same object, which makes the zone change below a real test: a
  // shared formatter that kept the zone of its first use would still print 12:05 instead of 04:05,
  // eight hours earlier.
  EXPECT_EQ(&utils::defaultDateFormatterWithFormatMMddHHmm(), &utils::defaultDateFormatterWithFormatMMddHHmm());
  zone_.set("UTC");
  EXPECT_EQ(utils::stringOfDateWithFormatMMddHHmm(kNow), "03-05 04:05");
}

// Style 0 gives hours as a decimal with one or two places: 100 / 60 becomes 1.67 and 60 / 60
// becomes 1.0. The others split into hours and minutes, 125 = 2 * 60 + 5. An unknown style such as
// 5 yields no text at all, whereas missing or unusable minutes yield an empty one.
TEST_F(DateComponentsTest, IntervalsByStyle) {
  IntervalFormatter f;
  struct Case {
    int style;
    std::optional<double> minutes;
    std::optional<std::string> text;
  } cases[] = {
      {0, 90, "1.5"},          {0, 100, "1.67"},         {0, 60, "1.0"},
      {1, 45, "45分"},         {1, 125, "2时5分"},       {2, 45, "45分钟"},
      {2, 125, "2小时5分钟"},  {3, 125, "2小时5分钟"},   {4, 0.5, "不到1分钟"},
      {5, 45, std::nullopt},   {1, std::nullopt, ""},
      // No number of minutes, or one beyond any count of hours.
      {1, std::nan(""), ""},   {3, 1e300, ""},           {2, -std::numeric_limits<double>::infinity(), ""},
  };
  for (const Case& c : cases) {
    f.style = c.style;
    // The -1 only stands in for missing minutes in the failure message; the formatter gets the
    // optional itself.
    EXPECT_EQ(f.stringForObjectValue(c.minutes), c.text) << c.style << " " << c.minutes.value_or(-1);
  }
}

// The parts are days, hours, minutes and seconds. Leading units that are zero or missing are
// dropped, but zero minutes stay after an hour, as in "1小时0分钟". Seconds are not printed: 30 of
// them with zero minutes give "不到1分钟", with 7 minutes they vanish, and with no parts at all the
// text is "0分钟".
TEST_F(DateComponentsTest, ComponentsPickTheirKeyAndUnits) {
  IntervalComponentsFormatter f;
  struct Case {
    int style;
    utils::IntervalComponents parts;
    const char* text;
  } cases[] = {
      {0, {2, 3, 4, 0}, "2天3小时4分钟"},
      {0, {0, 1, 0, 0}, "1小时0分钟"},
      {3, {std::nullopt, 1, 1, std::nullopt}, "1时1分"},
      {0, {std::nullopt, std::nullopt, 0, 30}, "不到1分钟"},  // only seconds
      {0, {std::nullopt, std::nullopt, 7, 30}, "7分钟"},
      {0, {}, "0分钟"},
  };
  for (const Case& c : cases) {
    f.style = c.style;
    EXPECT_EQ(f.stringForObjectValue(c.parts), c.text);
  }
  platform::Bundle::main().setPreferredLanguage("en");
  f.style = 0;
  // Singular or plural is chosen for each unit by its own count: 1 day, 2 hours, 1 minute.
  EXPECT_EQ(f.stringForObjectValue({1, 2, 1, 0}), "1 day 2 hours 1 minute");
  platform::Bundle::main().setPreferredLanguage("zh-Hans");
  // Numbered places do not advance the running position, so %d after them still takes the first
  // argument, "a". %% becomes one percent sign, and an unknown %q is left as it stands.
  EXPECT_EQ(utils::fillFormat("%2$@-%1$@ %d%% %q", {"a", "b"}), "b-a a% %q");
  // A position too long to read names no argument.
  EXPECT_EQ(utils::fillFormat("<%123456789012345678901234567890$@>", {"a"}), "<>");
}

TEST_F(DateComponentsTest, DateComponentsInDateAndTimeStyles) {
  DateComponentsFormatter f;
  utils::CalendarComponents parts{2015, 3, 5, 12, 5, 0};
  EXPECT_EQ(f.stringForObjectValue(parts), "");  // both styles none
  f.dateStyle = 2;  // medium date only
  const auto medium = f.stringForObjectValue(parts);
  ASSERT_TRUE(medium);
  // Only the year and the time are searched for, which leaves the rest of the wording free.
  EXPECT_NE(medium->find("2015"), std::string::npos);
  EXPECT_EQ(medium->find("12:05"), std::string::npos);
  f.timeStyle = 1;  // the styles in force at each use count
  const auto withTime = f.stringForObjectValue(parts);
  ASSERT_TRUE(withTime);
  EXPECT_NE(withTime->find("12:05"), std::string::npos);
}

}  // namespace
