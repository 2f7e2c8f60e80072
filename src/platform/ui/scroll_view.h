// A scroll view: content larger than the bounds, seen through the bounds at
// the content offset (the bounds origin). The offset may go below the top
// (negative) while the user pulls, as pull-to-refresh expects. A finger
// dragging over it through the window scrolls it with its own pan gesture
// (beginDragging / dragBy / endDragging, which code may also call); it tells
// the delegate as a scrolling user would. Other objects may watch the
// offset, the content size and the dragging.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "platform/ui/view.h"

namespace platform::ui {

class PanGestureRecognizer;
class ScrollView;

enum class ScrollChange { ContentOffset, ContentSize, Dragging };

// Every operation is optional.
class ScrollViewDelegate {
 public:
  virtual ~ScrollViewDelegate() = default;
  virtual void scrollViewDidScroll(ScrollView&) {}
  virtual void scrollViewWillBeginDragging(ScrollView&) {}
  virtual void scrollViewDidEndDraggingWillDecelerate(ScrollView&, bool /*willDecelerate*/) {}
  virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndDecelerating(ScrollView&) {}
  virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
  virtual void scrollViewDidScrollToTop(ScrollView&) {}
  // Zooming: the view that zooms (none: the view does not zoom), and the
  // zoom's course.
  virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
  virtual void scrollViewWillBeginZoomingWithView(ScrollView&, View*) {}
  virtual void scrollViewDidZoom(ScrollView&) {}
  virtual void scrollViewDidEndZoomingWithViewAtScale(ScrollView&, View*, double /*scale*/) {}
};

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(Rect frame);
  ~ScrollView() override;

  Size contentSize() const { return content_size_; }
  virtual void setContentSize(Size s);
  Point contentOffset() const { return bounds().origin; }
  void setContentOffset(Point offset);
  // Animated: the offset is set now; the delegate hears the end of the
  // scrolling animation on the run loop.
  void setContentOffset(Point offset, bool animated);
  EdgeInsets contentInset;
  EdgeInsets scrollIndicatorInsets;

  bool scrollEnabled = true;
  bool pagingEnabled = false;
  bool bounces = true;
  bool alwaysBounceVertical = false;
  bool alwaysBounceHorizontal = false;
  bool showsVerticalScrollIndicator = true;
  bool showsHorizontalScrollIndicator = true;
  bool scrollsToTop = true;
  // How the content coasts when the finger lets go of it moving: the share
  // of its speed it keeps each millisecond (the platform's "normal" rate is
  // 0.998, its "fast" one 0.99). The content comes to rest the speed times
  // rate / (1 - rate) milliseconds on, within its range. 0, the default,
  // stops it where the finger left it; paging snaps to pages whatever the
  // rate.
  static constexpr double kDecelerationRateNormal = 0.998;
  static constexpr double kDecelerationRateFast = 0.99;
  double decelerationRate = 0;
  ScrollViewDelegate* scrollDelegate = nullptr;  // not owned

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isTracking() const { return dragging_; }
  // Whether a finger drags some scroll view now: timers of the default
  // mode (a page's single tap) wait until every drag has ended.
  static bool anyTracking();

  // Whether a drag along the axis moves the content: it is larger than the
  // bounds (with the insets) or the view always bounces that way.
  bool canScrollHorizontally() const;
  bool canScrollVertically() const;

  // The gesture that scrolls the view under a finger. It begins only for a
  // drag along an axis the view can scroll, so a sideways swipe over a
  // vertical list stays with the row (or the view) that wants it.
  PanGestureRecognizer& panGestureRecognizer() { return *pan_; }

  // Zooming scales the delegate's zooming view: its frame (from its origin)
  // and the content size become its unzoomed size times the scale, and the
  // offset keeps the zoom's centre in place. A pinch through the window
  // zooms between the minimum and maximum scale; it may overshoot while the
  // fingers move and settles within them when they lift.
  double minimumZoomScale = 1;
  double maximumZoomScale = 1;
  bool bouncesZoom = true;
  double zoomScale() const { return zoom_scale_; }
  // Animated zooms report their end to the delegate.
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that the rectangle (in the zooming view's unzoomed
  // coordinates) fills the bounds as far as the scale range allows.
  void zoomToRect(Rect rect, bool animated);
  bool isZooming() const { return zooming_; }
  // A pinch centred at the point (this view's coordinates) that scales the
  // zoom by the factor, in steps (what the window's pinch calls). Answers
  // whether the view zooms.
  bool pinch(Point center, double factor, int steps = 4);

  // Observers hear every change of the offset and of the content size, and
  // the start and end of every drag (a pull-to-refresh or load-more view
  // watching the list it belongs to). Answers an id for removal.
  using Observer = std::function<void(ScrollView&, ScrollChange)>;
  int addObserver(Observer observer);
  void removeObserver(int id);

  // The offsets the content rests between: from -inset.top to the bottom of
  // the content plus the bottom inset (never above the top).
  Point minimumContentOffset() const;
  Point maximumContentOffset() const;
  Point clampedOffset(Point p) const;

  // Dragging, as the finger moves the content (dy > 0 moves the content down,
  // i.e. the offset decreases). Outside the range the content follows at
  // half speed when it bounces.
  void beginDragging();
  void dragBy(double dx, double dy);
  // Lets go, the finger moving at the velocity (points per second, window
  // axes): the delegate hears did-end-dragging. The content then
  // decelerates (the delegate hears it begin and end) when the offset is
  // outside the range and springs back, and, with paging, when it snaps to
  // a page: the nearest one, or after a flick the next one the flick points
  // at. Without paging the content coasts by its deceleration rate, or
  // stops where the finger left it when the rate is 0.
  void endDragging(Point velocity = Point{});
  // A whole flick of the content by the distance.
  void scrollBy(double dx, double dy);
  void scrollRectToVisible(Rect rect, bool animated);
  void scrollToTop();

  bool handleTap(View& hit, Point p) override;

 protected:
  // Called after every change of the offset.
  virtual void didChangeContentOffset() {}
  // The scrolling pan: whether it may begin, and its course. Subclasses may
  // take some drags for themselves (a table's sideways swipe of a row).
  virtual bool panShouldBegin(PanGestureRecognizer& pan);
  virtual void handlePan(PanGestureRecognizer& pan);

 private:
  void applyOffset(Point p);
  void notify(ScrollChange change);
  Point pagedOffset(Point velocity) const;
  Point coastedOffset(Point velocity) const;
  View* zoomingView();
  void applyZoom(double scale, Point center);
  Size content_size_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  Point pan_translation_;
  Point drag_start_offset_;
  double zoom_scale_ = 1;
  bool zooming_ = false;
  std::map<int, std::shared_ptr<Observer>> observers_;
  int next_observer_ = 1;
  bool dragging_ = false;
  bool decelerating_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ui
