// .strings tables, the bundle, dates and deployment settings.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/bundle.h"
#include "platform/date_format.h"
#include "platform/deployment_settings.h"
#include "platform/strings_file.h"
#include "support/test_support.h"
#include "support/time_zone.h"

using testsupport::TempDir;

// The text opens with a UTF-8 byte order mark and a comment running over two lines, so both have
// to be skipped before the first key is read.
TEST(StringsFileTest, ParsesCommentsEscapesAndBareKeys) {
  const std::string text =
      "\xEF\xBB\xBF/* header\n comment */\n"
      "\"connResult_noLogin\" = \"未登录\";  // trailing\n"
      "\"quote\" = \"say \\\"hi\\\"\\n\\tend\\\\\";\n"
      "\"unicode\" = \"\\U4E2D\\u6587 \\uD83D\\uDE00\";\n"
      "bare_key = \"v\";\n"
      "\"self\";\n";
  std::string error;
  auto t = platform::parseStringsFile(text, &error);
  // Stops here on failure, because the lines below dereference the result.
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->at("connResult_noLogin"), "未登录");
  EXPECT_EQ(t->at("quote"), "say \"hi\"\n\tend\\");
  // The escapes are accepted with either case of u. D83D and DE00 are a surrogate pair that must
  // be joined into one code point, U+1F600, which is the four bytes F0 9F 98 80; encoding each
  // half alone would give six bytes of invalid UTF-8.
  EXPECT_EQ(t->at("unicode"), "中文 \xF0\x9F\x98\x80");
  EXPECT_EQ(t->at("bare_key"), "v");
  // An entry with no equals sign takes its own key as its value.
  EXPECT_EQ(t->at("self"), "self");
}

TEST(StringsFileTest, ReportsTheLineOfAnError) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"\"a\" = \"b\";\n\"c\" = \"d\"\n", "line 3: expected ';'"},
      {"\"a\" \"b\";", "line 1: expected '='"},
      {"\"a\" = \"b", "line 1: unterminated string"},
      {"/* open", "line 1: unterminated comment"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(platform::parseStringsFile(c.text, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(BundleTest, LooksUpPerLanguageWithTheKeyAsFallback) {
  TempDir dir;
  testsupport::writeFile(dir / "zh-Hans.lproj/Localizable.strings", "\"yes\" = \"是\";");
  testsupport::writeFile(dir / "en.lproj/Localizable.strings", "\"yes\" = \"Yes\";");
  testsupport::writeFile(dir / "en.lproj/Broken.strings", "\"yes\" = ");
  // The main bundle is one object shared by the whole process, so the path set here stays in force
  // until it is set again.
  auto& b = platform::Bundle::main();
  b.setResourcePath(dir.path());
  b.setPreferredLanguage("zh-Hans");
  EXPECT_EQ(b.localizedString("yes"), "是");
  // A language given in the call wins over the preferred one, which is still zh-Hans.
  EXPECT_EQ(b.localizedString("yes", "Localizable", "en"), "Yes");
  EXPECT_EQ(b.localizedString("missing"), "missing");
  // A table that does not parse is treated like a missing key: the caller gets the key back, in
  // its own lower case, and not the "Yes" of the other table.
  EXPECT_EQ(b.localizedString("yes", "Broken", "en"), "yes");
  EXPECT_EQ(b.pathForResource("Localizable", "strings", "en.lproj"),
            dir / "en.lproj/Localizable.strings");
  EXPECT_TRUE(b.pathForResource("nothing", "here").empty());
  // Points the shared bundle back at the shipped resources, so that later tests in this process do
  // not look in this test's folder.
  b.setResourcePath(ORVIX_RESOURCES_DIR);
}

TEST(DateFormatTest, FormatsInShanghaiAcrossMidnightUtc) {
  // 2026-03-01 16:30:00 UTC is 2026-03-02 00:30 in Shanghai (UTC+8).
  const int64_t t = 1772382600000LL;
  EXPECT_EQ(platform::formatDate(t, "yyyy-MM-dd HH:mm", "zh_CN", "Asia/Shanghai"), "2026-03-02 00:30");
  EXPECT_EQ(platform::formatDate(t, "yyyy-MM-dd HH:mm", "en_US", "UTC"), "2026-03-01 16:30");
  EXPECT_EQ(platform::formatDate(t, "yyyy年MM月dd日 EEEE", "zh_CN", "Asia/Shanghai"), "2026年03月02日 星期一");
  EXPECT_EQ(platform::formatDate(t, "EEE HH:mm", "en_US", "Asia/Shanghai"), "Mon 00:30");
  auto f = platform::calendarFields(t, "Asia/Shanghai");
  EXPECT_EQ(f.day, 2);
  // Weekdays are counted with Sunday as 1.
  EXPECT_EQ(f.weekday, 2);  // Monday
  // Local time is 00:30, so the day began 30 minutes, or 1800000 ms, earlier. That is 16:00 UTC on
  // the day before, not a UTC midnight.
  EXPECT_EQ(platform::startOfDay(t, "Asia/Shanghai"), t - 30 * 60 * 1000);
  // The round trip is exact because the instant has no seconds that the pattern would drop.
  EXPECT_EQ(platform::parseDate("2026-03-02 00:30", "yyyy-MM-dd HH:mm", "zh_CN", "Asia/Shanghai"), t);
  // Month 13 and day 45 are refused, not rolled over into the following year.
  EXPECT_FALSE(platform::parseDate("2026-13-45", "yyyy-MM-dd", "zh_CN", "Asia/Shanghai"));
}

TEST(DateFormatTest, CalendarYearNotWeekYearAtTheTurnOfTheYear) {
  // 2026-12-28 is in ISO week 1 of 2027; the calendar year is still 2026.
  const int64_t t = 1798416000000LL;  // 2026-12-28 00:00 Shanghai
  // In Unicode date patterns yyyy is the calendar year and YYYY the year the week belongs to; the
  // two can differ in the days around New Year, so swapping them goes unnoticed for most of the
  // year.
  EXPECT_EQ(platform::formatDate(t, "yyyy-MM-dd", "zh_CN", "Asia/Shanghai"), "2026-12-28");
  EXPECT_EQ(platform::calendarFields(t, "Asia/Shanghai").year, 2026);
}

// Formatters are kept between calls: one of the device's zone follows the
// zone set since, a parse after a format of the same pattern is still
// strict, and threads formatting at once each get their own dates right.
TEST(DateFormatTest, KeptFormattersFollowTheDeviceZoneAndServeThreadsApart) {
  const int64_t t = 1772382600000;  // 2026-03-01 16:30 UTC
  {
    testsupport::ScopedTimeZone zone("UTC");
    // An empty zone name means the device's zone, which the guard above sets.
    EXPECT_EQ(platform::formatDate(t, "HH:mm", "en_US", ""), "16:30");
    zone.set("Asia/Shanghai");
    EXPECT_EQ(platform::formatDate(t, "HH:mm", "en_US", ""), "00:30");
    zone.set("UTC");
    // Going back to the first zone shows that neither of the two earlier answers sticks.
    EXPECT_EQ(platform::formatDate(t, "HH:mm", "en_US", ""), "16:30");
  }
  EXPECT_EQ(platform::formatDate(t, "yyyy-MM-dd", "zh_CN", "Asia/Shanghai"), "2026-03-02");
  // This parse shares its pattern, locale and zone with the formats on either side. February 30
  // must be refused even after a format, and the parse must leave the next format unchanged.
  EXPECT_FALSE(platform::parseDate("2026-02-30", "yyyy-MM-dd", "zh_CN", "Asia/Shanghai"));
  EXPECT_EQ(platform::formatDate(t, "yyyy-MM-dd", "zh_CN", "Asia/Shanghai"), "2026-03-02");
  std::vector<std::thread> threads;
  // Each thread writes just its own element, so no lock is needed. The elements are ints because
  // those of a vector<bool> may share a byte, and writing them from several threads would race.
  std::vector<int> wrong(4, 0);
  for (int i = 0; i < 4; ++i) {
    // The index is captured by value, since the loop changes it while the threads run.
    threads.emplace_back([&, i] {
      const std::string zone = i % 2 ? "UTC" : "Asia/Shanghai";
      const std::string want = i % 2 ? "2026-03-01 16:30" : "2026-03-02 00:30";
      // Each mismatch adds 1, so a wrong date in any of the 200 rounds remains visible after the
      // join.
      for (int n = 0; n < 200; ++n) wrong[i] += platform::formatDate(t, "yyyy-MM-dd HH:mm", "en_US", zone) != want;
    });
  }
  // The joins must come before the counts are read and before the captured locals go out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST(DeploymentSettingsTest, ShippedFileLoadsAndDescribeHidesSecrets) {
  std::string error;
  auto s = platform::DeploymentSettings::load(std::string(ORVIX_RESOURCES_DIR) + "/deployment.json", &error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->imPort, 9002);
  // Just the lengths of the three secrets are checked, so the test does not repeat their values.
  EXPECT_EQ(s->databaseKey.size(), 4u);
  EXPECT_EQ(s->archivePassword.size(), 12u);
  EXPECT_EQ(s->fileServiceConstant.size(), 15u);
  EXPECT_FALSE(s->portalBaseUrls.empty());
  EXPECT_TRUE(s->traceLines);
  const std::string text = s->describe();
  for (const auto& secret : {s->databaseKey, s->archivePassword, s->fileServiceConstant})
    EXPECT_EQ(text.find(secret), std::string::npos);
}

TEST(DeploymentSettingsTest, BadFilesGiveOneClearError) {
  TempDir dir;
  struct Case {
    const char* body;
    const char* error;
  } cases[] = {
      {"{", "is not valid JSON"},
      {"[1]", "must be a JSON object"},
      {"{\"im_port\": 70000}", "\"im_port\" must be a port number"},
      {"{\"database_key\": 7}", "\"database_key\" must be a string"},
      {"{\"app_type\": \"beta\"}", "\"app_type\" must be"},
      {"{\"trace_lines\": \"no\"}", "\"trace_lines\" must be true or false"},
      {"{\"trace_lines\": 0}", "\"trace_lines\" must be true or false"},
  };
  // Each round overwrites the same file, so a load has to read it afresh.
  for (const auto& c : cases) {
    testsupport::writeFile(dir / "s.json", c.body);
    std::string error;
    EXPECT_FALSE(platform::DeploymentSettings::load(dir / "s.json", &error)) << c.body;
    // The message need only contain the expected words; it may say more around them.
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(platform::DeploymentSettings::load(dir / "absent.json", &error));
  EXPECT_NE(error.find("cannot read"), std::string::npos);
  // Keys without a field of their own are no error: they stay readable by name, and fields the
  // file leaves out keep their defaults, such as port 9002.
  testsupport::writeFile(dir / "s.json", "{\"extra_host\": \"h\", \"retries\": 3}");
  auto s = platform::DeploymentSettings::load(dir / "s.json", &error);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->string("extra_host"), "h");
  EXPECT_EQ(s->integer("retries"), 3);
  EXPECT_EQ(s->imPort, 9002);
  EXPECT_TRUE(s->traceLines);  // absent: on
}

TEST(DeploymentSettingsTest, TraceLinesAreOnUnlessTheSettingsTurnThemOff) {
  struct Case {
    const char* body;
    bool traceLines;
  } cases[] = {{"{}", true}, {"{\"trace_lines\": true}", true}, {"{\"trace_lines\": false}", false}};
  for (const auto& c : cases) {
    std::string error;
    // Takes JSON that is already parsed, so the default is checked without a file.
    auto s = platform::DeploymentSettings::fromJson(nlohmann::json::parse(c.body), &error);
    ASSERT_TRUE(s) << c.body << ": " << error;
    EXPECT_EQ(s->traceLines, c.traceLines) << c.body;
  }
}
