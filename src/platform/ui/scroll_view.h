// A scroll view: content larger than the bounds, seen through the bounds at
// the content offset (the bounds origin). The offset may go below the top
// (negative) while the user pulls, as pull-to-refresh expects. Dragging is
// driven by beginDragging / dragBy / endDragging (the window's pan or a
// test); it tells the delegate as a scrolling user would.
#pragma once

#include "platform/ui/view.h"

namespace platform::ui {

class ScrollView;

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
};

class ScrollView : public View {
 public:
  ScrollView();
  explicit ScrollView(Rect frame);
  ~ScrollView() override;

  Size contentSize() const { return content_size_; }
  virtual void setContentSize(Size s) { content_size_ = s; }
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
  bool showsVerticalScrollIndicator = true;
  bool showsHorizontalScrollIndicator = true;
  bool scrollsToTop = true;
  ScrollViewDelegate* scrollDelegate = nullptr;  // not owned

  bool isDragging() const { return dragging_; }
  bool isDecelerating() const { return decelerating_; }
  bool isTracking() const { return dragging_; }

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
  // Lets go: the delegate hears did-end-dragging (decelerate when the offset
  // is outside the range, which springs back and ends decelerating).
  void endDragging();
  // A whole flick of the content by the distance.
  void scrollBy(double dx, double dy);
  void scrollRectToVisible(Rect rect, bool animated);
  void scrollToTop();

  bool handleTap(View& hit, Point p) override;

 protected:
  // Called after every change of the offset.
  virtual void didChangeContentOffset() {}

 private:
  void applyOffset(Point p);
  Size content_size_;
  bool dragging_ = false;
  bool decelerating_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::ui
