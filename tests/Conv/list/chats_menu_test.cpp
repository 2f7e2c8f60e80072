// The swipe menu of the chats tab's rows against the demo organisation:
// a leftward drag opens it over the more and delete buttons, the buttons
// set the top mark and delete the row, a touch elsewhere closes it, a
// vertical drag leaves the row alone and a reused row starts closed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Conv/list/chats_tab_fixture.h"
#include "Conv/list/contact_view_controller.h"
#include "Conv/list/menu_overlay_view.h"
#include "Conv/list/query_result_cell.h"
#include "platform/ui/button.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/window.h"
#include "store/records/conversation.h"

using namespace platform::ui;

namespace {

class ChatsMenu : public testsupport::ChatsTabFixture {
 protected:
  void SetUp() override {
    ChatsTabFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_GE(tab->itemArray().size(), 3u);
  }
  QueryResultCell* row(int i) {
    return dynamic_cast<QueryResultCell*>(tab->personTable()->cellForRowAtIndexPath(IndexPath{0, i}).get());
  }
  double contentX(int i) { return row(i)->cellView().frame().minX(); }
  // A drag that takes its time, as a finger's does (the row's menu decides
  // by the speed).
  bool swipe(View& v, double dx, double dy = 0) {
    settle();
    const Point p = v.convertPointToView(Point{v.bounds().midX(), v.bounds().midY()}, nullptr);
    const bool ok = window().pan(p, Point{p.x + dx, p.y + dy}, 8, 0.16);
    settle();
    return ok;
  }
  bool open(int i) {
    auto* r = row(i);
    return r && swipe(*r, -120) && !r->isContextMenuHidden();
  }
};

TEST_F(ChatsMenu, ALeftwardDragOpensTheMenuOverItsTwoButtons) {
  ASSERT_TRUE(open(1));
  QueryResultCell* r = row(1);
  EXPECT_EQ(contentX(1), -r->contextMenuWidth());
  EXPECT_EQ(r->contextMenuWidth(), 128);
  ASSERT_TRUE(r->deleteButton());
  EXPECT_LT(r->moreOptionsButton()->frame().minX(), r->deleteButton()->frame().minX());
  EXPECT_EQ(r->deleteButton()->frame().maxX(), r->bounds().width());
  EXPECT_EQ(tab->cellDisplayingMenuOptions(), r);
  EXPECT_TRUE(tab->customEditing());
  ASSERT_TRUE(tab->overlayView());
  EXPECT_EQ(tab->overlayView()->superview(), tab->view().get());
  EXPECT_EQ(r->moreOptionsButton()->accessibilityLabel, "cellMenuUp");
  EXPECT_FALSE(tab->personTable()->scrollEnabled);

  // A touch on another row only closes the menu: the overlay takes it.
  const auto before = tab->itemArray();
  View& other = *row(2);
  const Point p = other.convertPointToView(Point{other.bounds().midX(), other.bounds().midY()}, nullptr);
  EXPECT_EQ(window().hitTest(p), tab->overlayView());
  ASSERT_TRUE(window().tap(p));
  settle();
  EXPECT_TRUE(row(1)->isContextMenuHidden());
  EXPECT_EQ(contentX(1), 0);
  EXPECT_FALSE(tab->customEditing());
  EXPECT_EQ(tab->overlayView()->superview(), nullptr);
  EXPECT_EQ(navigation().topViewController(), tab.get());
  EXPECT_EQ(tab->itemArray(), before);
  EXPECT_TRUE(tab->personTable()->scrollEnabled);
}

TEST_F(ChatsMenu, ALongDragSettlesOpenAndARightwardDragClosesIt) {
  QueryResultCell* r = row(0);
  ASSERT_TRUE(swipe(*r, -300));
  EXPECT_EQ(contentX(0), -r->contextMenuWidth());
  EXPECT_FALSE(r->isContextMenuHidden());
  ASSERT_TRUE(swipe(r->cellView(), 200));
  EXPECT_EQ(contentX(0), 0);
  EXPECT_TRUE(r->isContextMenuHidden());
  EXPECT_FALSE(tab->customEditing());
}

TEST_F(ChatsMenu, AVerticalDragNeverMovesTheRow) {
  ASSERT_TRUE(swipe(*row(1), 0, -100));
  EXPECT_EQ(contentX(1), 0);
  EXPECT_TRUE(row(1)->isContextMenuHidden());
}

TEST_F(ChatsMenu, TheMoreButtonSetsTheTopMarkAndTheDeleteButtonDeletes) {
  const std::string id = tab->itemArray()[2]->conv_id.get();
  ASSERT_FALSE(tab->itemArray()[2]->isSetTop);
  ASSERT_TRUE(open(2));
  ASSERT_TRUE(tap(*row(2)->moreOptionsButton()));
  ASSERT_TRUE(pumpUntil([&] { return tab->itemArray().front()->conv_id.get() == id; }));
  EXPECT_TRUE(tab->itemArray().front()->isSetTop);
  EXPECT_FALSE(tab->customEditing());
  // The closed row's buttons are out of sight, whichever conversation the
  // row shows after the new order.
  settle();
  for (int i = 0; i < static_cast<int>(tab->itemArray().size()); ++i) {
    if (QueryResultCell* r = row(i)) {
      EXPECT_TRUE(r->contextMenuView().hidden) << i;
    }
  }

  ASSERT_TRUE(open(0));
  EXPECT_EQ(row(0)->moreOptionsButton()->accessibilityLabel, "cellMenuDown");
  const size_t count = tab->itemArray().size();
  ASSERT_TRUE(tap(*row(0)->deleteButton()));
  settle();
  EXPECT_EQ(tab->itemArray().size(), count - 1);
  for (const auto& c : tab->itemArray()) EXPECT_NE(c->conv_id.get(), id);
  EXPECT_FALSE(tab->customEditing());
}

TEST_F(ChatsMenu, ARowWithoutDeleteButtonOpensByTheMoreButtonOnly) {
  QueryResultCell* r = row(1);
  r->setEditable(false);
  r->layoutIfNeeded();
  EXPECT_FALSE(r->deleteButton());
  ASSERT_TRUE(open(1));
  EXPECT_EQ(r->contextMenuWidth(), 64);
  EXPECT_EQ(contentX(1), -64);
  EXPECT_EQ(r->moreOptionsButton()->frame().maxX(), r->bounds().width());
  tab->hideMenuOptionsAnimated(false);
  settle();
  r->setEditable(true);
}

TEST_F(ChatsMenu, AReusedRowStartsClosed) {
  ASSERT_TRUE(open(1));
  auto cell = tab->personTable()->cellForRowAtIndexPath(IndexPath{0, 1});
  cell->prepareForReuse();
  settle();
  auto* r = dynamic_cast<QueryResultCell*>(cell.get());
  EXPECT_TRUE(r->isContextMenuHidden());
  EXPECT_EQ(r->cellView().frame().minX(), 0);
  EXPECT_FALSE(tab->customEditing());
}

}  // namespace
