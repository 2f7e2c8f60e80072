// A paged banner: one item per page over the whole frame, a page control
// near the bottom, taps on the page shown, and timed automatic paging that
// goes from the last page back to the first, as a swipe on from the last
// page does (and one back from the first goes to the last). A user's drag stops the timer
// until the pages have settled again.
#pragma once

#include <functional>
#include <memory>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/view.h"

class BannerView;

// Each operation is optional: an answer below 0 (a number) or nothing (a
// view) counts as not given.
class BannerViewDataSource {
 public:
  virtual ~BannerViewDataSource() = default;
  virtual int numberOfItemsInBannerView(BannerView& /*banner*/) { return -1; }
  virtual platform::ui::ViewPtr bannerViewViewForItemAtIndexReusingView(BannerView& /*banner*/, int /*index*/,
                                                                        platform::ui::ViewPtr /*view*/) {
    return nullptr;
  }
};

class BannerViewDelegate {
 public:
  virtual ~BannerViewDelegate() = default;
  virtual void bannerViewCurrentPageIndex(BannerView& /*banner*/, int /*index*/) {}
  // Answers whether the tap was taken; one that is not goes to the block.
  virtual bool bannerViewDidClickPageAtIndex(BannerView& /*banner*/, int /*index*/) { return false; }
};

class BannerView : public platform::ui::View, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kPageControlWidthPoints = 38;
  static constexpr double kPageControlHeightPoints = 19;
  static constexpr double kPageControlBottomPoints = 25;
  static constexpr double kPageControlScrollSeconds = 0.4;
  // A finger letting go this fast past the first or last page wraps round,
  // as a flick turns any other page.
  static constexpr double kSwipeFlickPointsPerSecond = 300;

  static std::shared_ptr<BannerView> initWithFrame(platform::ui::Rect frame);
  ~BannerView() override;

  void reloadData();
  void setUpAutoScorllTimerFreqPageloadTime(double interval, double duration);
  void stopAutoScorll();
  void pageControlTapped();
  // Automatic paging: a repeating step every timerFreq seconds.
  void startScrolling();
  void stopScrolling();
  void scrollStep();
  // The page shown.
  int currentPage() const;
  platform::ui::ScrollView& pagingView() { return *paging_; }

  void scrollViewWillBeginDragging(platform::ui::ScrollView& sv) override;
  // A swipe on from the last page wraps to the first, one back from the
  // first to the last.
  void scrollViewDidScroll(platform::ui::ScrollView& sv) override;
  void scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& sv, bool willDecelerate) override;
  void scrollViewDidEndDecelerating(platform::ui::ScrollView& sv) override;

  BannerViewDataSource* dataSource = nullptr;  // not owned
  BannerViewDelegate* delegate = nullptr;      // not owned
  std::shared_ptr<platform::ui::PageControl> pageControl;
  int pageNums = 0;
  std::function<platform::ui::ViewPtr(int index, platform::ui::ViewPtr view)> viewForItemAtIndexReusingViewBlock;
  std::function<void(int index)> didClickPageAtIndexBlock;
  std::shared_ptr<platform::Timer> scrollTimer;
  double timerFreq = 0;
  double pageLoadTime = 0;

 private:
  void build(platform::ui::Rect frame);
  void scrollToPage(int page, double seconds);
  void currentItemChanged();
  void tapped();

  std::shared_ptr<platform::ui::ScrollView> paging_;
  std::vector<platform::ui::ViewPtr> items_;
  int shown_ = -1;
  void wrapIfDue();

  int dragStartPage_ = 0;
  int wrapTo_ = -1;
  // The last two offsets of the drag, for the speed the finger let go at.
  struct DragSample {
    platform::Clock::TimePoint at;
    double x = 0;
  };
  DragSample dragSamples_[2];
};
