// The login record lives in the keychain; nothing of it stays in the clear.
#include <filesystem>

#include "NetWorks/file_names.h"
#include "Utils/string_helpers.h"
#include "network_test_support.h"
#include "platform/deployment_settings.h"
#include "platform/keychain.h"
#include "platform/user_defaults.h"

namespace {

namespace fs = std::filesystem;

class LoginRecord : public nettest::NetworkTest {};

// Joins the bytes of every regular file at any depth, so one find over the result covers the whole
// folder. The folder must exist, as the iterator throws otherwise.
std::string everythingUnder(const fs::path& folder) {
  std::string all;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) all += testsupport::readFile(e.path());
  }
  return all;
}

TEST_F(LoginRecord, SavedInTheKeychainLoadedOnceAndForgottenByTheLocalLogout) {
  ServerQZInfo& info = ServerQZInfo::sharedInstance();
  const nlohmann::json record = nlohmann::json::array(
      {{{"AuthUser_LoginId", "zhangsan"}, {"AuthUser_AuthToken", "secret-token-123"}, {"deviceId", "dev-1"}}});
  // Plants a login file in the clear beforehand, so that its absence after saveUserCookies shows
  // the save deleted it.
  testsupport::writeFile(platform::Paths::cachesFolder() / "CookieCacheFile", "<plist>old</plist>");
  info.saveUserCookies(nlohmann::json::array());  // an empty list changes nothing
  EXPECT_TRUE(info.userDicCookies().empty());
  info.saveUserCookies(record);
  EXPECT_EQ(info.userCookies(), record);
  EXPECT_FALSE(fs::exists(platform::Paths::cachesFolder() / "CookieCacheFile"));
  EXPECT_GT(platform::UserDefaults::standard().doubleForKey("CookieCacheTime"), 0);
  // The whole home folder is searched rather than one known file, so the token turning up readable
  // in any file there fails the test.
  EXPECT_EQ(everythingUnder(home_.path()).find("secret-token-123"), std::string::npos);

  // A new run: the list in memory is empty until the first userDicCookies.
  context_->cookies() = nlohmann::json::array();
  // This check has to come before the next one: userCookies only shows the list in memory, while
  // userDicCookies fills that list from the saved record.
  EXPECT_TRUE(info.userCookies().empty());
  EXPECT_EQ(info.userDicCookies(), record);
  EXPECT_EQ(info.userDicCookies().size(), 1u);  // loaded once, not appended twice
  EXPECT_FALSE(info.isCookieExpired());

  info.userLocalLogout();
  EXPECT_EQ(context_->localLogouts_, 1);
  // userDicCookies reloads a saved record when memory is empty, so an empty answer here means that
  // both the list and its saved copy are gone.
  EXPECT_TRUE(info.userDicCookies().empty());
  EXPECT_FALSE(platform::Keychain::shared().password(ServerQZInfo::kLoginRecordService,
                                                     ServerQZInfo::kLoginRecordAccount));
  EXPECT_FALSE(platform::UserDefaults::standard().objectForKey("CookieCacheTime"));
  info.userLocalLogout();  // nothing left to delete is no error
}

TEST_F(LoginRecord, PortalHostsComeFromTheDeploymentSettings) {
  std::string error;
  auto settings = platform::DeploymentSettings::fromJson(
      {{"portal_base_urls", {{"production", "http://p.tormi.example"}, {"test", "http://t.tormi.example"},
                             {"development", "http://d.tormi.example"}}},
       {"portal_cookie_domain", "tormi.example"}},
      &error);
  ASSERT_TRUE(settings) << error;
  // The settings are shared by the whole process. The old ones are kept as a copy and put back
  // before the expectations run, so a failed check can't leave the example hosts to later tests.
  const platform::DeploymentSettings previous = platform::DeploymentSettings::current();
  platform::DeploymentSettings::setCurrent(*settings);
  networks::PortalHosts h = networks::PortalHosts::fromDeploymentSettings();
  platform::DeploymentSettings::setCurrent(previous);
  // Each address is a base URL plus a path: production and intranet take /tormi3v, test takes
  // /pretormi3v, and the newspaper reuses the production host. The https address differs from the
  // production one only in its scheme.
  EXPECT_EQ(h.production, "http://p.tormi.example/tormi3v");
  EXPECT_EQ(h.productionHttps, "https://p.tormi.example/tormi3v");
  EXPECT_EQ(h.test, "http://t.tormi.example/pretormi3v");
  EXPECT_EQ(h.intranet, "http://d.tormi.example/tormi3v");
  EXPECT_EQ(h.newspaper, "http://p.tormi.example/newspaper");
  EXPECT_EQ(h.cookieDomain, "tormi.example");
}

// The expected names fit two steps: separators, quotes, colons and control characters become
// underscores, and leading dots go. So "../../etc/passwd" turns into ".._.._etc_passwd" and then
// "_.._etc_passwd". A name with nothing left, such as "..", becomes "_", so the result is never
// empty.
TEST(FileNames, OneSanitiserForIdsThatNameFiles) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"doc-1.zip", "doc-1.zip"}, {"../../etc/passwd", "_.._etc_passwd"}, {"..", "_"},
               {"", "_"},                  {"a\\b\nc", "a_b_c"},                   {".hidden", "hidden"},
               {"报告.zip", "报告.zip"},    {"x:\"y\"", "x__y_"}};
  for (const Case& c : cases) EXPECT_EQ(networks::safeFileName(c.in), c.out) << c.in;
  EXPECT_EQ(networks::documentZipPath("../x").filename(), "_x");
}

// A name over 255 bytes is cut between characters and keeps its ending.
TEST(FileNames, ALongNameIsCutBetweenCharactersAndKeepsItsEnding) {
  // Each of these characters takes 3 bytes in UTF-8, so the 100 make 300 bytes. With the 13 bytes
  // before them and the 4 of ".zip" the name has 317.
  std::string hanzi;
  for (int i = 0; i < 100; ++i) hanzi += "报";
  const std::string name = networks::safeFileName("季度报告_" + hanzi + ".zip");
  EXPECT_LE(name.size(), 255u);
  EXPECT_TRUE(utils::isValidUtf8(name)) << name;
  EXPECT_EQ(name.substr(name.size() - 4), ".zip");
  EXPECT_EQ(name.rfind("季度报告_报", 0), 0u);
  // One byte for the "A" and 84 characters of 3 bytes make 253. An 85th would make 256, over the
  // limit of 255, so the cut falls before it.
  const std::string plain = networks::safeFileName("A" + hanzi);
  EXPECT_EQ(plain.size(), 1 + 84 * 3u);
  EXPECT_TRUE(utils::isValidUtf8(plain));
  // A byte that is not valid UTF-8 is replaced by U+FFFD, whose three bytes are EF BF BD.
  EXPECT_EQ(networks::safeFileName("a\xFF.zip"), "a\xEF\xBF\xBD.zip");
}

// A status may come as a number or as text, and both must read alike. 4294967296 is 2 to the 32nd,
// whose low 32 bits are all zero, so plain truncation would lose the error code. Text that is no
// number reads as 0.
TEST(ServerResultTest, StatusFromNumbersAndTexts) {
  struct Case {
    nlohmann::json status;
    int32_t read;
  } cases[] = {
      {3, 3},
      {"12", 12},
      {"abc", 0},
      {1e20, INT32_MAX},
      {2.0, 2},
      {4294967296LL, INT32_MAX},
      // A text beyond 32 bits is clamped as a number is, never wrapped to 0.
      {"4294967296", INT32_MAX},
      {"-4294967296", INT32_MIN},
      {"99999999999999999999999", INT32_MAX},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ServerResult(nlohmann::json{{"status", c.status}, {"msg", "m"}}).status, c.read) << c.status;
  }
  EXPECT_TRUE(ServerResult(nlohmann::json::object()).success());
  // No answer at all differs from an empty one: the empty object above counts as success, while
  // nullopt gives status 7000, a message for the user and no dic.
  ServerResult none(std::nullopt);
  EXPECT_EQ(none.status, 7000);
  EXPECT_EQ(none.msg, "网络错误");
  EXPECT_FALSE(none.dic);
}

}  // namespace
