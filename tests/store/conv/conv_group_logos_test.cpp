// Merged group logos: when the conversion draws one, what it is drawn
// from, and which groups an avatar change redraws.
#include <filesystem>

#include "conv_fixture.h"
#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/ui/image.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "support/test_support.h"
#include "util/StringUtil.h"
#include "util/background_tasks.h"
#include "util/image_codec.h"

using nlohmann::json;

namespace convtest {
namespace {

class GroupLogos : public ConvTest {
 protected:
  void SetUp() override {
    ConvTest::SetUp();
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    std::filesystem::create_directories(StringUtil::newLogoPath());
    addEmployees();
  }
  void TearDown() override {
    drawn();
    ConvTest::TearDown();
  }
  static std::string logoPath(const std::string& conv_id) {
    return StringUtil::getMergedGroupLogoPathWithName(StringUtil::getDetailMergedGroupLogoName(conv_id));
  }
  static void giveRedAvatar(const std::string& emp_id) {
    util::Image img;
    img.width = img.height = 16;
    for (int i = 0; i < 256; ++i) img.rgb.insert(img.rgb.end(), {230, 10, 10});
    ASSERT_TRUE(platform::writeFileAtomically(StringUtil::getLogoFilePathByAndLogo(emp_id, "0"),
                                          util::encodeJpeg(img, 1.0)));
  }
  static void drawn() {
    EXPECT_TRUE(util::BackgroundTasks::shared().waitUntilIdle(testsupport::kWaitLimit))
        << "the group logo drawings did not end";
  }
};

TEST_F(GroupLogos, TheLogoIsDrawnFromTheMembersHeadPictures) {
  addGroup("g1", "G", {1001, 2001, 2002});
  for (const char* id : {"1001", "2001", "2002"}) giveRedAvatar(id);
  db_->asynCreateMergedLogoWithConvIdAndConvTitle("g1", "G");
  drawn();
  auto logo = util::loadImageFile(logoPath("g1"));
  ASSERT_TRUE(logo);
  size_t red = 0;
  for (size_t i = 0; i + 2 < logo->rgb.size(); i += 3) {
    if (logo->rgb[i] > 180 && logo->rgb[i + 1] < 80 && logo->rgb[i + 2] < 80) ++red;
  }
  const size_t pixels = logo->rgb.size() / 3;
  EXPECT_GT(red, pixels / 4);  // three tiles of red faces
  EXPECT_LT(red, pixels);      // over the background
}

// The drawing works on members of its own: a head picture the list row's
// member gets meanwhile (on the main thread) neither races with it nor
// reaches it.
TEST_F(GroupLogos, TheDrawingKeepsTheHeadPicturesItStartedWith) {
  using platform::ui::Color;
  using platform::ui::Image;
  Conversation conv;
  conv.conv_id = std::string("shared");
  conv.conv_title = std::string("S");
  conv.conv_type = 1;
  conv.groupLogoEmpArray = std::make_shared<store::MemberList>();
  for (int id : {1001, 2001, 2002}) {
    auto emp = std::make_shared<Emp>();
    emp->setEmpId(id);
    emp->setLogoImage(Image::filled(Color::rgb255(230, 10, 10), {16, 16}));
    conv.groupLogoEmpArray->push_back(emp);
  }
  db_->startMergedLogoDrawing(conv);
  const auto blue = Image::filled(Color::rgb255(10, 10, 230), {16, 16});
  for (auto& emp : *conv.groupLogoEmpArray) emp->setLogoImage(blue);
  drawn();
  auto logo = util::loadImageFile(logoPath("shared"));
  ASSERT_TRUE(logo);
  size_t red = 0, bluish = 0;
  for (size_t i = 0; i + 2 < logo->rgb.size(); i += 3) {
    if (logo->rgb[i] > 180 && logo->rgb[i + 1] < 80 && logo->rgb[i + 2] < 80) ++red;
    if (logo->rgb[i] < 80 && logo->rgb[i + 1] < 80 && logo->rgb[i + 2] > 180) ++bluish;
  }
  EXPECT_GT(red, logo->rgb.size() / 3 / 4);
  EXPECT_EQ(bluish, 0u);
}

TEST_F(GroupLogos, ConversionShowsTheFileOrTheMembersAndDrawsOnlyAMissingLogo) {
  struct Case {
    const char* name;
    int conv_type;
    const char* display;  // "display_merge_logo", nullptr: absent
    bool fileBefore;
    bool showsFile;
    bool readsMembers;
    bool fileAfter;
  };
  const Case cases[] = {
      {"single", 0, "Y", false, false, false, false},
      {"y_with_file", 1, "Y", true, true, false, true},
      {"y_without_file", 1, "Y", false, false, true, true},
      {"n_with_file", 1, "N", true, false, true, true},
      {"absent_without_file", 1, nullptr, false, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addGroup(c.name, c.name, {1001, 2001});
    if (c.fileBefore) testsupport::writeFile(logoPath(c.name), "kept");
    Conversation conv;
    conv.conv_id = c.name;
    conv.conv_type = c.conv_type;
    json row = {{"conv_id", c.name}};
    if (c.display) row["display_merge_logo"] = c.display;
    db_->processAboutGroupMergedLogoWithConversationAndDicData(conv, row);
    drawn();
    EXPECT_EQ(conv.displayMergeLogo, c.showsFile);
    EXPECT_EQ(conv.groupLogoEmpArray != nullptr, c.readsMembers);
    EXPECT_EQ(std::filesystem::exists(logoPath(c.name)), c.fileAfter);
    if (c.fileBefore) {
      EXPECT_EQ(testsupport::readFile(logoPath(c.name)), "kept");
    }
  }
}

TEST_F(GroupLogos, AnAvatarChangeRedrawsOnlyTheGroupsTheEmployeeStillBelongsTo) {
  addGroup("member", "M", {1001, 2001});
  addGroup("left", "L", {1001, 2001, 2002});
  addGroup("other", "O", {1001, 2002});
  db_->deleteConvEmp(json::array({{{"conv_id", "left"}, {"emp_id", "2001"}}}));
  db_->processWhenLogoChangeWithEmpId("2001");
  drawn();
  EXPECT_TRUE(std::filesystem::exists(logoPath("member")));
  EXPECT_FALSE(std::filesystem::exists(logoPath("left")));
  EXPECT_FALSE(std::filesystem::exists(logoPath("other")));
  std::filesystem::remove(logoPath("member"));
  db_->processWhenLogoChangeWithEmpId("9999");  // in no group: nothing
  drawn();
  EXPECT_FALSE(std::filesystem::exists(logoPath("member")));
}

TEST_F(GroupLogos, AGroupReadBeforeItsMembersAreKnownIsDrawnOnceTheyAre) {
  addGroup("early", "E", {3001, 3002});  // members not yet in the directory
  auto convert = [&] {
    Conversation conv;
    conv.conv_id = std::string("early");
    conv.conv_type = 1;
    db_->processAboutGroupMergedLogoWithConversationAndDicData(conv, {{"conv_id", "early"}, {"display_merge_logo", "Y"}});
    drawn();
    return conv.displayMergeLogo;
  };
  EXPECT_FALSE(convert());
  EXPECT_FALSE(std::filesystem::exists(logoPath("early"))) << "no logo of the bare background";
  addEmp(3001, "early one", "e1");
  EXPECT_FALSE(convert());
  EXPECT_TRUE(std::filesystem::exists(logoPath("early")));
  EXPECT_TRUE(convert());
}

TEST_F(GroupLogos, AServerGivenGroupIdNamesAFileInsideTheLogoFolderOnly) {
  const std::string hostile = "../../escape";
  addGroup(hostile, "H", {1001, 2001});
  db_->asynCreateMergedLogoWithConvIdAndConvTitle(hostile, "H");
  drawn();
  const std::filesystem::path path = logoPath(hostile);
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::equivalent(path.parent_path(), StringUtil::newLogoPath()));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(StringUtil::newLogoPath()) / ".." / ".." /
                                       "escape.png"));
}

}  // namespace
}  // namespace convtest
