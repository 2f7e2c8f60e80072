/*
 * Holds the state behind a switch, an activity indicator and a page control. The paths a touch
 * takes, touchUp and tapSide, send value-changed, while the setters change the state silently.
 */
#include "platform/ui/simple_controls.h"

#include <algorithm>

namespace platform::ui {

Switch::Switch() : Switch(Rect()) {}
// Only the origin of the frame is used; the size is fixed.
Switch::Switch(Rect frame) : Control(Rect(frame.origin, Size{kWidthPoints, kHeightPoints})) {}

void Switch::setOn(bool on, bool) { on_ = on; }

void Switch::touchUp(bool inside) {
  // Read before the base call, which may clear the highlight.
  bool tracking = highlighted();
  Control::touchUp(inside);
  if (tracking && inside) {
    on_ = !on_;
    sendActionsForControlEvents(kValueChanged);
  }
}

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : style_(style) {
  double side = style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
  setFrame(Rect(0, 0, side, side));
  hidden = hidesWhenStopped;
  userInteractionEnabled = false;
  if (style == ActivityIndicatorViewStyle::Gray) color = Color::gray();
}

void ActivityIndicatorView::startAnimating() {
  animating_ = true;
  hidden = false;
}

void ActivityIndicatorView::stopAnimating() {
  animating_ = false;
  if (hidesWhenStopped) hidden = true;
}

PageControl::PageControl() = default;
PageControl::PageControl(Rect frame) : Control(frame) {}

void PageControl::setNumberOfPages(int n) {
  pages_ = std::max(0, n);
  // Keeps the page in range when pages go away: on page 4 of 5, a new count of 3 gives page 2. No
  // pages gives 0.
  current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
  displayed_ = std::clamp(displayed_, 0, std::max(0, pages_ - 1));
  if (hidesForSinglePage) hidden = pages_ <= 1;
}

void PageControl::setCurrentPage(int page) {
  current_ = std::clamp(page, 0, std::max(0, pages_ - 1));
  displayed_ = current_;
}

void PageControl::tapSide(bool right) {
  int before = current_;
  current_ = std::clamp(current_ + (right ? 1 : -1), 0, std::max(0, pages_ - 1));
  if (!defersCurrentPageDisplay) displayed_ = current_;
  // A tap at either end leaves the page unchanged and sends nothing.
  if (current_ != before) sendActionsForControlEvents(kValueChanged);
}

}  // namespace platform::ui
