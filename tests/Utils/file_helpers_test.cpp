/*
 * Checks the helpers that create folders, search them, mark files as left out of backups and write
 * the logs, then the redaction of secrets and the look of the navigation title and back button.
 * The file tests run in a temporary home folder, which the fixture installs before each test, and
 * the log tests read back what was written to its caches folder. The web service log goes through
 * redaction on its way to disk; the redaction tests then call the same kind of rule directly on
 * single lines.
 */
#include "Utils/backup_exclusion.h"
#include "Utils/folder_search.h"
#include "Utils/log_manage.h"
#include "Utils/oa_tool.h"
#include "Utils/path_manager.h"
#include "Utils/string_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <sys/xattr.h>

#include "Utils/redact.h"
#include "platform/console_log.h"
#include "platform/paths.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each test has its own temporary home, so log sizes and search results never depend on files left
// by another test.
class FileHelpers : public ::testing::Test {
 protected:
  void SetUp() override { platform::Paths::setHomeFolder(home_.path()); }
  testsupport::TempDir home_;
};

TEST_F(FileHelpers, FoldersAreCreated) {
  EXPECT_EQ(fs::path(PathManager::shareManager().barcodeImagePath()),
            home_.path() / "Documents/cacheRoot/barcodeImage");
  // Nothing in the test makes this folder, so asking for the path has to create it.
  EXPECT_TRUE(fs::is_directory(OATool::getUserIconPathDirectory()));
  EXPECT_EQ(fs::path(OATool::getRebellionImagePathDirectory()), home_.path() / "Library/Caches/Rebellion");
}

TEST_F(FileHelpers, FindsByNameAndExtension) {
  testsupport::writeFile(home_ / "f/sub/a.png", "x");
  // A folder with a picture's name: the search by extension counts it, which makes two matches,
  // but filesInFolder leaves it out. The "PNG" below also shows that case is ignored.
  fs::create_directories(home_ / "f/b.png");
  EXPECT_EQ(utils::pathForItemNamedInFolder("a.png", (home_ / "f").string()),
            (home_ / "f/sub/a.png").string());
  EXPECT_EQ(utils::pathForItemNamedInFolder("none", (home_ / "f").string()), std::nullopt);
  EXPECT_EQ(utils::pathsForItemsMatchingExtensionInFolder("PNG", (home_ / "f").string()).size(), 2u);
  EXPECT_EQ(utils::filesInFolder((home_ / "f").string()), std::vector<std::string>{"sub/a.png"});
  EXPECT_FALSE(utils::addSkipBackupAttributeToItemAtURL((home_ / "missing").string()));
  EXPECT_FALSE(utils::addSkipBackupAttributeToItemAtURL("file://" + (home_ / "missing").string()));
  EXPECT_FALSE(utils::addSkipBackupAttributeToItemAtURL("file://%E4%ZZ"));  // a broken escape
  // A file URL names the same file as its path (escapes decoded): the mark
  // is on that file, or, where the file system takes no mark, the refusal
  // names that file.
  testsupport::writeFile(home_ / "my notes.txt", "x");
  // The sink holds a reference to this vector, so it is taken off again right after the call,
  // before the vector can go out of scope.
  std::vector<std::string> lines;
  platform::Console::setSink([&lines](const std::string& line) { lines.push_back(line); });
  const bool byUrl = utils::addSkipBackupAttributeToItemAtURL(
      "file://" + utils::percentEncodeExcept((home_ / "my notes.txt").string(), "/-._~"));
  platform::Console::setSink({});
  if (byUrl) {
    char mark[4] = {};
    // getxattr returns the length of the value, so 1 means that the mark is the single character
    // '1'.
    EXPECT_EQ(getxattr((home_ / "my notes.txt").c_str(), "user.skip_backup", mark, sizeof mark), 1);
    EXPECT_EQ(mark[0], '1');
  } else {
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can only match at the start, so this asks whether the line begins with
    // the text. The decoded name, with its space, must appear there.
    EXPECT_EQ(lines[0].rfind("Error excluding my notes.txt from backup", 0), 0u) << lines[0];
  }
  EXPECT_EQ(utils::addSkipBackupAttributeToItemAtURL((home_ / "my notes.txt").string()), byUrl);
}

// A walk names what it finds where it lies: a link is listed under its own
// name, not the path it leads to, and a link that loops is skipped, never
// thrown about.
TEST_F(FileHelpers, WalksNameLinksWhereTheyLieAndSkipLoops) {
  testsupport::writeFile(home_ / "f/sub/a.png", "x");
  testsupport::writeFile(home_ / "elsewhere/real.png", "x");
  fs::create_symlink(home_ / "elsewhere/real.png", home_ / "f/shortcut.png");
  // The target does not exist, but the link itself does, so it is listed like a file.
  fs::create_symlink(home_ / "gone.png", home_ / "f/dangling.png");
  // The target is relative to the link's own folder, so this link points to itself and can never
  // be resolved.
  fs::create_symlink("loop", home_ / "f/sub/loop");
  EXPECT_EQ(utils::pathForItemNamedInFolder("shortcut.png", (home_ / "f").string()),
            (home_ / "f/shortcut.png").string());
  std::vector<std::string> files;
  ASSERT_NO_THROW(files = utils::filesInFolder((home_ / "f").string()));
  // A folder walk gives no fixed order, so the names are sorted before they are compared.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"dangling.png", "shortcut.png", "sub/a.png"}));
}

// The line break goes before each added line, not after it, so the file never ends in one, and a
// missing text adds nothing, not even a break.
TEST_F(FileHelpers, LogStartsOverPastATenthOfAMebibyte) {
  const fs::path log = platform::Paths::cachesFolder() / "log.txt";
  LogManage::writeToLog(std::string("first"));
  LogManage::writeToLog(std::nullopt);
  LogManage::writeToLog(std::string("second"));
  EXPECT_EQ(testsupport::readFile(log), "first\nsecond");
  const size_t limit = 104857;  // 0.1 MiB rounded down
  testsupport::writeFile(log, std::string(limit, 'a'));
  LogManage::writeToLog(std::string("grows"));
  // A log of exactly the limit still grows, by one line break and five letters. One byte more, in
  // the next step, and the new line replaces the whole content.
  EXPECT_EQ(fs::file_size(log), limit + 6);
  testsupport::writeFile(log, std::string(limit + 1, 'a'));
  LogManage::writeToLog(std::string("alone"));
  EXPECT_EQ(testsupport::readFile(log), "alone");
}

// Two writers at once: every line of each lands whole, once.
TEST_F(FileHelpers, TwoWritersAtOnceLoseNoLine) {
  const fs::path log = platform::Paths::cachesFolder() / "log.txt";
  LogManage::writeToLog(std::string("start"));
  // Each line is a letter and a number, so no two are alike. A lost, doubled or torn line would
  // therefore show in the count or in the set, which must both be 1 + 2 * 300 = 601. The text
  // stays near 3000 bytes, far below the size at which the log starts over.
  auto writer = [](char who) {
    for (int i = 0; i < 300; ++i) LogManage::writeToLog(std::string(1, who) + std::to_string(i));
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::istringstream lines(testsupport::readFile(log));
  std::set<std::string> seen;
  size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) seen.insert(line);
  EXPECT_EQ(count, 601u);
  EXPECT_EQ(seen.size(), 601u);
  EXPECT_TRUE(seen.count("start") && seen.count("a299") && seen.count("b0"));
}

TEST_F(FileHelpers, WebServiceLogRedactsSecrets) {
  LogManage::writeWebServiceToLog(std::string(
      "ssoLogin.html?username=zhang&password=s3cret&passwd=p2 {\"AuthUser_AuthToken\":\"tok\",\"ok\":1} "
      "Cookie: AuthUser_LoginId=zhang; AuthUser_AuthToken=abc"));
  const std::string text = testsupport::readFile(platform::Paths::cachesFolder() / "webServiceLog.txt");
  // The user name may stay in the query but not in the cookie, so the search text for the cookie
  // value includes its "=" and ";".
  for (const char* secret : {"s3cret", "p2", "tok\"", "=zhang;", "=abc"}) {
    EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
  }
  EXPECT_NE(text.find("username=zhang"), std::string::npos);
  EXPECT_NE(text.find("\"ok\":1"), std::string::npos);
}

// A parameter counts only after a start, "?" or "&", so the second token in "token=a b=token=c" is
// kept. Its value runs up to a space or "&", which is why ";tokens=2" disappears with it. In JSON
// a number such as 42 becomes the quoted "***", and a string that is never closed is replaced up
// to the end.
TEST(Redact, TableOfLines) {
  // In a cookie line every value after "=" is replaced, Path included, until the line or the
  // enclosing quote ends. "setcookie" without its hyphen is not taken for a cookie header.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"a=1&token=xyz&b=2", "a=1&token=***&b=2"},
      {"?PassWord=x", "?PassWord=***"},
      {"{\"password\": \"p\\\"q\", \"n\": 2}", "{\"password\": \"***\", \"n\": 2}"},
      {"Set-Cookie: sid=123; Path=/", "Set-Cookie: sid=***; Path=***"},
      {"nothing secret here", "nothing secret here"},
      {"token=a b=token=c", "token=*** b=token=c"},
      {"x?my_token=1;tokens=2 &mytoken", "x?my_token=*** &mytoken"},
      {"{\"token\":42,\"a\":\"token\"}", "{\"token\":\"***\",\"a\":\"token\"}"},
      {"{\"passwd\" : \"open", "{\"passwd\" : \"***\""},
      {"\"Cookie\":\"a=1; b\" rest", "\"Cookie\":\"a=***; b\" rest"},
      {"cookie = k=v\r\nnext=1", "cookie = k=***\r\nnext=1"},
      {"setcookie: a=1", "setcookie: a=1"},
  };
  for (const Case& c : cases) EXPECT_EQ(utils::redactSecrets(c.in), c.out) << c.in;
}

TEST(Redact, ALongRequestLineIsRedactedWithoutRunningOutOfStack) {
  // A matcher that called itself once per character would go 300000 levels deep here, so the long
  // text is tried as a harmless value, a parameter, a JSON string and a cookie.
  const std::string filler(300000, 'a');
  EXPECT_EQ(utils::redactSecrets("http://h/x?q=" + filler), "http://h/x?q=" + filler);
  EXPECT_EQ(utils::redactSecrets("http://h/x?q=1&token=" + filler + "&n=2"), "http://h/x?q=1&token=***&n=2");
  EXPECT_EQ(utils::redactSecrets("{\"password\":\"" + filler + "\"}"), "{\"password\":\"***\"}");
  EXPECT_EQ(utils::redactSecrets("Cookie: sid=" + filler), "Cookie: sid=***");
}

TEST(OAToolNavigation, TitleLookAndBackButton) {
  platform::ui::Label label;
  OATool::setNavigationTitleLabel("通知", label);
  EXPECT_EQ(label.text, "通知");
  EXPECT_EQ(label.font.name, "Helvetica-Bold");
  EXPECT_EQ(label.font.pointSize, 20);
  EXPECT_TRUE(label.font.bold);
  EXPECT_EQ(label.textColor, platform::ui::Color::white());
  EXPECT_EQ(label.backgroundColor, platform::ui::Color::clear());
  EXPECT_EQ(label.shadowColor, platform::ui::Color::black());
  EXPECT_EQ(label.textAlignment, platform::ui::TextAlignment::Center);
  EXPECT_EQ(label.shadowOffset, (platform::ui::Size{0, 1}));

  auto screen = std::make_shared<platform::ui::ViewController>();
  int taps = 0;
  OATool::setNavigationBackButtonMethodSelf(*screen, [&] { ++taps; });
  auto item = screen->navigationItem().leftBarButtonItem();
  ASSERT_TRUE(item);
  // The bar item only carries the button as its custom view, so the cast is needed to send it
  // touches.
  auto button = std::dynamic_pointer_cast<platform::ui::Button>(item->customView);
  ASSERT_TRUE(button);
  // Pressing alone must not go back; the callback runs once the finger is lifted inside the
  // button.
  button->sendActionsForControlEvents(platform::ui::kTouchDown);
  EXPECT_EQ(taps, 0);
  button->sendActionsForControlEvents(platform::ui::kTouchUpInside);
  EXPECT_EQ(taps, 1);
}

}  // namespace
