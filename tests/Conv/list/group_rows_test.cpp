// The group row of the group lists and its logo: the name with the member
// count, the live member grid by member count (shared with the chats tab's
// row), the stored merged logo, and a reused row that keeps nothing of the
// group it showed before.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Conv/list/new_group_cell.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/records/conversation.h"
#include "support/screen_fixture.h"
#include "util/im_services.h"

using namespace platform::ui;

namespace {

class User : public util::ImServices {
 public:
  std::string userId() const override { return "10025"; }
};

class GroupRows : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    util::setImServices(std::make_shared<User>());
  }
  void TearDown() override {
    util::setImServices(nullptr);
    ScreenFixture::TearDown();
  }

  static std::shared_ptr<Emp> member(const std::string& name) {
    auto e = std::make_shared<Emp>();
    e->setEmp_name(name);
    e->setLogoImage(Image::filled(Color{0, 0, 1, 1}, Size{20, 20}));
    return e;
  }
  static std::shared_ptr<Conversation> group(const std::string& id, int members) {
    auto c = std::make_shared<Conversation>();
    c->conv_id = id;
    c->conv_type = 1;
    c->conv_title = std::string("研发讨论组");
    c->totalEmpCount = 7;
    auto list = std::make_shared<std::vector<std::shared_ptr<Emp>>>();
    for (int i = 0; i < members; ++i) list->push_back(member("m" + std::to_string(i + 1)));
    c->groupLogoEmpArray = list;
    return c;
  }
  static ImageView* grid(ImageView& logo) {
    return dynamic_cast<ImageView*>(logo.viewWithTag(QueryResultCell::kGroupLogoGridTag));
  }
  // The visible avatar cells of the grid as "tag:name", in tag order.
  static std::vector<std::string> shownCells(ImageView& logo) {
    std::vector<std::string> out;
    ImageView* g = grid(logo);
    if (!g || g->hidden) return out;
    for (int tag : {11, 12, 21, 22}) {
      auto* cell = dynamic_cast<ImageView*>(g->viewWithTag(tag));
      if (cell && !cell->hidden) out.push_back(std::to_string(tag) + ":" + cell->accessibilityLabel);
    }
    return out;
  }
};

TEST_F(GroupRows, TheGridArrangesTheMembersByTheirCount) {
  struct Case {
    int members;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {0, {}},
      {1, {"11:m1"}},
      {2, {"11:m1", "12:m2"}},
      {3, {"11:m1", "21:m2", "22:m3"}},
      {4, {"11:m1", "12:m2", "21:m3", "22:m4"}},
      {5, {}},
  };
  NewGroupCell cell("Cell");
  for (const Case& c : cases) {
    auto conv = group("g1", c.members);
    cell.configCell(*conv);
    ASSERT_TRUE(grid(cell.logoView()));
    EXPECT_FALSE(grid(cell.logoView())->hidden) << c.members;
    EXPECT_EQ(shownCells(cell.logoView()), c.cells) << c.members;
  }
  // One member stands in the middle; of three, the one above stands
  // between the two below.
  cell.configCell(*group("g1", 1));
  View* one = grid(cell.logoView())->viewWithTag(11);
  EXPECT_DOUBLE_EQ(one->center().x, grid(cell.logoView())->bounds().width() / 2);
  EXPECT_DOUBLE_EQ(one->center().y, grid(cell.logoView())->bounds().height() / 2);
  cell.configCell(*group("g1", 3));
  View* g = grid(cell.logoView());
  EXPECT_LT(g->viewWithTag(21)->frame().maxX(), g->viewWithTag(11)->frame().maxX());
  EXPECT_GT(g->viewWithTag(22)->frame().minX(), g->viewWithTag(11)->frame().minX());
  EXPECT_LT(g->viewWithTag(11)->frame().maxY(), g->viewWithTag(21)->frame().maxY());
}

TEST_F(GroupRows, AGroupShowsItsMemberCountAndAReusedRowForgetsTheGroup) {
  for (bool transfer : {false, true}) {
    auto cell = transfer ? NewGroupCell::initForTransferWithStyleReuseIdentifier("groupCellID")
                         : std::make_shared<NewGroupCell>("Cell");
    // The forward picker's logo stands further left; the name follows it.
    EXPECT_EQ(cell->logoView().frame().minX(), transfer ? 5 : 30);
    EXPECT_EQ(cell->nameLabel().frame().minX(), cell->logoView().frame().maxX() + 10);

    cell->configCell(*group("g1", 4));
    EXPECT_EQ(cell->nameLabel().text, "研发讨论组(7)");
    EXPECT_GT(cell->nameLabel().frame().width(), 0);

    // A single chat: its title alone, no grid, its own picture.
    auto person = std::make_shared<Conversation>();
    person->conv_id = std::string("1002");
    person->conv_type = 0;
    person->conv_title = std::string("张丽");
    person->displayMergeLogo = true;  // never a grid or merged logo for a person
    cell->configCell(*person);
    EXPECT_EQ(cell->nameLabel().text, "张丽");
    EXPECT_TRUE(grid(cell->logoView())->hidden);
    ASSERT_TRUE(cell->logoView().image);

    // Back to a group of one: only its one avatar, not the four before.
    cell->configCell(*group("g2", 1));
    EXPECT_EQ(shownCells(cell->logoView()), std::vector<std::string>{"11:m1"});
    EXPECT_FALSE(cell->logoView().image) << "the grid replaces the row's own picture";
  }
}

TEST_F(GroupRows, AStoredMergedLogoShowsWithoutTheGrid) {
  auto conv = group("g-merged", 3);
  Conversation::mergedImageOfConv(*conv);
  NewGroupCell cell("Cell");
  cell.configCell(*group("g-other", 4));  // a grid left from a row shown before
  conv->displayMergeLogo = true;
  cell.configCell(*conv);
  EXPECT_TRUE(grid(cell.logoView())->hidden);
  ASSERT_TRUE(cell.logoView().image);
  EXPECT_FALSE(cell.logoView().image->isPlaceholder);
  EXPECT_NE(cell.logoView().image->name.find("g-merged"), std::string::npos) << cell.logoView().image->name;

  // No file for the group: its group picture, never the last row's image.
  auto missing = group("g-missing", 0);
  missing->displayMergeLogo = true;
  cell.configCell(*missing);
  ASSERT_TRUE(cell.logoView().image);
  EXPECT_EQ(cell.logoView().image->name, "Group_ios");
}

TEST_F(GroupRows, TheChatsTabRowShowsTheSameGridUnderItsBadge) {
  QueryResultCell row("conv");
  auto conv = group("g1", 2);
  conv->unread = 3;
  row.configLogo(*conv);
  EXPECT_EQ(shownCells(row.logoView()), (std::vector<std::string>{"11:m1", "12:m2"}));
  // The badge is drawn over the grid.
  const auto& views = row.logoView().subviews();
  ASSERT_FALSE(views.empty());
  EXPECT_EQ(views.front()->tag, QueryResultCell::kGroupLogoGridTag);
}

}  // namespace
