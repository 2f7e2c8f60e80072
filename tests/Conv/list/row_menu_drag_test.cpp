// The swipe menu of one conversation row with a delegate of its own: where a
// let-go leaves the row by the distance and the speed of the drag, how far
// the row may be dragged, the delegate's veto and a row that ignores taps
// while its menu is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Conv/list/menu_cell_delegate.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class RecordingMenuDelegate : public menuCellDelegate {
 public:
  void contextMenuDidHideInCell(TableViewCell&) override { heard.push_back("didHide"); }
  void contextMenuDidShowInCell(TableViewCell&) override { heard.push_back("didShow"); }
  void contextMenuWillHideInCell(TableViewCell&) override { heard.push_back("willHide"); }
  void contextMenuWillShowInCell(TableViewCell&) override { heard.push_back("willShow"); }
  bool shouldShowMenuOptionsViewInCell(TableViewCell&) override { return mayOpen; }
  bool mayOpen = true;
  std::vector<std::string> heard;
};

class RowMenuDrag : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    auto screen = std::make_shared<ViewController>();
    showRoot(screen);
    row = std::make_shared<QueryResultCell>("Cell1");
    row->setFrame(Rect(0, 100, 320, 64));
    row->delegate = &menuDelegate;
    row->configContextMenuView();
    screen->view()->addSubview(row);
    row->layoutIfNeeded();
    settle();
  }
  void TearDown() override {
    row->delegate = nullptr;
    row->removeFromSuperview();
    row.reset();
    ScreenFixture::TearDown();
  }
  double contentX() const { return row->cellView().frame().minX(); }
  // A finger put on the row's middle and moved sideways by dx over the time,
  // in steps of 10 points.
  void dragBy(double dx, std::chrono::milliseconds over) {
    const Point p = row->convertPointToView(Point{row->bounds().midX(), row->bounds().midY()}, nullptr);
    const int steps = std::max(2, static_cast<int>(std::abs(dx) / 10));
    ASSERT_TRUE(window().pan(p, Point{p.x + dx, p.y}, steps, std::chrono::duration<double>(over).count()));
    settle();
  }
  void openRow() {
    dragBy(-200, std::chrono::milliseconds(4000));
    ASSERT_FALSE(row->isContextMenuHidden());
  }

  RecordingMenuDelegate menuDelegate;
  std::shared_ptr<QueryResultCell> row;
};

TEST_F(RowMenuDrag, ALetGoSettlesByTheDistanceAndTheSpeedOfTheDrag) {
  ASSERT_EQ(row->contextMenuWidth(), 128);
  struct Case {
    const char* name;
    bool startOpen;
    double dx;
    int milliseconds;
    bool open;
  };
  // Slow drags (well under 100 points a second) decide by the distance:
  // past half the menu moving left opens, within 30 per cent moving right
  // closes, and in between the earlier decision holds. A flick decides at
  // once, after a few points.
  const Case cases[] = {
      {"slow, past half the menu", false, -100, 4000, true},
      {"slow, short of half the menu", false, -50, 2000, false},
      {"a flick to the left", false, -30, 50, true},
      {"open, slow back, still far out", true, 60, 2400, true},
      {"open, slow back into the last 30 per cent", true, 120, 4800, false},
      {"open, a flick to the right", true, 30, 50, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    row->setMenuOptionsViewHiddenAnimatedCompletionHandler(true, false);
    settle();
    if (c.startOpen) openRow();
    dragBy(c.dx, std::chrono::milliseconds(c.milliseconds));
    EXPECT_EQ(!row->isContextMenuHidden(), c.open);
    EXPECT_EQ(contentX(), c.open ? -128 : 0);
  }
}

TEST_F(RowMenuDrag, TheRowGoesNoFurtherThanTheMenuAndALittleMoreAndNeverRight) {
  const Point p = row->convertPointToView(Point{row->bounds().midX(), row->bounds().midY()}, nullptr);
  ASSERT_TRUE(window().touchDown(p));
  double leftmost = 0;
  for (int i = 1; i <= 40; ++i) {
    advance(std::chrono::milliseconds(100));
    window().touchMove(Point{p.x - 10 * i, p.y});
    leftmost = std::min(leftmost, contentX());
  }
  EXPECT_EQ(leftmost, -(128 + row->bounceValue));
  ASSERT_TRUE(window().touchUp(Point{p.x - 400, p.y}));
  settle();
  EXPECT_EQ(contentX(), -128);

  // Dragged right from closed, the row stays where it rests.
  row->setMenuOptionsViewHiddenAnimatedCompletionHandler(true, false);
  settle();
  dragBy(80, std::chrono::milliseconds(3000));
  EXPECT_EQ(contentX(), 0);
  EXPECT_TRUE(row->isContextMenuHidden());
}

TEST_F(RowMenuDrag, ARowTheDelegateHoldsBackNeverMovesLeft) {
  menuDelegate.mayOpen = false;
  dragBy(-120, std::chrono::milliseconds(50));
  EXPECT_EQ(contentX(), 0);
  EXPECT_TRUE(row->isContextMenuHidden());
  EXPECT_TRUE(row->contextMenuView().hidden);

  // Allowed, the drag tells the delegate first and the settled menu last.
  menuDelegate.mayOpen = true;
  menuDelegate.heard.clear();
  dragBy(-120, std::chrono::milliseconds(50));
  ASSERT_FALSE(row->isContextMenuHidden());
  ASSERT_GE(menuDelegate.heard.size(), 2u);
  EXPECT_EQ(menuDelegate.heard.front(), "didShow");
  EXPECT_EQ(menuDelegate.heard.back(), "didShow");
  menuDelegate.heard.clear();
  dragBy(60, std::chrono::milliseconds(50));
  EXPECT_EQ(menuDelegate.heard, (std::vector<std::string>{"willHide", "didHide"}));
}

TEST_F(RowMenuDrag, AnOpenRowIsNeitherHighlightedNorSelected) {
  openRow();
  row->setHighlighted(true, false);
  row->setSelected(true, false);
  EXPECT_FALSE(row->isHighlighted());
  EXPECT_FALSE(row->isSelected());
  EXPECT_FALSE(row->contextMenuView().hidden);
  row->setMenuOptionsViewHiddenAnimatedCompletionHandler(true, false);
  settle();
  row->setSelected(true, false);
  EXPECT_TRUE(row->isSelected());
  EXPECT_TRUE(row->contextMenuView().hidden);
}

}  // namespace
