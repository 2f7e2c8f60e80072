/*
 * Checks the texts that describe a moment relative to now, the fixed date patterns, and the small
 * day calculations. The clock is held at 12:05 on a Thursday in Shanghai, and most cases sit right
 * on either side of a limit where the wording changes. The interval functions take seconds and the
 * others milliseconds, so the fixture offers the same instant in both units.
 */
#include "Utils/date_helpers.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/clock.h"
#include "platform/date_format.h"
#include "support/time_zone.h"

namespace {

class DateHelpers : public ::testing::Test {
 protected:
  testsupport::ScopedTimeZone zone_{"Asia/Shanghai"};
  // 2015-03-05 12:05:00 in Shanghai.
  static constexpr int64_t kNowMillis = 1425528300000LL;
  static constexpr double kNow = kNowMillis / 1000.0;
  platform::ScopedManualClock clock_{kNowMillis};
};

// Each unit is rounded down: 86399 seconds are 23 hours and 604799 are 6 days. From 28 days on,
// 2419200 seconds, the date is written instead, and a moment in the future reads as just now.
TEST_F(DateHelpers, RelativeTimes) {
  struct Case {
    double ago;
    const char* text;
  } cases[] = {{-10, "刚刚"},         {0, "刚刚"},          {59, "59秒前"},
               {60, "1分钟前"},       {86399, "23小时前"},  {604799, "6天前"},
               {604800, "1周前"},     {2419199, "3周前"},   {2419200, "2015-02-05"}};
  for (const Case& c : cases) EXPECT_EQ(utils::timeStringWithInterval(kNow - c.ago), c.text) << c.ago;
}

TEST_F(DateHelpers, DayAndListTimes) {
  EXPECT_EQ(utils::timeString2WithInterval(kNow), "今天 下午12:05");
  // 11 h 35 min before 12:05 is 00:30, still today. The first hour of the day is written as 0,
  // while noon stays 12.
  EXPECT_EQ(utils::timeString2WithInterval(kNow - (11 * 3600 + 35 * 60)), "今天 上午0:30");
  EXPECT_EQ(utils::timeString2WithInterval(kNow - 86400 - 3 * 3600), "昨天 上午9:05");
  // Exactly seven days back still gets a weekday name; one second more gives the full date, and
  // the time falls to 12:04:59.
  EXPECT_EQ(utils::timeString2WithInterval(kNow - 604800), "周四 下午12:05");
  EXPECT_EQ(utils::timeString2WithInterval(kNow - 604801), "2015年02月26日 下午12:04");
  EXPECT_EQ(utils::twelveHoursSystemTimeStringWithInterval(kNow - (2 * 3600 + 50 * 60)), "上午09:15");
  EXPECT_EQ(utils::twelveHoursSystemTimeStringWithInterval(kNow + 3 * 3600 + 35 * 60), "下午03:40");
  // A time of zero counts as none and gives an empty text, not a date in 1970.
  EXPECT_EQ(utils::twelveHoursSystemTimeStringWithInterval(0), "");
  EXPECT_EQ(utils::twelveHoursSystemTimeStringWithInterval(kNow - 86400), "2015.03.04");
  // The days are not padded, the smaller units are padded to two digits.
  EXPECT_EQ(utils::timeStringFromTimeInterval(86400 + 3600 + 61), "1天01时01分01秒");
  EXPECT_EQ(utils::hoursStringWithTime(static_cast<int64_t>(kNow)), "03月05日 12:05");
}

// The week-based year of 29 December 2014 is 2015; a date text must show 2014.
TEST_F(DateHelpers, CalendarYearEvenWhenAPatternSaysWeekYear) {
  const int64_t dec29 = 1419825600000LL;  // 2014-12-29 12:00 Shanghai
  EXPECT_EQ(utils::stringOfDateWithFormatYYYYMMdd(dec29), "2014-12-29");
  EXPECT_EQ(utils::stringWithFormat(dec29, "YYYY-MM-dd"), "2014-12-29");
  EXPECT_EQ(utils::stringWithSeperator(dec29, std::nullopt), "2014-12-29");
  EXPECT_EQ(utils::stringWithSeperatorIncludeYear(dec29, std::string("/"), false), "12/29");
  // Only a Y outside quotes is turned into y; quoted text is literal and has to survive.
  EXPECT_EQ(utils::calendarYearPattern("YYYY 'Y'"), "yyyy 'Y'");
  EXPECT_EQ(utils::dateWithStringFormate("2014-12-29 12:00", "YYYY-MM-dd HH:mm"), dec29);
}

TEST_F(DateHelpers, WeekdaysDayTimeAndDays) {
  const int64_t sunday = 1425186000000LL;  // 2015-03-01 13:00 Shanghai
  EXPECT_EQ(utils::weekdayString(sunday), "星期日");
  EXPECT_EQ(utils::stringWithExcludeThisYear(sunday), "03月01日");
  // 400 days earlier falls in 2014, which differs from the clock's year, so the year is shown.
  EXPECT_EQ(utils::stringWithExcludeThisYear(sunday - 400LL * 86400000), "2014年01月25日");
  const int64_t midnight = platform::startOfDay(kNowMillis, "Asia/Shanghai");
  // Daytime includes 06:00 and ends just before 18:00.
  EXPECT_FALSE(utils::isDayTime(midnight + (5 * 60 + 59) * 60000));
  EXPECT_TRUE(utils::isDayTime(midnight + 6 * 3600000));
  EXPECT_TRUE(utils::isDayTime(midnight + (17 * 60 + 59) * 60000));
  EXPECT_FALSE(utils::isDayTime(midnight + 18 * 3600000));
  EXPECT_EQ(utils::dayTimeString(kNowMillis), "3月5日 12:05");
  // The gap is one millisecond short of three days, so two whole days are counted.
  EXPECT_EQ(utils::daysSinceDate(kNowMillis, kNowMillis - 3 * 86400000 + 1), 2);
  // This difference does not fit in 64 bits, so the result has to stop at the limits of a 32-bit
  // integer rather than wrap round.
  EXPECT_EQ(utils::daysSinceDate(INT64_MAX, INT64_MIN), INT32_MAX);
  EXPECT_EQ(utils::daysSinceDate(INT64_MIN, INT64_MAX), INT32_MIN);
}

}  // namespace
