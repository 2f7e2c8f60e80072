/*
 * Checks that the logger filters lines by level, names its file after the local date, changes
 * files at midnight and renames a file that has outgrown its limit. Each test pins the time zone
 * before anything else, because localMillis and the logger's stamps both depend on it. The manual
 * clock then supplies the date, and advancing it stands in for waiting. Results are read back from
 * a temporary directory under the names the logger is expected to choose.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/sys_log.h"
#include "platform/clock.h"
#include "support/test_support.h"
#include "support/time_zone.h"

namespace {
// 2026-03-01 23:59:59 in the local time (each test pins the zone).
int64_t localMillis(int year, int mon, int day, int h, int m, int s) {
  struct tm t {};
  // struct tm counts years from 1900 and months from 0, so March 2026 is stored as 126 and 2.
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  // A negative value lets mktime work out from the zone whether daylight saving time applies.
  t.tm_isdst = -1;
  return int64_t(mktime(&t)) * 1000;
}
}  // namespace

TEST(SysLogTest, LevelsFileNameAndLineFormat) {
  testsupport::ScopedTimeZone zone("UTC");  // the file names and stamps are local dates
  platform::ScopedManualClock clock(localMillis(2014, 5, 12, 8, 30, 0));
  testsupport::TempDir dir;
  SysLog log;
  log.setEcho(false);
  const std::string prefix = (dir / "client").string();
  ASSERT_TRUE(log.OpenLogFile(prefix.c_str()));
  EXPECT_FALSE(log.OpenLogFile((dir / "other").c_str()));  // keeps the first file
  // A new logger stands at level 3, so 4 is filtered out and 3 is written. Level 0 is refused
  // although it lies below the threshold, and 5 is not accepted as a threshold.
  EXPECT_FALSE(log.PrintLog(4, "debug on a level-3 object"));
  EXPECT_TRUE(log.PrintLog(3, "hello %d", 7));
  EXPECT_FALSE(log.PrintLog(0, "x"));
  EXPECT_FALSE(log.SetLogLevel(5));
  EXPECT_TRUE(log.SetLogLevel(4));
  EXPECT_TRUE(log.PrintLog(4, "now %s", "written"));
  // The date is joined to the prefix without a separator, which gives "client2014-05-12.log".
  std::string text = testsupport::readFile(prefix + "2014-05-12.log");
  EXPECT_EQ(text, "2014-05-12 08:30:00 INFO hello 7\n2014-05-12 08:30:00 DEBUG now written\n");
}

TEST(SysLogTest, NewDayNewFileAndRollOverBySize) {
  testsupport::ScopedTimeZone zone("UTC");  // the file names and stamps are local dates
  platform::ScopedManualClock clock(localMillis(2026, 3, 1, 23, 59, 59));
  testsupport::TempDir dir;
  SysLog log;
  log.setEcho(false);
  log.SetLogLevel(4);
  const std::string prefix = (dir / "p").string();
  ASSERT_TRUE(log.OpenLogFile(prefix.c_str()));
  // Each of the next two lines is longer than 40 bytes, yet they cause one roll-over: an oversized
  // file is renamed when the following line comes, not right after the write that filled it.
  log.setSizeLimit(40);
  EXPECT_TRUE(log.PrintLog(1, "before midnight, long enough"));
  EXPECT_TRUE(log.PrintLog(1, "second line rolls the first"));
  const std::string day1 = prefix + "2026-03-01.log";
  EXPECT_TRUE(std::filesystem::exists(day1 + "_1"));
  EXPECT_EQ(+log.rollCounter(), 1);
  // Two seconds lead from 23:59:59 to 00:00:01 on the next date.
  clock->advance(std::chrono::seconds(2));
  EXPECT_TRUE(log.PrintLog(1, "after midnight"));
  // The counter starts again with the new day's file, so that day's first rolled file is "_1" too.
  EXPECT_EQ(+log.rollCounter(), 0);
  const std::string day2 = prefix + "2026-03-02.log";
  EXPECT_NE(testsupport::readFile(day2).find("after midnight"), std::string::npos);
  EXPECT_TRUE(log.PrintLog(1, "more text to pass the limit"));
  EXPECT_TRUE(std::filesystem::exists(day2 + "_1"));
  EXPECT_EQ(+log.rollCounter(), 1);
}

// Each roll-over of one day takes the next number; a file already under the
// rolled name is replaced, not appended to.
TEST(SysLogTest, SecondRollOverOfTheDayTakesTheNextNumber) {
  testsupport::ScopedTimeZone zone("UTC");  // the file names and stamps are local dates
  platform::ScopedManualClock clock(localMillis(2026, 3, 1, 10, 0, 0));
  testsupport::TempDir dir;
  const std::string prefix = (dir / "p").string();
  const std::string day = prefix + "2026-03-01.log";
  testsupport::writeFile(day + "_2", "stale rolled file\n");
  SysLog log;
  log.setEcho(false);
  log.SetLogLevel(4);
  ASSERT_TRUE(log.OpenLogFile(prefix.c_str()));
  log.setSizeLimit(30);
  EXPECT_TRUE(log.PrintLog(1, "first line, long enough to roll"));
  EXPECT_TRUE(log.PrintLog(1, "second line, long enough to roll"));
  EXPECT_TRUE(log.PrintLog(1, "third line"));
  // Three lines make two roll-overs: the first line ends in "_1", the second in "_2", and the
  // third stays in the daily file.
  EXPECT_EQ(+log.rollCounter(), 2);
  EXPECT_NE(testsupport::readFile(day + "_1").find("first line"), std::string::npos);
  const std::string second = testsupport::readFile(day + "_2");
  EXPECT_NE(second.find("second line"), std::string::npos);
  EXPECT_EQ(second.find("stale"), std::string::npos);
  EXPECT_NE(testsupport::readFile(day).find("third line"), std::string::npos);
}

// A daily file that cannot be opened loses the line; the next line opens it.
TEST(SysLogTest, UnopenableNewDayFileIsTriedAgainOnTheNextLine) {
  testsupport::ScopedTimeZone zone("UTC");  // the file names and stamps are local dates
  platform::ScopedManualClock clock(localMillis(2026, 3, 1, 23, 59, 59));
  testsupport::TempDir dir;
  const std::filesystem::path folder = dir / "logs";
  std::filesystem::create_directories(folder);
  const std::string prefix = (folder / "p").string();
  SysLog log;
  log.setEcho(false);
  ASSERT_TRUE(log.OpenLogFile(prefix.c_str()));
  EXPECT_TRUE(log.PrintLog(1, "old day"));
  // The logger does not create missing folders, so without this one the open that the date change
  // calls for must fail.
  std::filesystem::remove_all(folder);
  clock->advance(std::chrono::seconds(2));
  EXPECT_FALSE(log.PrintLog(1, "lost"));
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(log.PrintLog(1, "kept"));
  const std::string text = testsupport::readFile(prefix + "2026-03-02.log");
  EXPECT_NE(text.find("kept"), std::string::npos);
  // The refused line is dropped, not held back for the next successful open.
  EXPECT_EQ(text.find("lost"), std::string::npos);
}
