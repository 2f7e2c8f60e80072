// IM language, localised texts, resources and application facts.
#include <filesystem>

#include "platform/app_info.h"
#include "platform/user_defaults.h"
#include "util/LanUtil.h"
#include "util/StringUtil.h"
#include "util_fixture.h"

namespace fs = std::filesystem;

namespace utiltest {

class ResourcesTest : public UtilTest {};

TEST_F(ResourcesTest, FirstStartStoresChinese) {
  // Without a stored value the next call takes the first-start path; otherwise it would read back
  // whatever language was saved.
  platform::UserDefaults::standard().removeObjectForKey("userLanguage");
  LanUtil::initUserLanguage();
  EXPECT_EQ(LanUtil::userLanguage(), "zh-Hans");
  EXPECT_TRUE(LanUtil::isChinese());
  EXPECT_EQ(fs::path(LanUtil::bundle()).filename(), "zh-Hans.lproj");
  EXPECT_EQ(StringUtil::getLocalizableString("time_yesterday"), "昨天");
  // A key without a text comes back as itself, so a missing translation shows up on screen as its
  // key.
  EXPECT_EQ(StringUtil::getLocalizableString("no_such_key"), "no_such_key");
  EXPECT_EQ(StringUtil::getAppName(), "Quendal");
}

TEST_F(ResourcesTest, LanguageSwitchTakesEffectAtOnce) {
  // One call changes the bundle in use and also writes the choice to the user defaults, as the
  // checks below show.
  LanUtil::setUserlanguage("en");
  EXPECT_FALSE(LanUtil::isChinese());
  EXPECT_EQ(fs::path(LanUtil::bundle()).filename(), "en.lproj");
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey("userLanguage"), "en");
  EXPECT_EQ(StringUtil::getLocalizableString("time_yesterday"), "Yesterday");
  EXPECT_EQ(StringUtil::getAppName(), "Quendal");

  // A stored "en" is read back at the next start.
  LanUtil::initUserLanguage();
  EXPECT_EQ(StringUtil::getLocalizableString("time_yesterday"), "Yesterday");

  LanUtil::setUserlanguage("zh-Hans");
  EXPECT_TRUE(LanUtil::isChinese());
  EXPECT_EQ(StringUtil::getLocalizableString("time_yesterday"), "昨天");
}

// Language names are matched exactly, so "zh-hans" fails through its small h alone. With no bundle
// even a known key gives an empty text, unlike an unknown key in a known language, which returns
// the key.
TEST_F(ResourcesTest, UnknownLanguageHasNoTexts) {
  for (const char* language : {"zh-hans", "zh", "fr"}) {
    LanUtil::setUserlanguage(language);
    EXPECT_FALSE(LanUtil::isChinese()) << language;
    EXPECT_EQ(LanUtil::bundle(), "") << language;
    EXPECT_EQ(StringUtil::getLocalizableString("time_yesterday"), "") << language;
  }
}

TEST_F(ResourcesTest, LocalizableTablesHaveTheSameSortedKeys) {
  // Takes the text between the first two quotes of each line that starts with one. For "back" =
  // "x" the second quote is at index 5, so substr(1, 4) yields back.
  auto keys = [](const std::string& language) {
    std::vector<std::string> out;
    std::istringstream in(testsupport::readFile(fs::path(ORVIX_RESOURCES_DIR) /
                                                (language + ".lproj") / "Localizable.strings"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.starts_with("\"")) out.push_back(line.substr(1, line.find('"', 1) - 1));
    }
    return out;
  };
  const auto zh = keys("zh-Hans");
  // Vector equality compares order as well as content, so the sort check on the Chinese keys holds
  // for the English ones too.
  EXPECT_EQ(zh, keys("en"));
  EXPECT_TRUE(std::is_sorted(zh.begin(), zh.end()));
  // Two unread files would give two empty lists, which pass both checks above; a known key rules
  // that out.
  EXPECT_NE(std::find(zh.begin(), zh.end(), "time_yesterday"), zh.end());
}

// The ending after the last dot decides, and case matters: a.b.pptx is a presentation, whereas
// report.DOC counts as unknown.
TEST_F(ResourcesTest, FileIconsAndImageNames) {
  struct Case {
    const char* file;
    const char* icon;
  } cases[] = {{"report.doc", "chat_files_word"},  {"report.DOC", "chat_files_unknow"},
               {"README", "chat_files_unknow"},    {"clip.flv", "chat_files_video"},
               {"a.b.pptx", "chat_files_ppt"},     {"x.JPG", "chat_files_unknow"},
               {"page.xhtml", "chat_files_html"},  {"song.wav", "chat_files_music"}};
  for (const auto& c : cases) {
    EXPECT_EQ(StringUtil::getFileDefaultImageName(c.file), c.icon);
    // The path of the shipped picture: every icon has one.
    const std::string path = StringUtil::getFileDefaultImage(c.file);
    // A picture that is not found would give an empty path, and is_regular_file is false for that.
    EXPECT_TRUE(std::filesystem::is_regular_file(path)) << c.file << " -> '" << path << "'";
  }
  // A resource name needs text on both sides of the dot: these lack the dot, the name and the type
  // in turn.
  for (const char* bad : {"noext", ".png", "icon."}) {
    EXPECT_EQ(StringUtil::getImageByResName(bad), "") << bad;
  }
  EXPECT_EQ(StringUtil::getImageByResName("Info.json"),
            (fs::path(ORVIX_RESOURCES_DIR) / "Info.json").string());
  EXPECT_EQ(StringUtil::getResPathAndType("missing", "png"), "");
}

TEST_F(ResourcesTest, ApplicationFacts) {
  EXPECT_EQ(StringUtil::getAppVersion(), "1.0.0");
  // Of the three network values tried, 1 gives the longer timeout, while 0 and -1 both give 30.
  services_->network = 0;
  EXPECT_EQ(StringUtil::getRequestTimeout(), 30);
  services_->network = 1;
  EXPECT_EQ(StringUtil::getRequestTimeout(), 60);
  EXPECT_TRUE(StringUtil::isNetworkOK());
  services_->network = -1;
  EXPECT_FALSE(StringUtil::isNetworkOK());
  EXPECT_EQ(StringUtil::getRequestTimeout(), 30);
}

// The name is the bundle's display name in Chinese and the fixed English
// name otherwise; a bundle whose display name differs tells the two apart.
TEST_F(ResourcesTest, AppNameFollowsTheLanguage) {
  testsupport::TempDir bundle;
  // A display name unlike the English one is needed here, since with the shipped resources both
  // languages answer "Quendal".
  testsupport::writeFile(bundle.path() / "Info.json", R"({"CFBundleDisplayName": "协同办公"})");
  platform::Bundle::main().setResourcePath(bundle.path());
  // reload() follows each change of the resource path so that AppInfo takes its facts from the
  // folder now in force.
  platform::AppInfo::reload();
  LanUtil::setUserlanguage("zh-Hans");
  // Both names are collected first and compared at the end, after the shared settings have been
  // put back.
  const std::string chinese = StringUtil::getAppName();
  LanUtil::setUserlanguage("en");
  const std::string english = StringUtil::getAppName();
  LanUtil::setUserlanguage("zh-Hans");
  // The shipped resources return before the checks and while the temporary folder is still there,
  // so a failed comparison does not leave the shared bundle pointing at it.
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  platform::AppInfo::reload();
  EXPECT_EQ(chinese, "协同办公");
  EXPECT_EQ(english, "Quendal");
}

}  // namespace utiltest
