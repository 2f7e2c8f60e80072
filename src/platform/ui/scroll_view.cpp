#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/run_loop.h"
#include "platform/ui/gesture_recognizer.h"

namespace platform::ui {

namespace {
constexpr auto kScrollAnimation = std::chrono::milliseconds(300);
// A finger leaving a paging view faster than this turns the page.
constexpr double kPagingFlickPointsPerSecond = 300;
// Scroll views a finger drags (the interface runs on the main thread).
int g_tracking = 0;
}  // namespace

bool ScrollView::anyTracking() { return g_tracking > 0; }

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(Rect frame) : View(frame) {
  clipsToBounds = true;
  pan_ = std::make_shared<PanGestureRecognizer>(
      [this](GestureRecognizer& g) { handlePan(static_cast<PanGestureRecognizer&>(g)); });
  pan_->shouldBegin = [this](GestureRecognizer& g) { return panShouldBegin(static_cast<PanGestureRecognizer&>(g)); };
  addGestureRecognizer(pan_);
}

ScrollView::~ScrollView() {
  *alive_ = false;
  if (dragging_) --g_tracking;
}

void ScrollView::setContentSize(Size s) {
  if (s == content_size_) return;
  content_size_ = s;
  notify(ScrollChange::ContentSize);
}

bool ScrollView::canScrollHorizontally() const {
  return alwaysBounceHorizontal ||
         content_size_.width + contentInset.left + contentInset.right > bounds().width();
}

bool ScrollView::canScrollVertically() const {
  return alwaysBounceVertical ||
         content_size_.height + contentInset.top + contentInset.bottom > bounds().height();
}

int ScrollView::addObserver(Observer observer) {
  if (!observer) return 0;
  int id = next_observer_++;
  observers_[id] = std::make_shared<Observer>(std::move(observer));
  return id;
}

void ScrollView::removeObserver(int id) { observers_.erase(id); }

void ScrollView::notify(ScrollChange change) {
  if (observers_.empty()) return;
  auto keep = alive_;
  auto observers = observers_;
  for (auto& [id, fn] : observers) {
    if (!*keep) return;  // an observer destroyed the view
    if (observers_.count(id)) (*fn)(*this, change);
  }
}

bool ScrollView::panShouldBegin(PanGestureRecognizer& pan) {
  if (!scrollEnabled) return false;
  Point t = pan.translationInView(this);
  bool sideways = std::abs(t.x) > std::abs(t.y);
  if (!(sideways ? canScrollHorizontally() : canScrollVertically())) return false;
  // Already at its edge the way the finger pushes, a view leaves the drag to
  // an enclosing scroll view that moves that way (a zoomed picture at its
  // side lets the pages turn).
  Point at = contentOffset(), lo = minimumContentOffset(), hi = maximumContentOffset();
  double d = sideways ? t.x : t.y;
  bool atEdge = sideways ? (d > 0 ? at.x <= lo.x : at.x >= hi.x) : (d > 0 ? at.y <= lo.y : at.y >= hi.y);
  if (!atEdge) return true;
  for (View* v = superview(); v; v = v->superview()) {
    auto* outer = dynamic_cast<ScrollView*>(v);
    if (outer && outer->scrollEnabled && (sideways ? outer->canScrollHorizontally() : outer->canScrollVertically())) {
      return false;
    }
  }
  return true;
}

void ScrollView::handlePan(PanGestureRecognizer& pan) {
  Point t = pan.translationInView(this);
  switch (pan.state()) {
    case GestureState::Began:
      // The content follows the whole way the finger went, also the first
      // points before the drag was told from a tap.
      pan_translation_ = Point{};
      beginDragging();
      [[fallthrough]];
    case GestureState::Changed:
      dragBy(t.x - pan_translation_.x, t.y - pan_translation_.y);
      pan_translation_ = t;
      break;
    case GestureState::Ended:
      endDragging(pan.velocityInView(this));
      break;
    case GestureState::Cancelled:
      endDragging();
      break;
    default:
      break;
  }
}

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
  auto keep = alive_;
  didChangeContentOffset();
  if (scrollDelegate) scrollDelegate->scrollViewDidScroll(*this);
  if (*keep) notify(ScrollChange::ContentOffset);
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
  ++g_tracking;
  decelerating_ = false;
  drag_start_offset_ = contentOffset();
  if (scrollDelegate) scrollDelegate->scrollViewWillBeginDragging(*this);
  notify(ScrollChange::Dragging);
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
  // An axis the view cannot scroll keeps its offset.
  applyOffset(Point{canScrollHorizontally() ? axis(p.x, dx, lo.x, hi.x) : p.x,
                    canScrollVertically() ? axis(p.y, dy, lo.y, hi.y) : p.y});
}

Point ScrollView::pagedOffset(Point velocity) const {
  Point p = contentOffset();
  Point lo = minimumContentOffset(), hi = maximumContentOffset();
  auto axis = [](double offset, double start, double v, double page, double min, double max) {
    if (page <= 0) return std::clamp(offset, min, max);
    double index = std::round(offset / page);
    // A flick turns one page on from where the drag began, the way it points
    // (a finger moving left or up shows the next page).
    if (std::abs(v) >= kPagingFlickPointsPerSecond) index = std::round(start / page) + (v < 0 ? 1 : -1);
    return std::clamp(index * page, min, max);
  };
  Size page = bounds().size;
  return Point{canScrollHorizontally() ? axis(p.x, drag_start_offset_.x, velocity.x, page.width, lo.x, hi.x) : p.x,
               canScrollVertically() ? axis(p.y, drag_start_offset_.y, velocity.y, page.height, lo.y, hi.y) : p.y};
}

Point ScrollView::coastedOffset(Point velocity) const {
  Point p = contentOffset();
  if (decelerationRate <= 0 || decelerationRate >= 1) return clampedOffset(p);
  // The speed falls by the rate each millisecond: the distance still to go
  // is the geometric sum of the steps. A finger moving up or left moves the
  // offset on.
  const double milliseconds = decelerationRate / (1 - decelerationRate);
  if (canScrollHorizontally()) p.x -= velocity.x * milliseconds / 1000;
  if (canScrollVertically()) p.y -= velocity.y * milliseconds / 1000;
  return clampedOffset(p);
}

void ScrollView::endDragging(Point velocity) {
  if (!dragging_) return;
  dragging_ = false;
  --g_tracking;
  auto keep = alive_;
  Point target = pagingEnabled ? pagedOffset(velocity) : coastedOffset(velocity);
  // A paging view that moved always settles on its page, so that whoever
  // follows the page hears the end of the deceleration even when the drag
  // happened to stop right on a page.
  bool decelerate = target != contentOffset() || (pagingEnabled && contentOffset() != drag_start_offset_);
  if (scrollDelegate) scrollDelegate->scrollViewDidEndDraggingWillDecelerate(*this, decelerate);
  if (!*keep) return;
  notify(ScrollChange::Dragging);
  if (!*keep || !decelerate) return;
  decelerating_ = true;
  if (scrollDelegate) scrollDelegate->scrollViewWillBeginDecelerating(*this);
  if (!*keep) return;
  applyOffset(target);
  if (!*keep) return;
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

View* ScrollView::zoomingView() {
  View* v = scrollDelegate ? scrollDelegate->viewForZoomingInScrollView(*this) : nullptr;
  return v && v->isDescendantOfView(this) ? v : nullptr;
}

void ScrollView::applyZoom(double scale, Point center) {
  View* v = zoomingView();
  if (!v || scale <= 0) return;
  Rect f = v->frame();
  double k = scale / zoom_scale_;
  Size base{f.width() / zoom_scale_, f.height() / zoom_scale_};
  // The content point under the centre stays under it.
  Point offset = contentOffset();
  Point inView{center.x - offset.x, center.y - offset.y};
  Point content{(center.x - f.minX()) * k + f.minX(), (center.y - f.minY()) * k + f.minY()};
  zoom_scale_ = scale;
  Size zoomed{base.width * scale, base.height * scale};
  v->setFrame(Rect(f.origin, zoomed));
  setContentSize(zoomed);
  Point next{content.x - inView.x, content.y - inView.y};
  applyOffset(zooming_ ? next : clampedOffset(next));
  if (scrollDelegate) scrollDelegate->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(double scale, bool animated) {
  View* v = zoomingView();
  if (!v) return;
  scale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
  Rect b = bounds();
  if (scale != zoom_scale_) applyZoom(scale, Point{b.midX(), b.midY()});
  applyOffset(clampedOffset(contentOffset()));
  if (animated && scrollDelegate) scrollDelegate->scrollViewDidEndZoomingWithViewAtScale(*this, v, zoom_scale_);
}

void ScrollView::zoomToRect(Rect rect, bool animated) {
  View* v = zoomingView();
  if (!v || rect.width() <= 0 || rect.height() <= 0) return;
  Rect b = bounds();
  double scale = std::min(b.width() / rect.width(), b.height() / rect.height());
  scale = std::clamp(scale, minimumZoomScale, std::max(minimumZoomScale, maximumZoomScale));
  if (scale != zoom_scale_) applyZoom(scale, Point{b.midX(), b.midY()});
  // The rectangle's centre comes to the middle of the bounds.
  Point origin = v->frame().origin;
  Point mid{origin.x + rect.midX() * scale, origin.y + rect.midY() * scale};
  applyOffset(clampedOffset(Point{mid.x - b.width() / 2, mid.y - b.height() / 2}));
  if (animated && scrollDelegate) scrollDelegate->scrollViewDidEndZoomingWithViewAtScale(*this, v, zoom_scale_);
}

bool ScrollView::pinch(Point center, double factor, int steps) {
  View* v = zoomingView();
  double hi = std::max(minimumZoomScale, maximumZoomScale);
  if (!v || hi <= minimumZoomScale || factor <= 0) return false;
  auto keep = alive_;
  zooming_ = true;
  if (scrollDelegate) scrollDelegate->scrollViewWillBeginZoomingWithView(*this, v);
  if (!*keep) return true;
  double start = zoom_scale_;
  steps = std::max(1, steps);
  // The fingers stay where they are on the screen while the content moves.
  Point onScreen{center.x - contentOffset().x, center.y - contentOffset().y};
  auto here = [&] { return Point{onScreen.x + contentOffset().x, onScreen.y + contentOffset().y}; };
  for (int i = 1; i <= steps && *keep; ++i) {
    double s = start * std::pow(factor, static_cast<double>(i) / steps);
    // Past the range the zoom follows at a quarter of the pinch, or not at
    // all without bouncing.
    if (s > hi) s = bouncesZoom ? hi + (s - hi) / 4 : hi;
    if (s < minimumZoomScale) s = bouncesZoom ? minimumZoomScale - (minimumZoomScale - s) / 4 : minimumZoomScale;
    if (s != zoom_scale_) applyZoom(s, here());
  }
  if (!*keep) return true;
  zooming_ = false;
  double settled = std::clamp(zoom_scale_, minimumZoomScale, hi);
  if (settled != zoom_scale_) applyZoom(settled, here());
  applyOffset(clampedOffset(contentOffset()));
  if (*keep && scrollDelegate) scrollDelegate->scrollViewDidEndZoomingWithViewAtScale(*this, v, zoom_scale_);
  return true;
}

}  // namespace platform::ui
