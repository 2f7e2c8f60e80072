// The shell's texts come from the strings tables: every key in both
// languages, and the language switch changes what the pages say.
#include <map>
#include <regex>

#include "Utils/language_tools.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/strings_file.h"
#include "platform/user_defaults.h"
#include "shell/placeholder_page.h"
#include "shell/home_view_controller.h"
#include "shell/shell_texts.h"
#include "shell_test_support.h"

namespace {

// An unreadable file and one that fails to parse both come back as an empty map, so a caller has
// to check for emptiness itself.
std::map<std::string, std::string> table(const std::string& language) {
  const auto text = platform::readWholeFile(std::string(ORVIX_RESOURCES_DIR) + "/" + language + ".lproj/Localizable.strings");
  if (!text) return {};
  return platform::parseStringsFile(*text).value_or(std::map<std::string, std::string>{});
}

class ShellTexts : public shelltest::ShellFixture {
 protected:
  // The chosen bundle sits in a shared instance that resetSingletons() doesn't release; left set,
  // it would carry its language into later tests.
  void TearDown() override {
    YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
    ShellFixture::TearDown();
  }
};

TEST_F(ShellTexts, BothTablesHoldTheSameKeysAndEveryKeyTheShellAsksFor) {
  const auto zh = table("zh-Hans");
  const auto en = table("en");
  // Two empty tables would agree with each other and pass both loops below.
  ASSERT_FALSE(zh.empty());
  for (const auto& [key, text] : zh) EXPECT_TRUE(en.count(key)) << key;
  for (const auto& [key, text] : en) EXPECT_TRUE(zh.count(key)) << key;
  // Every key the shell's sources name is in the tables.
  static const std::regex kUse(R"(localized(?:Text|Format)\("([^"]+)\")");
  // Only the sources named here are searched, so a new file that asks for texts has to be added by
  // hand.
  for (const char* file : {"app_delegate", "gesture_lock_view_controller", "im_entry", "login_providers",
                           "login_view_controller", "oa_global_manager_jumps", "placeholder_page", "portal_logout",
                           "qz_list_view_controller", "qz_view_controller", "upgrade_manager"}) {
    const std::string source =
        platform::readWholeFile(std::string(ORVIX_SOURCE_DIR) + "/src/shell/" + file + ".cpp").value_or("");
    // A missing or renamed source reads as "", which has no matches and would otherwise pass
    // unnoticed.
    ASSERT_FALSE(source.empty()) << file;
    // Group 1 is the key: localizedText("abc") yields abc. A key held in a variable, or a literal
    // on the line after the parenthesis, is not matched.
    for (std::sregex_iterator it(source.begin(), source.end(), kUse), end; it != end; ++it) {
      EXPECT_TRUE(zh.count((*it)[1])) << file << ": " << (*it)[1];
    }
  }
}

TEST_F(ShellTexts, TheHomePageIsTitledInTheChosenLanguage) {
  struct Case {
    const char* language;
    const char* title;
    const char* notConnected;
  } cases[] = {{"zh-Hans", "首页", "未连接"}, {"en", "Home", "Not connected"}};
  for (const Case& c : cases) {
    // The switch comes before the page is made, and each pass makes a new page, so no text from
    // the previous language is carried over.
    YCLanguageTools::shareInstance().setLanguageBundle(std::string(ORVIX_RESOURCES_DIR) + "/" + c.language +
                                                       ".lproj");
    auto home = std::make_shared<HomeViewController>("vivuruza://HomeViewController", shell::Query{});
    home->view();
    EXPECT_EQ(home->title(), c.title) << c.language;
    EXPECT_EQ(shell::ImEntry::current().getTips(), c.notConnected);
    // The "3" lands at a different place in each language's sentence. The language is wrapped in
    // std::string because == on two char pointers would compare addresses.
    EXPECT_EQ(shell::localizedFormat("portal_gesture_tries_left", "3"),
              std::string(c.language) == "en" ? "Wrong pattern. 3 tries left" : "密码错误，还可以输入3次");
  }
}

}  // namespace
