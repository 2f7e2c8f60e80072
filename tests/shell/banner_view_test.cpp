// The paged banner in a window: pages from the data source or the block,
// paging by a finger's drag and by the timer (from the last page back to
// the first), taps on the page shown, and a timer that pauses while the
// user drags.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"
#include "shell/banner_view.h"
#include "support/settling_clock.h"

namespace {

using platform::ui::Rect;

class Pages : public BannerViewDataSource, public BannerViewDelegate {
 public:
  explicit Pages(int n) : n(n) {}
  int numberOfItemsInBannerView(BannerView&) override { return n; }
  platform::ui::ViewPtr bannerViewViewForItemAtIndexReusingView(BannerView&, int index,
                                                                platform::ui::ViewPtr reuse) override {
    auto label = std::dynamic_pointer_cast<platform::ui::Label>(reuse);
    if (!label) label = std::make_shared<platform::ui::Label>();
    label->text = "page " + std::to_string(index);
    return label;
  }
  void bannerViewCurrentPageIndex(BannerView&, int index) override { shown.push_back(index); }
  bool bannerViewDidClickPageAtIndex(BannerView&, int index) override {
    if (!takesTaps) return false;
    clicked.push_back(index);
    return true;
  }
  int n;
  bool takesTaps = true;
  std::vector<int> shown, clicked;
};

class Banner : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = std::make_shared<platform::ui::Window>();
    root_ = std::make_shared<platform::ui::ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
  }
  void TearDown() override {
    if (banner_) banner_->stopAutoScorll();
    window_->setRootViewController(nullptr);
  }
  BannerView& make(Pages& pages) {
    banner_ = BannerView::initWithFrame(Rect(0, 100, 320, 160));
    banner_->dataSource = &pages;
    banner_->delegate = &pages;
    banner_->reloadData();
    root_->view()->addSubview(banner_);
    return *banner_;
  }
  // Time passes on the manual clock; what falls due runs in order.
  void advance(int millis) { platform::RunLoop::main().runFor(std::chrono::milliseconds(millis)); }
  // A finger drawn across the banner, right to left (a page on) or back.
  void swipe(bool forward) {
    const double from = forward ? 280 : 40, to = forward ? 40 : 280;
    ASSERT_TRUE(window_->pan({from, 180}, {to, 180}, 6, 0.3));
    platform::RunLoop::main().runUntilIdle();
  }

  testsupport::SettlingClock clock_;
  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<platform::ui::ViewController> root_;
  std::shared_ptr<BannerView> banner_;
};

TEST_F(Banner, OnePageHidesItsPageControlAndCannotBeSwiped) {
  Pages pages(1);
  BannerView& banner = make(pages);
  EXPECT_TRUE(banner.pageControl->hidden);
  EXPECT_FALSE(banner.pagingView().scrollEnabled);
  swipe(true);
  EXPECT_EQ(banner.currentPage(), 0);
}

TEST_F(Banner, TheTimerPagesOnAndFromTheLastBackToTheFirst) {
  Pages pages(3);
  BannerView& banner = make(pages);
  EXPECT_FALSE(banner.pageControl->hidden);
  EXPECT_EQ(banner.pageControl->numberOfPages(), 3);
  banner.setUpAutoScorllTimerFreqPageloadTime(3.0, 0.5);
  advance(2900);
  EXPECT_EQ(banner.currentPage(), 0);
  for (int expected : {1, 2, 0}) {
    advance(3000);
    EXPECT_EQ(banner.currentPage(), expected);
    EXPECT_EQ(banner.pageControl->currentPage(), expected);
  }
  EXPECT_EQ(pages.shown, (std::vector<int>{0, 1, 2, 0}));
  banner.stopAutoScorll();
  advance(9000);
  EXPECT_EQ(banner.currentPage(), 0);
}

TEST_F(Banner, ADragPagesAndPausesTheTimerUntilThePagesSettle) {
  Pages pages(3);
  BannerView& banner = make(pages);
  // Never set up for automatic paging: a swipe starts no timer.
  swipe(true);
  EXPECT_EQ(banner.currentPage(), 1);
  EXPECT_EQ(pages.shown.back(), 1);
  EXPECT_EQ(banner.scrollTimer, nullptr);
  advance(10000);
  EXPECT_EQ(banner.currentPage(), 1);

  banner.setUpAutoScorllTimerFreqPageloadTime(2.0, 0.3);
  advance(1500);
  swipe(false);  // the drag restarts the count of two seconds
  EXPECT_EQ(banner.currentPage(), 0);
  ASSERT_NE(banner.scrollTimer, nullptr);
  advance(1500);
  EXPECT_EQ(banner.currentPage(), 0);
  advance(1000);
  EXPECT_EQ(banner.currentPage(), 1);
}

TEST_F(Banner, ASwipeOnFromTheLastPageWrapsToTheFirstAndBackFromTheFirstToTheLast) {
  Pages pages(3);
  BannerView& banner = make(pages);
  swipe(false);  // back from the first page
  EXPECT_EQ(banner.currentPage(), 2);
  EXPECT_EQ(pages.shown.back(), 2);
  swipe(true);  // on from the last page
  EXPECT_EQ(banner.currentPage(), 0);
  EXPECT_EQ(pages.shown.back(), 0);
  EXPECT_EQ(banner.pageControl->currentPage(), 0);

  // A slow short pull past the edge springs back; a short flick wraps.
  struct Case {
    double from, to, seconds;
    int page;
  } cases[] = {{160, 200, 1.0, 0}, {160, 200, 0.05, 2}};
  for (const Case& c : cases) {
    ASSERT_TRUE(window_->pan({c.from, 180}, {c.to, 180}, 4, c.seconds));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(banner.currentPage(), c.page) << c.seconds;
  }
}

TEST_F(Banner, TapsGoToTheDelegateOrElseTheBlock) {
  Pages pages(3);
  BannerView& banner = make(pages);
  std::vector<int> blockTaps;
  banner.didClickPageAtIndexBlock = [&](int index) { blockTaps.push_back(index); };
  swipe(true);
  ASSERT_TRUE(window_->tap({160, 150}));
  EXPECT_EQ(pages.clicked, std::vector<int>{1});
  pages.takesTaps = false;
  ASSERT_TRUE(window_->tap({160, 150}));
  EXPECT_EQ(blockTaps, std::vector<int>{1});
  // The page control's right half goes a page on.
  banner.pageControl->tapSide(true);
  advance(500);
  EXPECT_EQ(banner.currentPage(), 2);
}

// A tap on the dots turns the page in 0.4 s; the filled dot moves when the
// page is in view, not at the tap.
TEST_F(Banner, ATapOnTheDotsMovesThemWhenThePageIsInView) {
  Pages pages(3);
  BannerView& banner = make(pages);
  banner.pageControl->tapSide(true);
  EXPECT_EQ(banner.pageControl->currentPage(), 1);
  EXPECT_EQ(banner.pageControl->displayedPage(), 0);
  advance(300);
  EXPECT_EQ(banner.pageControl->displayedPage(), 0);
  advance(200);
  EXPECT_EQ(banner.currentPage(), 1);
  EXPECT_EQ(banner.pageControl->displayedPage(), 1);
  EXPECT_EQ(pages.shown.back(), 1);
}

TEST_F(Banner, TheBlockGivesThePagesWithoutADataSource) {
  banner_ = BannerView::initWithFrame(Rect(0, 100, 320, 160));
  banner_->pageNums = 2;
  int asked = 0;
  banner_->viewForItemAtIndexReusingViewBlock = [&](int, platform::ui::ViewPtr reuse) {
    ++asked;
    return reuse ? reuse : std::make_shared<platform::ui::View>();
  };
  banner_->reloadData();
  EXPECT_EQ(asked, 2);
  EXPECT_FALSE(banner_->pageControl->hidden);
  EXPECT_TRUE(banner_->pagingView().scrollEnabled);
}

}  // namespace
