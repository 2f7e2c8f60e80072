// Application facts from the bundle's Info.json.
#include <gtest/gtest.h>

#include "platform/app_info.h"
#include "platform/bundle.h"
#include "support/test_support.h"

namespace {

class AppInfoTest : public ::testing::Test {
 protected:
  // The bundle path and the loaded facts are shared by the whole process, so they are put back
  // after each test. The path goes first because reload() reads from it.
  void TearDown() override {
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    platform::AppInfo::reload();
  }
};

TEST_F(AppInfoTest, ShippedFactsAndDefaults) {
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  platform::AppInfo::reload();
  EXPECT_EQ(platform::AppInfo::current().displayName, "Quendal");
  EXPECT_FALSE(platform::AppInfo::current().shortVersion.empty());

  testsupport::TempDir dir;
  testsupport::writeFile(dir / "Info.json", R"({"CFBundleShortVersionString": "7.1.2", "x": 1})");
  platform::Bundle::main().setResourcePath(dir.path());
  platform::AppInfo::reload();
  EXPECT_EQ(platform::AppInfo::current().shortVersion, "7.1.2");
  EXPECT_EQ(platform::AppInfo::current().displayName, "Quendal");  // default

  // After a file that cannot be parsed, the version must be the default, not the 7.1.2 left from
  // the load before.
  testsupport::writeFile(dir / "Info.json", "{ broken");
  platform::AppInfo::reload();
  EXPECT_EQ(platform::AppInfo::current().shortVersion, "1.0.0");
}

}  // namespace
