// The department row's swipe menu: a slow drag opens it only past half the
// button and while still moving left, the surface stops 20 points beyond
// the button, a row without the button springs back, and a reused row
// starts closed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Conv/list/menu_cell_delegate.h"
#include "org/new_dept_cell.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "support/screen_fixture.h"

using namespace platform::ui;

namespace {

class DeptSwipeAllowAll : public menuCellDelegate {
 public:
  void contextMenuDidHideInCell(TableViewCell&) override {}
  void contextMenuDidShowInCell(TableViewCell&) override {}
  void contextMenuWillHideInCell(TableViewCell&) override {}
  void contextMenuWillShowInCell(TableViewCell&) override {}
  bool shouldShowMenuOptionsViewInCell(TableViewCell&) override { return true; }
};

class DeptSwipeMenu : public testsupport::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    screen = std::make_shared<ViewController>();
    showRoot(screen);
    settle();
  }
  void TearDown() override {
    screen.reset();
    ScreenFixture::TearDown();
  }
  std::shared_ptr<NewDeptCell> makeRow(bool editable) {
    auto row = std::make_shared<NewDeptCell>("deptCellID");
    row->setEditable(editable);
    row->setFrame(Rect(0, 100, 320, 45));
    row->delegate = &allow;
    row->setSlides(true);
    row->configContextMenuView();
    screen->view()->addSubview(row);
    row->layoutIfNeeded();
    settle();
    return row;
  }
  // A finger that moves `dx` points in steps of 5 points every 100 ms
  // (50 points a second, slower than a flick); lifted when `lift` is set.
  void slowDrag(NewDeptCell& row, double dx, bool lift = true) {
    const Point from = row.convertPointToView(Point{250, 22}, nullptr);
    ASSERT_TRUE(window().touchDown(from));
    const int steps = static_cast<int>(std::abs(dx) / 5);
    const double step = dx < 0 ? -5 : 5;
    Point at = from;
    for (int i = 1; i <= steps; ++i) {
      advance(std::chrono::milliseconds(100));
      at = Point{from.x + step * i, from.y};
      window().touchMove(at);
    }
    if (lift) {
      advance(std::chrono::milliseconds(100));
      window().touchUp(at);
      settle();
    }
  }
  DeptSwipeAllowAll allow;
  std::shared_ptr<ViewController> screen;
};

TEST_F(DeptSwipeMenu, ASlowDragOpensOnlyPastHalfTheButton) {
  struct Case {
    double dx;
    bool opens;
  } cases[] = {{-40, false}, {-100, true}};
  for (const auto& c : cases) {
    auto row = makeRow(true);
    slowDrag(*row, c.dx);
    EXPECT_EQ(!row->isContextMenuHidden(), c.opens) << c.dx;
    EXPECT_EQ(row->cellView().frame().minX(), c.opens ? -NewDeptCell::kMenuButtonWidthPoints : 0) << c.dx;
    row->removeFromSuperview();
  }
}

TEST_F(DeptSwipeMenu, TheSurfaceStopsTwentyPointsBeyondTheButton) {
  struct Case {
    bool editable;
    double farthest;  // while the finger is down
    double settled;   // once it is lifted
  } cases[] = {{true, -(NewDeptCell::kMenuButtonWidthPoints + 20), -NewDeptCell::kMenuButtonWidthPoints},
               {false, -20, 0}};
  for (const auto& c : cases) {
    auto row = makeRow(c.editable);
    EXPECT_EQ(row->deleteButton() != nullptr, c.editable);
    slowDrag(*row, -250, false);
    EXPECT_EQ(row->cellView().frame().minX(), c.farthest) << c.editable;
    advance(std::chrono::milliseconds(100));
    window().touchUp(row->convertPointToView(Point{0, 22}, nullptr));
    settle();
    EXPECT_EQ(row->cellView().frame().minX(), c.settled) << c.editable;
    row->removeFromSuperview();
  }
}

// A row reused before it was ever set up to slide gets one delete button,
// the one at its right edge, and no drag of its own.
TEST_F(DeptSwipeMenu, ARowAskedForItsMenuBeforeItSlidesMakesOneButton) {
  auto row = std::make_shared<NewDeptCell>("deptCellID");
  row->setEditable(true);
  row->setFrame(Rect(0, 100, 320, 45));
  screen->view()->addSubview(row);
  row->prepareForReuse();  // the table asks for the menu's width
  row->layoutIfNeeded();
  settle();
  int buttons = 0;
  for (const auto& v : row->contextMenuView().subviews()) buttons += dynamic_cast<Button*>(v.get()) != nullptr;
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(row->deleteButton()->frame().maxX(), 320);
  EXPECT_TRUE(row->gestureRecognizers().empty());
}

TEST_F(DeptSwipeMenu, AReusedRowStartsClosed) {
  auto row = makeRow(true);
  row->setMenuOptionsViewHiddenAnimatedCompletionHandler(false, false);
  settle();
  ASSERT_FALSE(row->isContextMenuHidden());
  row->prepareForReuse();
  settle();
  EXPECT_TRUE(row->isContextMenuHidden());
  EXPECT_EQ(row->cellView().frame().minX(), 0);
}

}  // namespace
