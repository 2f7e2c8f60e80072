// The reader module's paths: page folders by picture name, customisation
// picture paths, the working folders and the UUID text.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "Utils/catalog.h"
#include "platform/ui/screen.h"
#include "platform/bundle.h"
#include "platform/paths.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// Each row pairs a picture name with the folder expected for it. The prefix alone does not settle
// the answer: 02Grid_bg and 02Slide_1 go to subfolders of 02BookStore, while 02Cover01 stays in
// 02BookStore itself. A name without a page folder, such as 11Logo or 99x, gives an empty text.
TEST(Catalog, PageFoldersByPictureName) {
  struct Case {
    const char* name;
    const char* folder;
  } cases[] = {{"02Grid_bg", "02BookStore/GridView"}, {"02Slide_1", "02BookStore/SlideView"},
               {"02Cover01", "02BookStore"},          {"04Preview_bg", "04PreviewPage"},
               {"14Share", "14WeiBo"},                {"11Logo", ""},
               {"99x", ""}};
  for (const Case& c : cases) EXPECT_EQ(Catalog::fileInDir(c.name), c.folder) << c.name;
}

// The resource and home folders are settings of the whole process, so the test points both at
// temporary folders and puts the old ones back at its end.
TEST(Catalog, PathsUnderTheResourcesAndTheLibrary) {
  testsupport::TempDir resources;
  testsupport::TempDir home;
  const fs::path before = platform::Bundle::main().resourcePath();
  const fs::path homeBefore = platform::Paths::homeFolder();
  platform::Bundle::main().setResourcePath(resources.path());
  platform::Paths::setHomeFolder(home.path());

  const fs::path preview = resources.path() / "CustomizeUI.bundle" / "04PreviewPage";
  fs::create_directories(preview);
  // The answer depends on what is on disk. With the folder still empty the path ends in .png; once
  // a .jpg of that name exists, the same call returns the .jpg.
  EXPECT_EQ(Catalog::buildCustomizeUIPath(std::string("04Preview_bg")), (preview / "04Preview_bg.png").string());
  testsupport::writeFile(preview / "04Preview_bg.jpg", "x");
  EXPECT_EQ(Catalog::buildCustomizeUIPath(std::string("04Preview_bg")), (preview / "04Preview_bg.jpg").string());
  EXPECT_EQ(Catalog::buildCustomizeUIPath(std::string("")), std::nullopt);
  // The two parts are joined to the bundle path without any separator, so the result ends in
  // "CustomizeUI.bundleab.png". A caller that wants a folder must bring its own slashes.
  EXPECT_EQ(Catalog::buildPathFileName("a", "b.png"), (resources.path() / "CustomizeUI.bundle").string() + "ab.png");
  // The temporary resources hold just the one preview picture, so both lookups report an absent
  // value.
  EXPECT_EQ(Catalog::getConfigureInfo(), std::nullopt);
  EXPECT_EQ(Resources::getInstance().bundle(), std::nullopt);

  const auto covers = Catalog::getPublishingCoverCataLog();
  ASSERT_TRUE(covers);
  EXPECT_TRUE(fs::is_directory(*covers));
  EXPECT_EQ(Catalog::getDataDirectory(), (platform::Paths::libraryFolder() / "Caches" / "IssueData").string());
  // Neither a nor a/b exists yet, so success here covers more than one missing level.
  EXPECT_TRUE(Catalog::createCoreFilePath((home.path() / "a" / "b").string()));
  // A plain file now stands where a parent folder would be needed, so the path cannot be made and
  // the call must return false.
  testsupport::writeFile(home.path() / "file", "x");
  EXPECT_FALSE(Catalog::createCoreFilePath((home.path() / "file" / "sub").string()));
  platform::Bundle::main().setResourcePath(before);
  platform::Paths::setHomeFolder(homeBefore);
}

TEST(Catalog, InterfaceOptionsByScreenAndTheInformationDictionary) {
  testsupport::TempDir resources;
  const fs::path before = platform::Bundle::main().resourcePath();
  const platform::ui::Size sizeBefore = platform::ui::Screen::size();
  const std::string modelBefore = platform::ui::Device::current().model;
  platform::Bundle::main().setResourcePath(resources.path());
  // The two files differ in the value of "list", which tells the loop below which of them was
  // read.
  testsupport::writeFile(resources.path() / "ReaderUIOptions.json", R"({"list":"plain"})");
  testsupport::writeFile(resources.path() / "ReaderUIOptionsForiPhone5.json", R"({"list":"tall"})");
  // The tall file needs both conditions: an iPhone and a height of 568. The iPad row at 568 shows
  // that the height alone is not enough.
  struct Case {
    const char* model;
    double height;
    const char* list;
  } cases[] = {{"iPhone", 568, "tall"}, {"iPhone", 480, "plain"}, {"iPad", 568, "plain"}, {"iPad", 1024, "plain"}};
  // Model and screen change between calls, so an answer remembered from an earlier row would fail
  // a later one.
  for (const Case& c : cases) {
    platform::ui::Device::current().model = c.model;
    platform::ui::Screen::setSize({320, c.height});
    const auto options = Catalog::getCustomizeUIInfo();
    ASSERT_TRUE(options) << c.model << " " << c.height;
    EXPECT_EQ((*options)["list"], c.list) << c.model << " " << c.height;
  }
  // Without Info.json the result is an empty object, not an error. The file written next must be
  // seen by the following call, so the first answer may not be kept.
  EXPECT_EQ(Catalog::getAppPlistInfo(), nlohmann::json::object());
  testsupport::writeFile(resources.path() / "Info.json", R"({"CFBundleIdentifier":"com.tormi.office"})");
  EXPECT_EQ(Catalog::getAppPlistInfo()["CFBundleIdentifier"], "com.tormi.office");
  platform::ui::Device::current().model = modelBefore;
  platform::ui::Screen::setSize(sizeBefore);
  platform::Bundle::main().setResourcePath(before);
}

TEST(Catalog, UuidTextsAreNewEachTime) {
  const std::string a = Catalog::stringWithUUID();
  // This is the shape of a version 4 UUID in capitals: the third group starts with 4 and the
  // fourth with 8, 9, A or B.
  EXPECT_TRUE(std::regex_match(a, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))) << a;
  EXPECT_NE(a, Catalog::stringWithUUID());
}

}  // namespace
