#include "Utils/language_tools.h"

#include <gtest/gtest.h>

#include "platform/bundle.h"
#include "platform/paths.h"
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
  tools.setCurrentLanguage(std::nullopt);
  tools.initUserLanguage();
  EXPECT_EQ(tools.defineUserLanguage(), std::nullopt);
  EXPECT_EQ(tools.locatizedStringForkey("hello"), "你好");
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

}  // namespace
