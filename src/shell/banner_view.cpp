/*
 * Lays the items side by side in a paging scroll view and derives the page shown from its offset
 * alone. Taps on the dots and timer steps go through scrollToPage, drags through the scroll
 * callbacks, and all of them end in currentItemChanged, which updates the dots and tells the
 * delegate once per change. A drag stops the timer, may note a page to wrap to in wrapTo_, and the
 * timer starts again when the deceleration has ended. After changing the data source, the blocks
 * or pageNums, call reloadData.
 */
#include "shell/banner_view.h"

#include <chrono>
#include <cmath>

#include "platform/ui/animation.h"

namespace {

platform::Clock::Duration seconds(double s) {
  return std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(s));
}

}  // namespace

// Built in two steps because build needs weak_from_this, which is still empty inside a
// constructor.
std::shared_ptr<BannerView> BannerView::initWithFrame(platform::ui::Rect frame) {
  auto banner = std::make_shared<BannerView>();
  banner->build(frame);
  return banner;
}

BannerView::~BannerView() {
  if (scrollTimer) scrollTimer->invalidate();
  // The scroll view holds a bare pointer to the banner and may outlive it if someone else keeps
  // it.
  if (paging_) paging_->scrollDelegate = nullptr;
}

void BannerView::build(platform::ui::Rect frame) {
  setFrame(frame);
  clipsToBounds = true;
  paging_ = std::make_shared<platform::ui::ScrollView>(bounds());
  paging_->pagingEnabled = true;
  paging_->showsHorizontalScrollIndicator = false;
  paging_->scrollDelegate = this;
  std::weak_ptr<View> weak = weak_from_this();
  paging_->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    if (auto self = std::static_pointer_cast<BannerView>(weak.lock())) self->tapped();
  }));
  addSubview(paging_);
  pageControl = std::make_shared<platform::ui::PageControl>(
      platform::ui::Rect((frame.width() - kPageControlWidthPoints) / 2, frame.height() - kPageControlBottomPoints,
                         kPageControlWidthPoints, kPageControlHeightPoints));
  pageControl->addTarget(
      [weak](platform::ui::Control&) {
        if (auto self = std::static_pointer_cast<BannerView>(weak.lock())) self->pageControlTapped();
      },
      platform::ui::kValueChanged, this);
  // A tap on the dots moves them when the page it asked for is in view.
  pageControl->defersCurrentPageDisplay = true;
  addSubview(pageControl);
  // No data source can be set yet, so this first load leaves an empty banner with its dots hidden.
  reloadData();
}

void BannerView::reloadData() {
  if (dataSource) {
    // A negative answer keeps pageNums as the owner set it, which is how a banner fed only by the
    // block gets its count.
    if (int n = dataSource->numberOfItemsInBannerView(*this); n >= 0) pageNums = n;
  }
  pageControl->setNumberOfPages(pageNums);
  pageControl->hidden = pageNums <= 1;
  paging_->scrollEnabled = pageNums > 1;
  const double w = bounds().width();
  // The old views are taken off first, then each is offered for reuse at its own index. Views
  // beyond the new count are let go.
  std::vector<platform::ui::ViewPtr> old = std::move(items_);
  items_.clear();
  for (const auto& v : old) {
    if (v) v->removeFromSuperview();
  }
  for (int i = 0; i < pageNums; ++i) {
    platform::ui::ViewPtr reuse = i < static_cast<int>(old.size()) ? old[static_cast<size_t>(i)] : nullptr;
    platform::ui::ViewPtr item;
    if (dataSource) item = dataSource->bannerViewViewForItemAtIndexReusingView(*this, i, reuse);
    if (!item && viewForItemAtIndexReusingViewBlock) item = viewForItemAtIndexReusingViewBlock(i, reuse);
    if (item) {
      item->setFrame(platform::ui::Rect(i * w, 0, w, bounds().height()));
      paging_->addSubview(item);
    }
    // A missing item is stored as null too, so that the position in items_ stays equal to the page
    // number.
    items_.push_back(item);
  }
  paging_->setContentSize({w * std::max(pageNums, 1), bounds().height()});
  // With 5 pages cut to 3 while page 4 is in view, the banner returns to page 0. A page that still
  // exists stays in view.
  if (currentPage() >= pageNums) paging_->setContentOffset({0, 0});
  // Forces a report even if the page number is the same, since its content may be new. A delegate
  // that reloads unconditionally from that report would recurse without end.
  shown_ = -1;
  currentItemChanged();
}

int BannerView::currentPage() const {
  const double w = bounds().width();
  // Rounds to the nearest page: at a width of 320, an offset of 150 gives 0 and 170 gives 1. Past
  // the first edge, -200 gives -1, so callers that use the result as an index must check it.
  return w > 0 ? static_cast<int>(std::lround(paging_->contentOffset().x / w)) : 0;
}

void BannerView::currentItemChanged() {
  const int page = currentPage();
  if (page == shown_) return;
  shown_ = page;
  pageControl->setCurrentPage(page);
  if (delegate) delegate->bannerViewCurrentPageIndex(*this, page);
}

void BannerView::tapped() {
  const int page = currentPage();
  if (page < 0 || page >= pageNums) return;
  // The delegate is asked first, and the block runs only if it declines.
  if (delegate && delegate->bannerViewDidClickPageAtIndex(*this, page)) return;
  if (didClickPageAtIndexBlock) didClickPageAtIndexBlock(page);
}

void BannerView::scrollToPage(int page, double duration) {
  std::weak_ptr<View> weak = weak_from_this();
  const platform::ui::Point target{page * bounds().width(), 0};
  platform::ui::animateWithDuration(duration, [this, target] { paging_->setContentOffset(target); },
                                    [weak](bool) {
                                      if (auto self = std::static_pointer_cast<BannerView>(weak.lock())) {
                                        // The page is read from the offset again rather than taken
                                        // from the request, so a drag in the meantime is reported
                                        // as it really ended.
                                        self->currentItemChanged();
                                      }
                                    });
}

void BannerView::pageControlTapped() { scrollToPage(pageControl->currentPage(), kPageControlScrollSeconds); }

void BannerView::setUpAutoScorllTimerFreqPageloadTime(double interval, double duration) {
  pageLoadTime = duration;
  timerFreq = interval;
  startScrolling();
}

void BannerView::stopAutoScorll() { stopScrolling(); }

void BannerView::startScrolling() {
  // Ends the earlier timer first, so at most one runs. An interval of 0 or less therefore just
  // stops the paging.
  stopScrolling();
  if (timerFreq <= 0) return;
  // The running timer keeps the banner alive until the paging stops.
  auto self = std::static_pointer_cast<BannerView>(shared_from_this());
  scrollTimer = platform::RunLoop::main().scheduleTimer(seconds(timerFreq), true, [self] { self->scrollStep(); });
}

void BannerView::stopScrolling() {
  if (!scrollTimer) return;
  scrollTimer->invalidate();
  scrollTimer.reset();
}

void BannerView::scrollStep() {
  // A step that falls due while the user moves the pages is dropped, not made up for.
  if (paging_->isDragging() || paging_->isDecelerating() || pageNums <= 0) return;
  // With 3 pages the steps go 0, 1, 2, 0.
  const int next = currentPage() + 1 >= pageNums ? 0 : currentPage() + 1;
  scrollToPage(next, pageLoadTime);
}

void BannerView::scrollViewWillBeginDragging(platform::ui::ScrollView& sv) {
  dragStartPage_ = currentPage();
  wrapTo_ = -1;
  // Both samples start out equal, so a drag without movement has a time span of 0 and counts as
  // speed 0.
  dragSamples_[0] = dragSamples_[1] = {platform::Clock::current().now(), sv.contentOffset().x};
  stopScrolling();
}

void BannerView::scrollViewDidScroll(platform::ui::ScrollView& sv) {
  // Deceleration and animated paging move the offset as well, but must not overwrite the finger's
  // last two samples.
  if (!sv.isDragging()) return;
  dragSamples_[0] = dragSamples_[1];
  dragSamples_[1] = {platform::Clock::current().now(), sv.contentOffset().x};
}

void BannerView::scrollViewDidEndDraggingWillDecelerate(platform::ui::ScrollView& sv, bool willDecelerate) {
  const double w = bounds().width();
  if (pageNums <= 1 || w <= 0) return;
  const int last = pageNums - 1;
  const double x = sv.contentOffset().x;
  // Past an edge the content follows the finger at half speed: a quarter
  // page of pull is the half-page drag that turns any other page, and the
  // finger moves twice as fast as the content.
  const double pull = w / 4;
  const double seconds = std::chrono::duration<double>(dragSamples_[1].at - dragSamples_[0].at).count();
  const double fingerSpeed = seconds > 0 ? 2 * (dragSamples_[1].x - dragSamples_[0].x) / seconds : 0;
  // The drag must have begun on the edge page, so one long pull from another page does not wrap.
  // With 3 pages of width 320 the edge is 640 and the pull 80: letting go at 720 wraps. So does
  // 645 if the content last moved 4 points in 0.016 s, a finger speed of 500.
  if (dragStartPage_ == last && x > last * w && (x >= last * w + pull || fingerSpeed >= kSwipeFlickPointsPerSecond)) {
    wrapTo_ = 0;
  } else if (dragStartPage_ == 0 && x < 0 && (x <= -pull || fingerSpeed <= -kSwipeFlickPointsPerSecond)) {
    wrapTo_ = last;
  }
  // If the pages are still moving, the wrap waits for scrollViewDidEndDecelerating, so that the
  // jump does not cut into the movement.
  if (!willDecelerate) wrapIfDue();
}

void BannerView::wrapIfDue() {
  if (wrapTo_ < 0) return;
  const int page = wrapTo_;
  // Cleared before the offset changes, so that one swipe wraps once.
  wrapTo_ = -1;
  paging_->setContentOffset({page * bounds().width(), 0});
  currentItemChanged();
}

void BannerView::scrollViewDidEndDecelerating(platform::ui::ScrollView&) {
  // The wrap comes first, so the page reported is the one finally in view. After a wrap the next
  // call finds nothing new.
  wrapIfDue();
  currentItemChanged();
  if (timerFreq > 0) startScrolling();
}
