#include "platform/ui/scroll_view.h"

#include <algorithm>

#include "platform/run_loop.h"

namespace platform::ui {

namespace {
constexpr auto kScrollAnimation = std::chrono::milliseconds(300);
}

ScrollView::ScrollView() { clipsToBounds = true; }
ScrollView::ScrollView(Rect frame) : View(frame) { clipsToBounds = true; }
ScrollView::~ScrollView() { *alive_ = false; }

Point ScrollView::minimumContentOffset() const {
  return Point{-contentInset.left, -contentInset.top};
}

Point ScrollView::maximumContentOffset() const {
  Point min = minimumContentOffset();
  double maxX = content_size_.width + contentInset.right - bounds().width();
  double maxY = content_size_.height + contentInset.bottom - bounds().height();
  return Point{std::max(min.x, maxX), std::max(min.y, maxY)};
}

Point ScrollView::clampedOffset(Point p) const {
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  return Point{std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

void ScrollView::applyOffset(Point p) {
  if (p == contentOffset()) return;
  setBounds(Rect(p, bounds().size));
  didChangeContentOffset();
  if (scrollDelegate) scrollDelegate->scrollViewDidScroll(*this);
}

void ScrollView::setContentOffset(Point offset) { applyOffset(offset); }

void ScrollView::setContentOffset(Point offset, bool animated) {
  applyOffset(offset);
  if (!animated) return;
  std::weak_ptr<bool> alive = alive_;
  RunLoop::main().performAfterDelay(kScrollAnimation, [this, alive] {
    auto a = alive.lock();
    if (a && *a && scrollDelegate) scrollDelegate->scrollViewDidEndScrollingAnimation(*this);
  });
}

void ScrollView::beginDragging() {
  if (!scrollEnabled || dragging_) return;
  dragging_ = true;
  decelerating_ = false;
  if (scrollDelegate) scrollDelegate->scrollViewWillBeginDragging(*this);
}

void ScrollView::dragBy(double dx, double dy) {
  if (!dragging_) return;
  Point p = contentOffset();
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [&](double v, double d, double min, double max) {
    double next = v - d;
    if (!bounces) return std::clamp(next, min, max);
    // Past an edge the content follows at half the finger's speed.
    if (next < min && d > 0) return v < min ? v - d / 2 : min - (d - (v - min)) / 2;
    if (next > max && d < 0) return v > max ? v - d / 2 : max + (-d - (max - v)) / 2;
    return next;
  };
  bool horizontal = content_size_.width > bounds().width();
  applyOffset(Point{horizontal ? axis(p.x, dx, lo.x, hi.x) : p.x, axis(p.y, dy, lo.y, hi.y)});
}

void ScrollView::endDragging() {
  if (!dragging_) return;
  dragging_ = false;
  Point target = clampedOffset(contentOffset());
  bool decelerate = target != contentOffset();
  if (scrollDelegate) scrollDelegate->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
  if (!decelerate) return;
  decelerating_ = true;
  if (scrollDelegate) scrollDelegate->scrollViewWillBeginDecelerating(*this);
  applyOffset(target);
  decelerating_ = false;
  if (scrollDelegate) scrollDelegate->scrollViewDidEndDecelerating(*this);
}

void ScrollView::scrollBy(double dx, double dy) {
  beginDragging();
  dragBy(-dx, -dy);
  endDragging();
}

void ScrollView::scrollRectToVisible(Rect r, bool animated) {
  Point p = contentOffset();
  Rect visible = bounds();
  if (r.minY() < visible.minY()) {
    p.y = r.minY();
  } else if (r.maxY() > visible.maxY()) {
    p.y = r.maxY() - visible.height();
  }
  if (r.minX() < visible.minX()) {
    p.x = r.minX();
  } else if (r.maxX() > visible.maxX()) {
    p.x = r.maxX() - visible.width();
  }
  setContentOffset(clampedOffset(p), animated);
}

void ScrollView::scrollToTop() {
  if (!scrollsToTop) return;
  applyOffset(minimumContentOffset());
  if (scrollDelegate) scrollDelegate->scrollViewDidScrollToTop(*this);
}

bool ScrollView::handleTap(View&, Point) { return false; }

}  // namespace platform::ui
