/*
 * Checks that a language choice is stored in the user defaults and steers where texts and
 * storyboards are loaded from. Each test builds language folders in a temporary place, points the
 * main bundle at them, saves a choice and then looks things up through the one shared tools
 * object. That object, the bundle path and the storyboard registry outlive a test, so a test
 * clears the choice before it starts and puts the bundle path back at its end.
 */
#include "Utils/language_tools.h"

#include <gtest/gtest.h>

#include "platform/bundle.h"
#include "platform/paths.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/view_controller.h"
#include "platform/user_defaults.h"
#include "support/test_support.h"

namespace {

TEST(YCLanguageTools, StoredChoiceAndLookups) {
  testsupport::TempDir home, resources;
  platform::Paths::setHomeFolder(home.path());
  testsupport::writeFile(resources / "zh-Hans.lproj/Localizable.strings", "\"hello\" = \"你好\";\n");
  testsupport::writeFile(resources / "en.lproj/Localizable.strings", "\"hello\" = \"Hello\";\n");
  const auto previous = platform::Bundle::main().resourcePath();
  platform::Bundle::main().setResourcePath(resources.path());

  YCLanguageTools& tools = YCLanguageTools::shareInstance();
  // Drops a choice an earlier test may have left in the shared object, before the user's language
  // is set up.
  tools.setCurrentLanguage(std::nullopt);
  tools.initUserLanguage();
  EXPECT_EQ(tools.defineUserLanguage(), std::nullopt);
  EXPECT_EQ(tools.locatizedStringForkey("hello"), "你好");
  // A missing key comes back as itself, whereas a chosen language without a folder, tried below,
  // gives no text at all.
  EXPECT_EQ(tools.locatizedStringForkey("missing"), "missing");

  tools.saveDefineUserLanguage(std::nullopt);
  EXPECT_EQ(tools.defineUserLanguage(), std::nullopt);
  tools.saveDefineUserLanguage(std::string("en"));
  EXPECT_EQ(tools.locatizedStringForkey("hello"), "Hello");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("userLanguage"), "en");

  tools.saveDefineUserLanguage(std::string("fr"));  // no such folder
  EXPECT_EQ(tools.locatizedStringForkey("hello"), std::nullopt);
  EXPECT_EQ(tools.defineUserLanguage(), "fr");
  platform::Bundle::main().setResourcePath(previous);
}

TEST(YCLanguageTools, StoryboardsComeFromTheChosenLanguageFolder) {
  testsupport::TempDir home, resources;
  platform::Paths::setHomeFolder(home.path());
  testsupport::writeFile(resources / "en.lproj/Localizable.strings", "\"hello\" = \"Hello\";\n");
  const auto previous = platform::Bundle::main().resourcePath();
  platform::Bundle::main().setResourcePath(resources.path());
  std::string madeFrom;
  platform::ui::Storyboard::registerStoryboard(
      "Setting", [&madeFrom](const std::string& identifier, const std::filesystem::path& bundle) {
        // Records the folder the storyboard was loaded from, so the test can tell the chosen
        // language was used.
        madeFrom = bundle.filename().string() + "/" + identifier;
        auto screen = std::make_shared<platform::ui::ViewController>();
        screen->setTitle(identifier);
        return screen;
      });

  YCLanguageTools& tools = YCLanguageTools::shareInstance();
  tools.setCurrentLanguage(std::nullopt);
  tools.saveDefineUserLanguage(std::string("en"));
  auto storyboard = tools.locatizedStoryboardWithName("Setting");
  ASSERT_NE(storyboard, nullptr);
  EXPECT_NE(storyboard->instantiateViewControllerWithIdentifier("language"), nullptr);
  EXPECT_EQ(madeFrom, "en.lproj/language");
  EXPECT_EQ(tools.locatizedStoryboardWithName("Missing"), nullptr);

  tools.saveDefineUserLanguage(std::string("fr"));  // no such folder: nothing can be loaded
  EXPECT_EQ(tools.locatizedStoryboardWithName("Setting"), nullptr);
  // The registered maker refers to a local string, so it must not stay registered after this test.
  platform::ui::Storyboard::unregisterStoryboard("Setting");
  tools.setCurrentLanguage(std::nullopt);
  platform::Bundle::main().setResourcePath(previous);
}

}  // namespace
