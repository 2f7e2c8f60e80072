#include <gtest/gtest.h>

#include <filesystem>

#include "engine/sys_log.h"
#include "platform/clock.h"
#include "support/test_support.h"

namespace {
// 2026-03-01 23:59:59 in the machine's local time.
int64_t localMillis(int year, int mon, int day, int h, int m, int s) {
  struct tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = mon - 1;
  t.tm_mday = day;
  t.tm_hour = h;
  t.tm_min = m;
  t.tm_sec = s;
  t.tm_isdst = -1;
  return int64_t(mktime(&t)) * 1000;
}
}  // namespace

TEST(SysLogTest, LevelsFileNameAndLineFormat) {
  platform::ScopedManualClock clock(localMillis(2014, 5, 12, 8, 30, 0));
  testsupport::TempDir dir;
  SysLog log;
  log.setEcho(false);
  const std::string prefix = (dir / "client").string();
  ASSERT_TRUE(log.OpenLogFile(prefix.c_str()));
  EXPECT_FALSE(log.OpenLogFile((dir / "other").c_str()));  // keeps the first file
  EXPECT_FALSE(log.PrintLog(4, "debug on a level-3 object"));
  EXPECT_TRUE(log.PrintLog(3, "hello %d", 7));
  EXPECT_FALSE(log.PrintLog(0, "x"));
  EXPECT_FALSE(log.SetLogLevel(5));
  EXPECT_TRUE(log.SetLogLevel(4));
  EXPECT_TRUE(log.PrintLog(4, "now %s", "written"));
  std::string text = testsupport::readFile(prefix + "2014-05-12.log");
  EXPECT_EQ(text, "2014-05-12 08:30:00 INFO hello 7\n2014-05-12 08:30:00 DEBUG now written\n");
}

TEST(SysLogTest, NewDayNewFileAndRollOverBySize) {
  platform::ScopedManualClock clock(localMillis(2026, 3, 1, 23, 59, 59));
  testsupport::TempDir dir;
  SysLog log;
  log.setEcho(false);
  log.SetLogLevel(4);
  const std::string prefix = (dir / "p").string();
  ASSERT_TRUE(log.OpenLogFile(prefix.c_str()));
  log.setSizeLimit(40);
  EXPECT_TRUE(log.PrintLog(1, "before midnight, long enough"));
  EXPECT_TRUE(log.PrintLog(1, "second line rolls the first"));
  const std::string day1 = prefix + "2026-03-01.log";
  EXPECT_TRUE(std::filesystem::exists(day1 + "_1"));
  EXPECT_EQ(+log.rollCounter(), 1);
  clock->advance(std::chrono::seconds(2));
  EXPECT_TRUE(log.PrintLog(1, "after midnight"));
  EXPECT_EQ(+log.rollCounter(), 0);
  const std::string day2 = prefix + "2026-03-02.log";
  EXPECT_NE(testsupport::readFile(day2).find("after midnight"), std::string::npos);
  EXPECT_TRUE(log.PrintLog(1, "more text to pass the limit"));
  EXPECT_TRUE(std::filesystem::exists(day2 + "_1"));
  EXPECT_EQ(+log.rollCounter(), 1);
}
