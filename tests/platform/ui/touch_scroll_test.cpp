// Touches through the window: views and controls hear them with their
// location, and a drag scrolls scroll views and tables, pages, and leaves
// sideways swipes to the rows that want them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view.h"
#include "ui_fixture.h"

using namespace platform::ui;

namespace {
using Log = std::vector<std::string>;

// A view that writes down the touches it hears.
class TouchPad : public View {
 public:
  using View::View;
  Log log;
  std::vector<Point> points;
  int lastTapCount = 0;
  void touchesBegan(const Touch& t) override { note("began", t); }
  void touchesMoved(const Touch& t) override { note("moved", t); }
  void touchesEnded(const Touch& t) override { note("ended", t); }
  void touchesCancelled(const Touch& t) override { note("cancelled", t); }

 private:
  void note(const char* what, const Touch& t) {
    log.push_back(what);
    points.push_back(t.locationInView(this));
    lastTapCount = t.tapCount;
  }
};

class List : public TableViewDataSource, public TableViewDelegate {
 public:
  int rows = 30;
  bool editable = true;
  Log calls;
  std::vector<int> selected;
  std::function<void(TableViewCell&)> prepare;
  int tableViewNumberOfRowsInSection(TableView&, int) override { return rows; }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("row");
    if (!cell) {
      cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
      if (prepare) prepare(*cell);
    }
    cell->textLabel().text = "row" + std::to_string(ip.row);
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) override { selected.push_back(ip.row); }
  bool tableViewCanEditRowAtIndexPath(TableView&, IndexPath) override { return editable; }
  void scrollViewWillBeginDragging(ScrollView&) override { calls.push_back("begin"); }
  void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool d) override {
    calls.push_back(d ? "end+decelerate" : "end");
  }
  void scrollViewWillBeginDecelerating(ScrollView&) override { calls.push_back("decelerating"); }
  void scrollViewDidEndDecelerating(ScrollView&) override { calls.push_back("stopped"); }
};

class TouchTest : public UiTest {};

TEST_F(TouchTest, ViewsHearTouchesWithTheirLocation) {
  auto outer = std::make_shared<TouchPad>(Rect(0, 100, 320, 300));
  auto inner = std::make_shared<View>(Rect(20, 50, 100, 100));  // hands its touches up
  outer->addSubview(inner);
  window_->addSubview(outer);
  window_->touchDown(Point{50, 170});
  window_->touchMove(Point{60, 180});
  window_->touchUp(Point{60, 180});
  EXPECT_EQ(outer->log, (Log{"began", "moved", "ended"}));
  EXPECT_EQ(outer->points, (std::vector<Point>{{50, 70}, {60, 80}, {60, 80}}));
  // A second tap soon after at the same place counts as the second tap.
  window_->tap(Point{60, 180});
  EXPECT_EQ(outer->lastTapCount, 2);
  advance(1);
  window_->tap(Point{60, 180});
  EXPECT_EQ(outer->lastTapCount, 1);
}

TEST_F(TouchTest, ControlActionsReadWhereTheTouchIs) {
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(100, 200, 120, 40));
  window_->addSubview(button);
  std::vector<Point> at;
  button->addTarget([&](Control& c) { at.push_back(c.touch()->locationInView(&c)); },
                    kTouchDown | kTouchUpInside);
  window_->tap(Point{130, 215});
  EXPECT_EQ(at, (std::vector<Point>{{30, 15}, {30, 15}}));
  EXPECT_EQ(button->touch(), nullptr);  // only while an event is sent
}

TEST_F(TouchTest, RecognisedGestureCancelsTheViewsTouch) {
  auto pad = std::make_shared<TouchPad>(Rect(0, 0, 320, 400));
  window_->addSubview(pad);
  int pans = 0;
  pad->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([&](GestureRecognizer&) { ++pans; }));
  window_->pan(Point{100, 100}, Point{100, 200}, 4);
  EXPECT_EQ(pad->log, (Log{"began", "cancelled"}));
  EXPECT_GT(pans, 0);
}

TEST_F(TouchTest, GestureThatRefusesTheTouchLeavesItToTheOthers) {
  auto pad = std::make_shared<TouchPad>(Rect(0, 0, 320, 400));
  window_->addSubview(pad);
  int taps = 0;
  auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++taps; });
  // Only touches in the upper half.
  tap->shouldReceiveTouch = [](GestureRecognizer&, const Touch& t) { return t.location.y < 200; };
  pad->addGestureRecognizer(tap);
  window_->tap(Point{100, 300});
  EXPECT_EQ(taps, 0);
  EXPECT_EQ(pad->log, (Log{"began", "ended"}));
  window_->tap(Point{100, 100});
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(pad->log.back(), "cancelled");  // the tap took it
}

class ScrollTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    table_ = std::make_shared<TableView>(Rect(0, 64, 320, 440), TableViewStyle::Plain);
    table_->setDataSource(&list_);
    table_->setDelegate(&list_);
    window_->addSubview(table_);
  }
  List list_;
  std::shared_ptr<TableView> table_;
};

TEST_F(ScrollTest, WindowPanScrollsTheTableInsteadOfTapping) {
  table_->reloadData();
  int taps = 0;
  auto button = std::make_shared<Button>(ButtonType::Custom, Rect(200, 0, 100, 44));
  button->addTarget([&](Control&) { ++taps; }, kTouchUpInside);
  table_->cellForRowAtIndexPath(IndexPath{0, 5})->contentView().addSubview(button);
  // The drag starts on the button of row 5: the list moves with the finger.
  window_->pan(Point{250, 64 + 5 * 44 + 20}, Point{250, 64 + 5 * 44 + 20 - 200});
  EXPECT_EQ(table_->contentOffset().y, 200);
  EXPECT_EQ(list_.calls, (Log{"begin", "end"}));
  EXPECT_EQ(taps, 0);
  EXPECT_FALSE(button->highlighted());
  EXPECT_TRUE(list_.selected.empty());
  EXPECT_EQ(table_->indexPathsForVisibleRows().front(), (IndexPath{0, 4}));
  // A tap still selects the row under it.
  window_->tap(Point{100, 64 + 10});
  EXPECT_EQ(list_.selected, (std::vector<int>{4}));
  // Scrolling switched off: the drag does nothing.
  table_->scrollEnabled = false;
  window_->pan(Point{100, 300}, Point{100, 100});
  EXPECT_EQ(table_->contentOffset().y, 200);
}

TEST_F(ScrollTest, ADragThatNoGestureTakesSelectsNoRow) {
  // Rows that fit the list and cannot be swiped: a sideways drag, from the
  // screen's edge as a back swipe goes, is taken by nothing.
  list_.rows = 3;
  list_.editable = false;
  table_->reloadData();
  window_->pan(Point{2, 64 + 44 + 20}, Point{200, 64 + 44 + 20});
  table_->scrollEnabled = false;
  window_->pan(Point{100, 64 + 20}, Point{100, 64 + 120});
  EXPECT_TRUE(list_.selected.empty());
  // A finger that trembles within a tap's reach still taps the row.
  window_->pan(Point{100, 64 + 44 + 20}, Point{106, 64 + 44 + 24});
  EXPECT_EQ(list_.selected, (std::vector<int>{1}));
}

TEST_F(ScrollTest, PullToRefreshAndLoadMoreWatchTheList) {
  list_.rows = 20;
  table_->reloadData();
  // A watcher in the manner of a pull-to-refresh header: it notes how far
  // the list is pulled while dragging and decides when the finger lifts.
  double deepest = 0;
  bool refresh = false;
  Log heard;
  int id = table_->addObserver([&](ScrollView& s, ScrollChange c) {
    if (c == ScrollChange::ContentOffset && s.isDragging()) deepest = std::min(deepest, s.contentOffset().y);
    if (c == ScrollChange::Dragging && !s.isDragging() && s.contentOffset().y < -60) refresh = true;
    if (c == ScrollChange::ContentSize) heard.push_back("size " + std::to_string(int(s.contentSize().height)));
  });
  window_->pan(Point{160, 100}, Point{160, 300});  // 200 points down, half speed past the top
  EXPECT_EQ(deepest, -100);
  EXPECT_TRUE(refresh);
  EXPECT_EQ(table_->contentOffset().y, 0);
  EXPECT_EQ(list_.calls, (Log{"begin", "end+decelerate", "decelerating", "stopped"}));
  // Load more: the list grows, the watcher hears the new size.
  list_.rows = 30;
  table_->reloadData();
  EXPECT_EQ(heard, (Log{"size 1320"}));
  table_->removeObserver(id);
  list_.rows = 31;
  table_->reloadData();
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(ScrollTest, SidewaysSwipeGoesToTheRowAndDownwardDragToTheList) {
  // Rows with a swipe menu of their own: a pan that begins only sideways.
  std::vector<double> swipes;
  list_.prepare = [&](TableViewCell& cell) {
    auto swipe = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
      if (g.state() == GestureState::Changed) swipes.push_back(static_cast<PanGestureRecognizer&>(g).translationInView(nullptr).x);
    });
    swipe->shouldBegin = [](GestureRecognizer& g) {
      Point t = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr);
      return std::abs(t.y) < std::abs(t.x);
    };
    cell.addGestureRecognizer(swipe);
  };
  table_->reloadData();
  window_->pan(Point{300, 64 + 22}, Point{200, 64 + 26});
  EXPECT_FALSE(swipes.empty());
  EXPECT_EQ(swipes.back(), -100);
  EXPECT_EQ(table_->contentOffset().y, 0);
  EXPECT_TRUE(list_.calls.empty());
  swipes.clear();
  window_->pan(Point{200, 300}, Point{190, 150});
  EXPECT_TRUE(swipes.empty());
  EXPECT_EQ(table_->contentOffset().y, 150);
}

TEST_F(ScrollTest, SidewaysSwipeOverAnEditableRowOffersDelete) {
  table_->reloadData();
  const double row2 = 64 + 2 * 44 + 22;
  window_->pan(Point{300, row2}, Point{200, row2 + 5});
  EXPECT_EQ(table_->deleteConfirmationIndexPath(), (IndexPath{0, 2}));
  EXPECT_TRUE(table_->cellForRowAtIndexPath(IndexPath{0, 2})->showingDeleteConfirmation());
  EXPECT_EQ(table_->contentOffset().y, 0);
  EXPECT_TRUE(list_.calls.empty());
  // Back to the right: the button goes.
  window_->pan(Point{200, row2}, Point{300, row2});
  EXPECT_FALSE(table_->deleteConfirmationIndexPath());
  // A list whose rows cannot be edited keeps still.
  list_.editable = false;
  window_->pan(Point{300, row2}, Point{200, row2});
  EXPECT_FALSE(table_->deleteConfirmationIndexPath());
  EXPECT_EQ(table_->contentOffset().y, 0);
}

class PagingTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    pages_ = std::make_shared<ScrollView>(Rect(0, 100, 320, 200));
    pages_->setContentSize(Size{3 * 320, 200});
    pages_->pagingEnabled = true;
    pages_->scrollDelegate = &list_;
    window_->addSubview(pages_);
  }
  // A page indicator that follows the end of the deceleration.
  int page() const { return static_cast<int>(pages_->contentOffset().x / 320); }
  List list_;
  std::shared_ptr<ScrollView> pages_;
};

TEST_F(PagingTest, DragSnapsToTheNearestPageAndReportsTheEndOfDeceleration) {
  struct Case {
    double start, end;  // finger x
    double seconds;     // 0: no speed
    double offset;      // where the content settles
  };
  const Case cases[] = {
      {300, 100, 0, 320},     // more than half a page: the next one
      {300, 180, 0, 320},     // less than half a page on: stays
      {300, -20, 0, 640},     // exactly one page
      {240, 300, 0.1, 320},   // a quick flick back of 60 points turns the page
      {300, 240, 0.1, 640},   // a quick flick on from there: the next page
      {300, 240, 0.1, 640},   // nothing after the last page
      {240, 300, 0.1, 320},
      {20, 300, 0, 0},        // to the first page
      {100, 300, 0, 0},       // nothing before the first page
  };
  double from = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("drag from offset " + std::to_string(from) + " by " + std::to_string(c.end - c.start));
    list_.calls.clear();
    if (c.seconds > 0) {
      window_->pan(Point{c.start, 200}, Point{c.end, 200}, 4, c.seconds);
    } else {
      window_->pan(Point{c.start, 200}, Point{c.end, 200});
    }
    EXPECT_EQ(pages_->contentOffset(), (Point{c.offset, 0}));
    EXPECT_EQ(list_.calls, (Log{"begin", "end+decelerate", "decelerating", "stopped"}));
    from = c.offset;
  }
  EXPECT_EQ(page(), 0);
}

TEST_F(PagingTest, WithoutPagingTheContentStopsWhereLeftAndOnlyScrollsItsAxis) {
  pages_->pagingEnabled = false;
  window_->pan(Point{300, 200}, Point{100, 200});
  EXPECT_EQ(pages_->contentOffset(), (Point{200, 0}));
  EXPECT_EQ(list_.calls, (Log{"begin", "end"}));
  // An up-and-down drag over a view that only scrolls sideways moves nothing.
  list_.calls.clear();
  window_->pan(Point{160, 280}, Point{165, 120});
  EXPECT_EQ(pages_->contentOffset(), (Point{200, 0}));
  EXPECT_TRUE(list_.calls.empty());
}

TEST_F(PagingTest, ADeceleratingListCoastsByItsRateWithinItsRange) {
  pages_->pagingEnabled = false;
  struct Case {
    double rate;
    double vx, vy;  // finger speed at the lift, points per second
    Point rest;     // from the offset (320, 0)
  };
  const Case cases[] = {
      {0, -1000, 0, Point{320, 0}},                          // no rate: stops where left
      {0.85, -1000, 0, Point{320 + 1000 * 0.85 / 0.15 / 1000, 0}},  // a finger moving left moves the offset on
      {0.85, 1000, 0, Point{320 - 1000 * 0.85 / 0.15 / 1000, 0}},
      {0.99, -1000, 0, Point{320 + 99, 0}},
      {0.998, -1000, 0, Point{640, 0}},                      // far beyond the end: rests at it
      {0.998, 1000, 0, Point{0, 0}},
      {0.998, 0, -1000, Point{320, 0}},                      // an axis it cannot scroll keeps its offset
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " at " + std::to_string(c.vx) + "," + std::to_string(c.vy));
    pages_->setContentOffset(Point{320, 0});
    pages_->decelerationRate = c.rate;
    list_.calls.clear();
    pages_->beginDragging();
    pages_->endDragging(Point{c.vx, c.vy});
    EXPECT_NEAR(pages_->contentOffset().x, c.rest.x, 1e-9);
    EXPECT_EQ(pages_->contentOffset().y, c.rest.y);
    const bool moved = c.rest != Point{320, 0};
    EXPECT_EQ(list_.calls, moved ? (Log{"begin", "end+decelerate", "decelerating", "stopped"}) : (Log{"begin", "end"}));
  }
}

class Zoomer : public ScrollViewDelegate {
 public:
  View* zooming = nullptr;
  Log log;
  View* viewForZoomingInScrollView(ScrollView&) override { return zooming; }
  void scrollViewWillBeginZoomingWithView(ScrollView&, View*) override { log.push_back("begin"); }
  void scrollViewDidEndZoomingWithViewAtScale(ScrollView&, View*, double scale) override {
    log.push_back("end " + std::to_string(scale).substr(0, 3));
  }
};

class ZoomTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    page_ = std::make_shared<ScrollView>(Rect(0, 0, 320, 480));
    picture_ = std::make_shared<View>(Rect(0, 0, 320, 480));
    page_->addSubview(picture_);
    page_->setContentSize(Size{320, 480});
    page_->minimumZoomScale = 1;
    page_->maximumZoomScale = 3;
    zoomer_.zooming = picture_.get();
    page_->scrollDelegate = &zoomer_;
    window_->addSubview(page_);
  }
  Zoomer zoomer_;
  std::shared_ptr<ScrollView> page_;
  std::shared_ptr<View> picture_;
};

TEST_F(ZoomTest, ZoomToARectangleScalesTheViewAndShowsTheRectangle) {
  page_->zoomToRect(Rect(0, 0, 320.0 / 3, 160), true);
  EXPECT_EQ(page_->zoomScale(), 3);
  EXPECT_EQ(picture_->frame().size, (Size{960, 1440}));
  EXPECT_EQ(page_->contentSize(), (Size{960, 1440}));
  EXPECT_EQ(page_->contentOffset(), (Point{0, 0}));
  page_->zoomToRect(Rect(200, 300, 320.0 / 3, 160), false);
  EXPECT_NEAR(page_->contentOffset().x, 600, 1e-9);
  EXPECT_NEAR(page_->contentOffset().y, 900, 1e-9);
  page_->setZoomScale(1, true);
  EXPECT_EQ(picture_->frame().size, (Size{320, 480}));
  EXPECT_EQ(page_->contentOffset(), (Point{0, 0}));
  EXPECT_EQ(zoomer_.log, (Log{"end 3.0", "end 1.0"}));
}

TEST_F(ZoomTest, PinchThroughTheWindowZoomsWithinTheRange) {
  struct Case {
    double factor, scale;
    Point offset;
  };
  // Spreading around the middle keeps the middle in place; past the range
  // the zoom settles at its limit.
  const Case cases[] = {{2, 2, {160, 240}}, {10, 3, {320, 480}}, {0.1, 1, {0, 0}}};
  for (const Case& c : cases) {
    zoomer_.log.clear();
    EXPECT_TRUE(window_->pinch(Point{160, 240}, c.factor));
    EXPECT_DOUBLE_EQ(page_->zoomScale(), c.scale);
    EXPECT_NEAR(page_->contentOffset().x, c.offset.x, 1e-9);
    EXPECT_NEAR(page_->contentOffset().y, c.offset.y, 1e-9);
    EXPECT_EQ(zoomer_.log, (Log{"begin", "end " + std::to_string(c.scale).substr(0, 3)}));
  }
  page_->maximumZoomScale = 1;
  EXPECT_FALSE(window_->pinch(Point{160, 240}, 2));
}

TEST_F(PagingTest, ZoomedPageScrollsItselfUntilItsEdgeThenThePagesTurn) {
  // The middle page is a zoomed picture twice the page's size.
  Zoomer zoomer;
  auto page = std::make_shared<ScrollView>(Rect(320, 0, 320, 200));
  auto picture = std::make_shared<View>(Rect(0, 0, 320, 200));
  page->addSubview(picture);
  page->setContentSize(Size{320, 200});
  page->maximumZoomScale = 2;
  zoomer.zooming = picture.get();
  page->scrollDelegate = &zoomer;
  pages_->addSubview(page);
  pages_->setContentOffset(Point{320, 0});
  page->setZoomScale(2);
  page->setContentOffset(Point{0, 0});
  // The finger moves left: the picture moves, the pages stay.
  window_->pan(Point{300, 200}, Point{200, 200});
  EXPECT_EQ(page->contentOffset().x, 100);
  EXPECT_EQ(pages_->contentOffset().x, 320);
  // Back to the picture's left edge, then on to the right: the pages turn.
  window_->pan(Point{200, 200}, Point{300, 200});
  EXPECT_EQ(page->contentOffset().x, 0);
  window_->pan(Point{100, 200}, Point{300, 200});
  EXPECT_EQ(page->contentOffset().x, 0);
  EXPECT_EQ(pages_->contentOffset().x, 0);
}

}  // namespace
