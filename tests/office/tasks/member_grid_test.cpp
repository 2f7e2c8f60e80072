// The member grid on its own: where the add tile goes for a count of
// people, its pages and content height, a deletion that slides the later
// tiles back, hidden badges that still let a tile be tapped, and a tile's
// picture from a shipped image or an address.
#include "office/tasks/bj_grid_view.h"

#include <gtest/gtest.h>

#include "platform/ui/animation.h"
#include "support/settling_clock.h"

namespace {

// Stands on both sides of the grid: as data source it gives the count, the tiles and the layout,
// and as delegate it records what the grid reports. The layout numbers fix the expected frames
// below: four columns and four rows of 80-point cells make a page of 320 by 320, the size make()
// gives the grid.
struct GridOwner : BJGridViewDataSource, BJGridViewDelegate {
  std::vector<std::string> people;
  std::string icon = "http://portal/head.jpg";
  std::vector<int> deleted;
  std::vector<int> clicked;
  std::optional<int> numberOfItemsInTAGridView(BJGridView&) override { return static_cast<int>(people.size()); }
  std::shared_ptr<BJGridItem> gridViewViewAtIndex(BJGridView&, int i) override {
    auto item = std::make_shared<BJGridItem>();
    item->stringTitle = people[static_cast<size_t>(i)];
    item->m_iconImageName = icon;
    return item;
  }
  std::optional<platform::ui::Point> gridPoint(BJGridView&) override { return platform::ui::Point{5, 5}; }
  std::optional<int> gridItemWidth(BJGridView&) override { return 80; }
  std::optional<int> gridItemHeight(BJGridView&) override { return 80; }
  std::optional<int> columnsInTAGridView(BJGridView&) override { return 4; }
  std::optional<int> rowsInTAGridView(BJGridView&) override { return 4; }
  // The index counts in the list as it stood before the removal, so the name is erased at that
  // same place. The list has to shrink here, because a count asked for afterwards must match the
  // tiles that remain.
  void gridViewDidDeletedAtIndex(BJGridView&, int index) override {
    deleted.push_back(index);
    people.erase(people.begin() + index);
  }
  void gridViewDidClickedAtIndexItem(BJGridView&, int index, BJGridItem&) override { clicked.push_back(index); }
};

std::vector<std::string> peopleOf(size_t n) {
  std::vector<std::string> out;
  for (size_t i = 0; i < n; ++i) out.push_back("人" + std::to_string(i));
  return out;
}

class MemberGrid : public ::testing::Test {
 protected:
  // The grid is handed the address of the fixture's owner twice, so the owner must outlive it. The
  // people are filled in before the grid is built, since the tests read its tiles straight after
  // construction. A second call replaces the people of the one shared owner, so a test finishes
  // with one grid before it makes the next.
  std::shared_ptr<BJGridView> make(size_t people, int badges = BJGridView::kShowDeleteBadges, bool addTile = true) {
    owner.people = peopleOf(people);
    auto grid = std::make_shared<BJGridView>(platform::ui::Rect(0, 0, 320, 320), std::make_shared<platform::ui::View>(),
                                             70, 70, &owner, &owner, badges);
    if (!addTile) {
      grid->setIsShowAddButton(false);
      grid->reloadData();
    }
    return grid;
  }
  // 400 milliseconds of test time pass the 0.35 seconds of the slide, and the run loop then serves
  // whatever became due.
  void settle() {
    clock_.clock().advance(std::chrono::milliseconds(400));
    platform::RunLoop::main().runUntilIdle();
  }
  testsupport::SettlingClock clock_{1773108000000};
  GridOwner owner;
};

TEST_F(MemberGrid, TheAddTileFollowsTheLastTileAndOpensTheNextPage) {
  struct Case {
    size_t people;
    platform::ui::Rect addTile;
    double contentWidth;
    double offsetX;
    double contentHeight;
  };
  // The add tile takes the cell after the last person. With 15 people it is cell 15, row 3 and
  // column 3, so (240, 240); with 16 it starts page 2 at x = 320. The height counts rows over both
  // pages: 16 / 4 + 1 = 5 rows, or 400 points.
  const std::vector<Case> cases = {
      {0, {0, 0, 80, 80}, 320, 0, 80},
      {3, {240, 0, 80, 80}, 320, 0, 80},
      {4, {0, 80, 80, 80}, 320, 0, 160},
      {15, {240, 240, 80, 80}, 320, 0, 320},
      {16, {320, 0, 80, 80}, 640, 320, 400},  // the first cell of page 2, shown after the reload
      {20, {320, 80, 80, 80}, 640, 320, 480},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.people);
    auto grid = make(c.people);
    EXPECT_EQ(grid->gridItems.size(), c.people);
    EXPECT_EQ(grid->addTile()->frame(), c.addTile);
    EXPECT_FALSE(grid->addTile()->hidden);
    EXPECT_DOUBLE_EQ(grid->scrollview->contentSize().width, c.contentWidth);
    EXPECT_DOUBLE_EQ(grid->scrollview->contentOffset().x, c.offsetX);
    EXPECT_EQ(grid->scrollview->scrollEnabled, c.contentWidth > 320);
    EXPECT_DOUBLE_EQ(grid->contentHeight(), c.contentHeight);
  }
  // Without the add tile, 20 people still count their rows across pages.
  auto hidden = make(20, BJGridView::kShowDeleteBadges, false);
  EXPECT_TRUE(hidden->addTile()->hidden);
  // 20 people fill 20 / 4 = 5 rows of 80; with the add tile shown the same people need a sixth
  // row, 480.
  EXPECT_DOUBLE_EQ(hidden->contentHeight(), 400);
  // The seventeenth person starts the second page.
  EXPECT_EQ(hidden->gridItems[16]->frame(), platform::ui::Rect(320, 0, 80, 80));
}

TEST_F(MemberGrid, DeletingSlidesTheLaterTilesBackOnePlace) {
  auto grid = make(5);
  // This copy keeps the removed tile alive, so that its lost superview can still be checked after
  // the deletion.
  const auto before = grid->gridItems;
  std::vector<platform::ui::Rect> places;
  for (const auto& t : before) places.push_back(t->frame());
  grid->deleteBadges()[0]->simulateTap();
  EXPECT_EQ(owner.deleted, std::vector<int>{0});
  ASSERT_EQ(grid->gridItems.size(), 4u);
  EXPECT_EQ(before[0]->superview(), nullptr);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(grid->gridItems[i], before[i + 1]);
    EXPECT_EQ(grid->gridItems[i]->frame(), places[i]) << i;
  }
  // Four people are left, so the add tile moves to cell 4, the first of the second row. The frames
  // already hold their final values here, while the slide is still pending.
  EXPECT_EQ(grid->addTile()->frame(), platform::ui::Rect(0, 80, 80, 80));
  EXPECT_DOUBLE_EQ(grid->contentHeight(), 160);
  EXPECT_GT(platform::ui::pendingAnimationCount(), 0) << "over 0.35 seconds";
  settle();
  EXPECT_EQ(grid->names(), (std::vector<std::string>{"人1", "人2", "人3", "人4"}));
  // The only one left: the add tile takes the first cell.
  auto single = make(1);
  single->deleteBadges()[0]->simulateTap();
  EXPECT_TRUE(single->gridItems.empty());
  EXPECT_EQ(single->addTile()->frame(), platform::ui::Rect(0, 0, 80, 80));
  settle();
}

TEST_F(MemberGrid, HiddenBadgesStillLetATileBeTappedAndPicturesComeByName) {
  auto grid = make(3, BJGridView::kHideDeleteBadges);
  for (auto* badge : grid->deleteBadges()) EXPECT_TRUE(badge->hidden);
  auto* item = dynamic_cast<BJGridItem*>(grid->gridItems[2]->viewWithTag(1001));
  ASSERT_NE(item, nullptr);
  item->simulateTap();
  EXPECT_EQ(owner.clicked, std::vector<int>{2});
  // An address shows the placeholder; a shipped picture's name shows it;
  // an unknown name shows no picture.
  auto avatarOf = [](BJGridView& g) {
    // The picture is found by its position, third among the tile's subviews, so a change in the
    // order they are added breaks this lookup.
    return dynamic_cast<platform::ui::ImageView*>(g.gridItems[0]->subviews()[2].get());
  };
  ASSERT_NE(avatarOf(*grid), nullptr);
  EXPECT_EQ(avatarOf(*grid)->image->name, "member_placeholderImage");
  // The icon is read when a tile is made, so it has to be set before the grid is built.
  owner.icon = "member_placeholderImage";
  auto named = make(1);
  EXPECT_TRUE(avatarOf(*named)->image != nullptr);
  owner.icon = "no-such-picture";
  auto unknown = make(1);
  EXPECT_EQ(avatarOf(*unknown)->image, nullptr);
}

}  // namespace
