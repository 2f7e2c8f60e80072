// Display formats: relative times across day, week and year boundaries,
// sizes and presence values.
#include "platform/clock.h"
#include "platform/date_format.h"
#include "util/StringUtil.h"
#include "util/display_time.h"
#include "support/time_zone.h"
#include "util_fixture.h"

namespace utiltest {

namespace {
// The display-time cases turn wall-clock strings into instants with at(), pass them through show()
// to util::displayTime and compare the text with a table. They hand over this zone explicitly, so
// the machine's own zone plays no part. The StringUtil functions take no zone or clock, so their
// test sets both for its scope instead. Sizes and presence values are checked as plain input and
// output pairs.
constexpr const char* kZone = "Asia/Shanghai";

// Gives milliseconds since the epoch. A text that cannot be parsed fails the test but does not
// stop it; the case goes on with 0.
int64_t at(const std::string& local) {
  auto ms = platform::parseDate(local, "yyyy-MM-dd HH:mm", "en", kZone);
  EXPECT_TRUE(ms) << local;
  return ms.value_or(0);
}

std::string show(const std::string& message, const std::string& now, util::DisplayTimeForm form,
                 const std::string& language = "zh-Hans") {
  // The two times differ in unit: the message goes in as seconds, hence the division, and now
  // stays in milliseconds. The word for yesterday is supplied by the caller, while weekday names
  // follow the language.
  return util::displayTime(at(message) / 1000, at(now), form, language, kZone,
                           language == "en" ? "Yesterday" : "昨天");
}
}  // namespace

TEST(DisplayTimeTest, ChatLineAndListForms) {
  using F = util::DisplayTimeForm;
  // Days count by the calendar, not by 24 hours: 23:50 seen at 00:10 is yesterday after 20
  // minutes. Yesterday also wins over the weekday, as 10 March shows, though it lies in the same
  // week as 11 March. Outside the week the list form drops the year if it is the current one: 1-5
  // against 24-1-5.
  struct Case {
    const char* message;
    const char* now;
    const char* chat;
    const char* list;
  } cases[] = {
      {"2026-03-11 09:05", "2026-03-11 15:00", "09:05", "09:05"},
      {"2026-03-10 23:50", "2026-03-11 15:00", "昨天 23:50", "昨天"},
      {"2026-02-28 23:50", "2026-03-01 00:10", "昨天 23:50", "昨天"},  // across a month
      {"2025-12-31 23:50", "2026-01-01 00:10", "昨天 23:50", "昨天"},  // across a year
      {"2026-03-09 10:00", "2026-03-11 15:00", "周一 10:00", "周一"},  // same week
      {"2026-03-12 10:00", "2026-03-11 15:00", "周四 10:00", "周四"},  // tomorrow, same week
      {"2026-01-05 10:00", "2026-03-11 15:00", "2026-01-05 10:00", "1-5"},
      {"2024-01-05 10:00", "2026-03-11 15:00", "2024-01-05 10:00", "24-1-5"},
      // The week that holds 1 January belongs to the new year at both ends.
      {"2026-01-02 10:00", "2026-12-30 12:00", "2026-01-02 10:00", "1-2"},
      {"2025-12-29 10:00", "2026-01-01 15:00", "周一 10:00", "周一"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(show(c.message, c.now, F::kChatLine), c.chat) << c.message;
    EXPECT_EQ(show(c.message, c.now, F::kConversationList), c.list) << c.message;
  }
  EXPECT_EQ(show("2026-03-09 10:00", "2026-03-11 15:00", F::kChatLine, "en"), "Mon 10:00");
  EXPECT_EQ(show("2026-03-10 08:00", "2026-03-11 15:00", F::kChatLine, "en"), "Yesterday 08:00");
}

class FormatsTest : public UtilTest {};

TEST_F(FormatsTest, FileSizes) {
  struct Case {
    int64_t bytes;
    const char* text;
  } cases[] = {{1023, "1023B"},        {1024, "1.00K"},      {1048575, "1024.00K"},
               {1048576, "1.00M"},     {1073741824, "1.00G"}, {-5, "-5B"},
               {1536, "1.50K"},        {0, "0B"},            {6442450944, "6.00G"}};
  // The unit is chosen before rounding: 1048575 is below 1 MiB, so it stays in K, and 1023.999
  // prints as 1024.00K. Negative sizes stay in plain bytes, and 6442450944 (6 times 2^30) needs
  // the 64-bit type.
  for (const auto& c : cases) EXPECT_EQ(StringUtil::getDisplayFileSize(c.bytes), c.text);
}

TEST_F(FormatsTest, PresenceMapping) {
  EXPECT_EQ(StringUtil::getClientStatusByServerStatus(1), "0");
  EXPECT_EQ(StringUtil::getClientStatusByServerStatus(2), "1");
  EXPECT_EQ(StringUtil::getClientStatusByServerStatus(0), "2");
  EXPECT_EQ(StringUtil::getClientStatusByServerStatus(7), "2");
  // The way back undoes the mapping above for the three known values: server 1 becomes "0" and
  // returns as 1. Other client values give 3, while unknown server values fall in with 0 and give
  // "2".
  EXPECT_EQ(StringUtil::getServerStatusByClientStatus(0), 1);
  EXPECT_EQ(StringUtil::getServerStatusByClientStatus(1), 2);
  EXPECT_EQ(StringUtil::getServerStatusByClientStatus(2), 0);
  EXPECT_EQ(StringUtil::getServerStatusByClientStatus(5), 3);
}

TEST_F(FormatsTest, FullFormsAndClockTexts) {
  testsupport::ScopedTimeZone zone(kZone);  // the device's zone, 8 hours east
  platform::ScopedManualClock clock(1767225600123LL);
  // Text that is no number counts as 0, the epoch, which is 08:00 in this zone. In the same way
  // 3600 seconds, 01:00 UTC, becomes 09:00.
  EXPECT_EQ(StringUtil::getDisplayTime("not a number"), "1970-01-01 08:00:00");
  EXPECT_EQ(StringUtil::getDisplayTime_time("3600"), "09:00:00");
  EXPECT_EQ(StringUtil::getSinglePsMsgDate(0), "01月01日");
  // The seconds drop the clock's last 123 milliseconds; the next call keeps them.
  EXPECT_EQ(StringUtil::currentTime(), "1767225600");
  EXPECT_EQ(StringUtil::currentMillionSecond(), 1767225600123LL);
  // Today through the public operation, with the shipped texts.
  EXPECT_EQ(StringUtil::getLastMessageDisplayTime("1767225600"), "08:00");
}

}  // namespace utiltest
