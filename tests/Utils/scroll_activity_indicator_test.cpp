// The pull indicator on a scroll view in a window: pulled by a finger past
// the threshold and let go, held just short of it, on each edge, and set
// idle again by its owner.
#include "Utils/scroll_activity_indicator.h"

#include <cmath>
#include <cstdlib>

#include "control_window.h"
#include "support/time_zone.h"

namespace {

using platform::ui::Point;
using platform::ui::Rect;

// Keeps the edge of each message in arrival order, so a test can check which edge spoke and that
// it spoke no more than it should.
class PullRecorder : public ScrollActivityIndicatorDelegate {
 public:
  void scrollActivityIndicatorPullAlignment(ScrollActivityIndicator&, int32_t edge) override { edges.push_back(edge); }
  std::vector<int32_t> edges;
};

// Drives one list in two ways. pull() and lift() send touches through the window, where the list
// decides how far its content follows. holdAt() sets the offset itself, so that a threshold can be
// checked to the point.
class PullIndicator : public controltest::ControlWindow {
 protected:
  void SetUp() override {
    ControlWindow::SetUp();
    auto page = std::make_shared<platform::ui::ViewController>();
    show(page);
    list_ = std::make_shared<platform::ui::ScrollView>(Rect(0, 0, 320, 480));
    // Lets the list be dragged past its ends vertically even when its content is shorter than its
    // 480 points.
    list_->alwaysBounceVertical = true;
    page->view()->addSubview(list_);
  }
  // The content size is set before the indicator joins the list, because a bottom indicator is
  // placed by it: at 1000 for content that tall, at 480 for content of only 300. A test that
  // attaches several in turn detaches each with setScrollView(nullptr) before the next.
  std::shared_ptr<ScrollActivityIndicator> attach(int32_t edge, platform::ui::Size content) {
    list_->setContentSize(content);
    auto indicator = ScrollActivityIndicator::indicatorWithPullAlignment(edge);
    // The recorder belongs to the fixture, so one record runs through all the indicators a test
    // attaches.
    indicator->delegate = &recorder_;
    indicator->setScrollView(list_);
    return indicator;
  }
  // A finger on the list pulls its content down by `dy` (up when negative)
  // and keeps holding it.
  void pull(double dy) {
    // A list's own coordinates move with its offset. Adding the bounds origin cancels that, so the
    // finger lands in the middle of the visible list even when an earlier pull left it scrolled.
    const Point start = list_->convertPointToView({160, list_->bounds().origin.y + 240}, window_.get());
    ASSERT_TRUE(window_->touchDown(start));
    // The finger travels in ten equal moves, 30 points each for pull(300), and stays down until
    // lift().
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(window_->touchMove({start.x, start.y + dy * i / 10}));
    last_ = {start.x, start.y + dy};
  }
  void lift() {
    ASSERT_TRUE(window_->touchUp(last_));
    platform::RunLoop::main().runUntilIdle();
  }
  // Holding the list with the offset at exactly y.
  void holdAt(double y) {
    // Calls in a row belong to one drag, so an indicator can arm and disarm without a release in
    // between. The caller ends the drag itself.
    if (!list_->isDragging()) list_->beginDragging();
    list_->setContentOffset({0, y});
  }

  // The last-update text is written in local time; without a fixed zone the expected hour would
  // depend on the machine.
  testsupport::ScopedTimeZone zone_{"Asia/Shanghai"};
  std::shared_ptr<platform::ui::ScrollView> list_;
  PullRecorder recorder_;
  Point last_;
};

// Follows one pull through its stages: at rest, armed while held, active after the lift, and at
// rest again when the owner ends it.
TEST_F(PullIndicator, TopEdgeLayoutAndAFingerPullThatStartsTheActivity) {
  auto indicator = attach(ScrollActivityIndicator::kTop, {320, 1000});
  // The indicator is as large as the list and lies wholly above the content. Its parts sit near
  // its lower end, where a pull shows them first: the status label begins at 432, inside the last
  // 60 points (420 to 480).
  EXPECT_EQ(indicator->frame(), Rect(0, -480, 320, 480));
  EXPECT_EQ(indicator->statusLabel->frame(), Rect(0, 432, 320, 20));
  EXPECT_EQ(indicator->lastUpdatedLabel->frame(), Rect(0, 450, 320, 20));
  EXPECT_EQ(indicator->arrowImage->frame(), Rect(25, 415, 30, 55));
  EXPECT_EQ(indicator->activityView->frame(), Rect(25, 442, 20, 20));
  EXPECT_EQ(indicator->statusLabel->text, "下拉可以刷新...");

  pull(300);
  // Only the threshold is required here, since the content need not follow the finger point for
  // point.
  ASSERT_LE(list_->contentOffset().y, -60);
  EXPECT_EQ(indicator->pullState(), ScrollActivityIndicator::kArmed);
  EXPECT_EQ(indicator->statusLabel->text, "松开即可刷新...");
  EXPECT_EQ(indicator->arrowImage->transform, platform::ui::AffineTransform::rotation(M_PI));
  // Arming alone tells nobody; the activity and the message to the delegate come with the release.
  lift();
  EXPECT_TRUE(indicator->isPullIndicatorActive());
  EXPECT_EQ(indicator->statusLabel->text, "加载中...");
  EXPECT_TRUE(indicator->arrowImage->hidden);
  EXPECT_TRUE(indicator->activityView->isAnimating());
  // The inset equals the pull threshold and keeps the indicator's last 60 points in view while it
  // loads.
  EXPECT_EQ(list_->contentInset.top, 60);
  EXPECT_EQ(recorder_.edges, std::vector<int32_t>{ScrollActivityIndicator::kTop});
  pull(300);  // while active, pulling changes nothing
  lift();
  EXPECT_EQ(recorder_.edges.size(), 1u);

  // The owner ends the activity.
  indicator->setLastUpdateDate(1394024820000LL);  // 2014-03-05 21:07 in Shanghai
  indicator->setIsPullIndicatorActive(false);
  settle();
  EXPECT_EQ(indicator->statusLabel->text, "下拉可以刷新...");
  EXPECT_FALSE(indicator->activityView->isAnimating());
  EXPECT_FALSE(indicator->arrowImage->hidden);
  EXPECT_EQ(indicator->arrowImage->transform, platform::ui::AffineTransform::identity());
  EXPECT_EQ(list_->contentInset.top, 0);
  // The hour is on a twelve-hour clock with no half-day mark, so 21:07 reads 09:07; the month
  // comes before the day.
  EXPECT_EQ(indicator->lastUpdatedLabel->text, "上次更新: 03/05/2014 09:07");
  indicator->setLastUpdateDate(std::nullopt);
  indicator->refreshLastUpdatedDate();
  EXPECT_EQ(indicator->lastUpdatedLabel->text, "");
}

// Each block attaches its own indicator to the shared list and must leave the list free for the
// next one.
TEST_F(PullIndicator, ThresholdsOfEachEdge) {
  {
    auto top = attach(ScrollActivityIndicator::kTop, {320, 1000});
    holdAt(-59);
    EXPECT_EQ(top->pullState(), ScrollActivityIndicator::kIdle);
    holdAt(-60);
    EXPECT_EQ(top->pullState(), ScrollActivityIndicator::kArmed);
    // Going back under the threshold disarms within the same drag, so the release that follows
    // starts nothing.
    holdAt(-59);
    EXPECT_EQ(top->pullState(), ScrollActivityIndicator::kIdle);
    list_->endDragging();
    top->setScrollView(nullptr);
    EXPECT_EQ(top->superview(), nullptr);
  }
  {
    auto bottom = attach(ScrollActivityIndicator::kBottom, {320, 1000});
    EXPECT_EQ(bottom->frame().origin.y, 1000);
    // The content ends at offset 1000 - 480 = 520, so 580 is a pull of 60 and 581 a pull of 61.
    holdAt(580);  // a pull of exactly 60 is not enough at the bottom
    EXPECT_EQ(bottom->pullState(), ScrollActivityIndicator::kIdle);
    holdAt(581);
    EXPECT_EQ(bottom->statusLabel->text, "松开即可加载更多...");
    list_->endDragging();
    EXPECT_TRUE(bottom->isPullIndicatorActive());
    EXPECT_EQ(list_->contentInset.bottom, 60);
    bottom->setIsPullIndicatorActive(false);
    bottom->setScrollView(nullptr);
  }
  {
    // Content shorter than the list: the pull is the offset itself.
    auto shortList = attach(ScrollActivityIndicator::kBottom, {320, 300});
    EXPECT_EQ(shortList->frame().origin.y, 480);
    holdAt(61);
    EXPECT_EQ(shortList->pullState(), ScrollActivityIndicator::kArmed);
    // Detached before the drag ends, unlike the others: a release while armed would start the
    // activity and add a second edge to the record checked at the end.
    shortList->setScrollView(nullptr);
    list_->endDragging();
  }
  {
    // The left edge arms at a pull of 60 to the right, as the top does downward.
    auto left = attach(ScrollActivityIndicator::kLeft, {640, 480});
    // The drag is driven by hand because holdAt() sets only the vertical offset.
    list_->beginDragging();
    list_->setContentOffset({-59, 0});
    EXPECT_EQ(left->pullState(), ScrollActivityIndicator::kIdle);
    list_->setContentOffset({-60, 0});
    EXPECT_EQ(left->pullState(), ScrollActivityIndicator::kArmed);
    list_->setContentOffset({-59, 0});
    EXPECT_EQ(left->pullState(), ScrollActivityIndicator::kIdle);
    list_->endDragging();
    left->setScrollView(nullptr);
    list_->setContentOffset({0, 0});
  }
  {
    // A right edge whose content is narrower than the list never arms.
    auto right = attach(ScrollActivityIndicator::kRight, {200, 480});
    list_->beginDragging();
    // An offset of 100 is well beyond the 60 that arms the left edge, yet this one stays idle.
    list_->setContentOffset({100, 0});
    EXPECT_EQ(right->pullState(), ScrollActivityIndicator::kIdle);
    EXPECT_EQ(right->statusLabel->textAlignment, platform::ui::TextAlignment::Left);
    list_->endDragging();
    right->setScrollView(nullptr);
  }
  // Only the bottom indicator was still attached and armed at a release. The top and left ones had
  // gone back to 59, the short list's was detached first, and the right one did not arm.
  EXPECT_EQ(recorder_.edges, std::vector<int32_t>{ScrollActivityIndicator::kBottom});
}

// Loading set by the owner looks the same as loading started by a pull, but sends no message.
TEST_F(PullIndicator, LoadingWithoutNotifyAndAnIndicatorWithoutAnEdge) {
  auto indicator = attach(ScrollActivityIndicator::kTop, {320, 1000});
  indicator->setLoadingWithoutNotify();
  EXPECT_EQ(indicator->statusLabel->text, "加载中...");
  EXPECT_EQ(list_->contentInset.top, 60);
  EXPECT_TRUE(recorder_.edges.empty());
  indicator->setScrollView(nullptr);

  // Made without the factory, it has no edge. Attaching it replaces its 100 x 100 frame with an
  // empty one, and even an offset of -200 does not arm it.
  auto bare = std::make_shared<ScrollActivityIndicator>(Rect(0, 0, 100, 100));
  bare->setScrollView(list_);
  EXPECT_EQ(bare->statusLabel->text, "加载中...");
  EXPECT_EQ(bare->frame(), Rect());
  EXPECT_EQ(bare->arrowImage->frame(), Rect());
  holdAt(-200);
  EXPECT_EQ(bare->pullState(), ScrollActivityIndicator::kIdle);
  list_->endDragging();
  bare->setScrollView(nullptr);
}

}  // namespace
