/*
 * Builds merged group logos from small solid-colour pictures and checks the outcome through the
 * written image file and the log. Each test runs in a temporary home folder with a fixed user id,
 * both set before the merge is called. Results are read back from disk, since the merge call's own
 * outcome is not examined. One test samples pixels of the finished tile, the other checks that a
 * conversation without an id leaves only a log entry.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/bundle.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "store/records/conversation.h"
#include "support/test_support.h"
#include "util/StringUtil.h"
#include "util/file_log.h"
#include "util/im_services.h"

using platform::ui::Color;
using platform::ui::Image;

namespace {
class User : public util::ImServices {
 public:
  std::string userId() const override { return "10025"; }
};

class ConversationLogoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    util::setImServices(std::make_shared<User>());
    log_ = (home_ / "Orvix.log").string();
    set_log_file_path(log_.c_str());
  }
  // The log path and the services are process-wide, so they are reset here, before home_ is
  // destroyed along with the fixture.
  void TearDown() override {
    set_log_file_path("");
    util::setImServices(nullptr);
  }
  // A null picture stands for a member who has no logo.
  static std::shared_ptr<Emp> member(platform::ui::ImagePtr picture) {
    auto e = std::make_shared<Emp>();
    e->setLogoImage(std::move(picture));
    return e;
  }
  // Components of a JPEG pixel, which is near but not exactly the colour.
  static bool near(Color got, Color want) {
    // The tolerance applies to each component on a scale of 0 to 1; alpha is not compared.
    return std::abs(got.red - want.red) < 0.1 && std::abs(got.green - want.green) < 0.1 &&
           std::abs(got.blue - want.blue) < 0.1;
  }
  testsupport::TempDir home_;
  std::string log_;
};

TEST_F(ConversationLogoTest, ThreeMembersTileOverTheBackgroundIntoTheGroupsFile) {
  Conversation group;
  group.conv_id = "g1";
  group.conv_title = "Team";
  auto red = Image::filled(Color{1, 0, 0, 1}, platform::ui::Size{20, 20});
  auto blue = Image::filled(Color{0, 0, 1, 1}, platform::ui::Size{20, 20});
  group.groupLogoEmpArray = std::make_shared<std::vector<std::shared_ptr<Emp>>>(
      std::vector<std::shared_ptr<Emp>>{member(red), member(nullptr), member(blue)});
  Conversation::mergedImageOfConv(group);

  std::string path = StringUtil::getMergedGroupLogoPathWithName(StringUtil::getDetailMergedGroupLogoName("g1"));
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  auto logo = Image::decode(testsupport::readFile(path));
  ASSERT_NE(logo, nullptr);
  auto background = Image::imageNamed("big_group_logo_bg");
  ASSERT_NE(background, nullptr);
  ASSERT_EQ(logo->pixelWidth(), background->pixelWidth());
  int w = logo->pixelWidth(), h = logo->pixelHeight();
  // Three members are laid out one above two. On a 100 by 100 logo the samples fall at (50, 25),
  // (25, 75) and (75, 75). The member without a picture keeps the lower left place, so blue must
  // not move into it.
  EXPECT_TRUE(near(logo->pixelAt(w / 2, h / 4), Color{1, 0, 0, 1}));                 // centred on the upper row
  EXPECT_TRUE(near(logo->pixelAt(w / 4, h * 3 / 4), background->pixelAt(0, 0)));    // no picture: background
  EXPECT_TRUE(near(logo->pixelAt(w * 3 / 4, h * 3 / 4), Color{0, 0, 1, 1}));
  EXPECT_NE(testsupport::readFile(log_).find("已生成 Team 群组的头像"), std::string::npos);
}

TEST_F(ConversationLogoTest, AnEmptyIdLogsTheFailureAndWritesNoFile) {
  Conversation group;
  group.groupLogoEmpArray = std::make_shared<std::vector<std::shared_ptr<Emp>>>();
  Conversation::mergedImageOfConv(group);
  EXPECT_NE(testsupport::readFile(log_).find("生成群组头像失败,群组id为空"), std::string::npos);
  // This form of is_empty throws if the folder does not exist, so the check also needs the folder
  // to be there.
  std::filesystem::path folder = StringUtil::newLogoPath();
  EXPECT_TRUE(std::filesystem::is_empty(folder)) << folder;
}

}  // namespace
