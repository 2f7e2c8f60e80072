/*
 * Turns touch points into gesture, view and control events, shows and rotates the root controller,
 * and keeps the keyboard in step with the first responder. beginTracking records in tracking_ what
 * a touch hit; touchMove and touchUp work from that record and answer false without one. Gestures
 * hear each step first, because one that takes the touch cancels it for the view and the control.
 * After a lift only its place, time and tap count stay, for counting the next tap. tap, longPress
 * and pan are built from these three calls, while pinch goes directly to a scroll view.
 */
#include "platform/ui/window.h"

#include "platform/ui/alert_view.h"

#include <algorithm>
#include <cmath>

#include "platform/run_loop.h"

#include "platform/ui/application.h"
#include "platform/ui/button.h"
#include "platform/ui/control.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

Window::Window() : View(Screen::bounds()) {}
Window::Window(Rect frame) : View(frame) {}

// makeKeyAndVisible hands the application a plain pointer to this window, so it has to be
// withdrawn before the window goes.
Window::~Window() { Application::shared().removeWindow(this); }

// In a window not yet visible the controller is only stored, and makeKeyAndVisible shows it later.
// In a visible one the old root leaves completely before the new one enters. Null leaves the
// window without a root.
void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
  if (root_ == vc) return;
  if (root_ && visible_) {
    root_->beginAppearanceTransition(false, false);
    root_->view()->removeFromSuperview();
    root_->endAppearanceTransition();
  }
  root_ = std::move(vc);
  // The root's view loads when the window shows.
  if (!root_ || !visible_) return;
  // Loads and sizes the view before the transition begins, so the controller finds it at its final
  // size when it hears that it will appear.
  root_->view()->setFrame(bounds());
  root_->beginAppearanceTransition(true, false);
  addSubview(root_->view());
  root_->endAppearanceTransition();
}

void Window::makeKeyAndVisible() {
  Application::shared().setKeyWindow(this);
  Application::shared().addWindow(this);
  // A second call makes the window key again but does not repeat the root's appearance calls.
  if (visible_) return;
  visible_ = true;
  hidden = false;
  if (root_) {
    root_->view()->setFrame(bounds());
    root_->beginAppearanceTransition(true, false);
    addSubview(root_->view());
    root_->endAppearanceTransition();
  }
  layoutIfNeeded();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

ViewController* Window::topViewController() const {
  ViewController* vc = root_.get();
  if (!vc) return nullptr;
  while (vc->presentedViewController()) vc = vc->presentedViewController();
  return vc->frontmostChild();
}

bool Window::deviceDidRotateTo(InterfaceOrientation orientation) {
  if (!root_ || orientation == orientation_) return false;
  // The root (or the page it presents last) answers for the turn itself; a
  // container answers as its own rules say (a navigation controller as
  // itself unless the application gave it rules, a tab controller as its
  // selected tab).
  ViewController* asked = root_.get();
  while (asked->presentedViewController()) asked = asked->presentedViewController();
  // Before system version 6 one method answers for the given orientation. From 6 on the controller
  // must both autorotate at all and have the orientation in its mask.
  if (Device::current().systemVersionBefore(6)) {
    if (!asked->shouldAutorotateToInterfaceOrientation(orientation)) return false;
  } else {
    if (!asked->shouldAutorotate()) return false;
    // The mask has one bit for each orientation, at the position of its enum value: a value of 3
    // tests bit 8.
    const unsigned bit = 1u << static_cast<unsigned>(orientation);
    if ((asked->supportedInterfaceOrientations() & bit) == 0) return false;
  }
  // What the root shows (and any page it presents) hears of the turn first,
  // then takes the turned bounds: the screen stays upright, the window and
  // the pages in it are as wide as the screen is high in landscape.
  std::vector<ViewController*> shown;
  // Collected once, so that the views resized below belong to the same controllers that heard of
  // the turn, even if a callback presents another page.
  for (ViewController* vc = root_.get(); vc; vc = vc->presentedViewController()) shown.push_back(vc);
  for (ViewController* vc : shown) vc->willRotateToInterfaceOrientation(orientation, kRotationSeconds);
  orientation_ = orientation;
  const Size size = frame().size;
  const bool landscape =
      orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
  // Sorting the sides makes the result independent of the current orientation: 320 by 480 becomes
  // 480 by 320 in landscape, and a turn from one landscape to the other keeps the size.
  const double longer = std::max(size.width, size.height), shorter = std::min(size.width, size.height);
  setFrame(Rect(frame().origin.x, frame().origin.y, landscape ? longer : shorter, landscape ? shorter : longer));
  for (ViewController* vc : shown) {
    // isViewLoaded comes first because asking for the view would load it. Views that sit deeper
    // than the window itself are left to their parents' layout.
    if (vc->isViewLoaded() && vc->view()->superview() == this) vc->view()->setFrame(bounds());
  }
  layoutIfNeeded();
  return true;
}

// The responder is not owned. Null or a view without text input hides the keyboard, unless
// keeps_keyboard_ is set while focus moves between inputs.
void Window::setFirstResponder(View* v) {
  first_responder_ = v;
  if (v && v->showsKeyboard()) {
    Keyboard::shared().show();
  } else if (!keeps_keyboard_) {
    Keyboard::shared().hide();
  }
}

namespace {
// Taps count up when the next one comes this soon and this close.
constexpr auto kMultiTapInterval = std::chrono::milliseconds(350);
// Measured in a straight line from the last lift to the next touch down, limit included: 12 across
// and 16 down is exactly 20 and still counts.
constexpr double kMultiTapDistancePoints = 20;
}  // namespace

// Starts from an empty record, so nothing of an earlier touch carries over. When nothing is hit
// the record stays inactive.
void Window::beginTracking(Point p) {
  tracking_ = Tracking{};
  View* hit = hitTest(p);
  if (!hit) return;
  tracking_.active = true;
  tracking_.start = p;
  // Held weakly, as are the controls, because a handler may remove and destroy the view while the
  // finger is still down.
  tracking_.hit = hit->weak_from_this();
  // A button, switch or page control takes its own single tap: a one-tap
  // recognizer above it does not see the touch.
  bool tapTakenByControl = false;
  // Climbs from the hit view to the root, which puts the deepest gestures first. A view's
  // recognizers are looked at before the view itself is tested as a control, so a button's own
  // one-tap recognizer stays and only those above it are skipped. A two-tap recognizer above a
  // button still sees the touch.
  for (View* v = hit; v; v = v->superview()) {
    for (auto& g : v->gestureRecognizers()) {
      if (!g->enabled) continue;
      auto* tap = dynamic_cast<TapGestureRecognizer*>(g.get());
      if (tapTakenByControl && tap && tap->numberOfTapsRequired == 1) continue;
      tracking_.gestures.push_back(g);
    }
    // The innermost control wins; controls further up do not replace it.
    if (auto* c = dynamic_cast<Control*>(v); c && tracking_.control.expired()) {
      tracking_.control = c->weak_from_this();
      tapTakenByControl = dynamic_cast<Button*>(c) || dynamic_cast<Switch*>(c) || dynamic_cast<PageControl*>(c);
    }
  }
  Touch& t = tracking_.touch;
  t.phase = TouchPhase::Began;
  t.location = t.previousLocation = p;
  t.timestamp = Clock::current().now();
  t.view = hit;
  bool again = last_tap_count_ > 0 && t.timestamp - last_up_time_ <= kMultiTapInterval &&
               std::hypot(p.x - last_up_.x, p.y - last_up_.y) <= kMultiTapDistancePoints;
  // A touch 300 ms after a first tap and 5 points away gets count 2, and the next one as near gets
  // 3. Too late or too far starts again at 1.
  t.tapCount = again ? last_tap_count_ + 1 : 1;
  auto& gs = tracking_.gestures;
  // Runs last because the filters are given the finished touch. A recognizer refused here hears
  // nothing more of this touch.
  gs.erase(std::remove_if(gs.begin(), gs.end(),
                          [&](const auto& g) { return g->shouldReceiveTouch && !g->shouldReceiveTouch(*g, t); }),
           gs.end());
}

// Null when no control was hit or it has been destroyed since. The shared pointer keeps the
// control alive while the caller delivers an event.
std::shared_ptr<Control> Window::trackedControl() const {
  return std::dynamic_pointer_cast<Control>(tracking_.control.lock());
}

void Window::moveTouch(Point p, TouchPhase phase) {
  Touch& t = tracking_.touch;
  t.previousLocation = t.location;
  t.location = p;
  t.phase = phase;
  t.timestamp = Clock::current().now();
}

void Window::cancelViewTouches() {
  // The cancel is delivered once for a touch; later moves and the lift then reach gestures only.
  if (tracking_.cancelled) return;
  tracking_.cancelled = true;
  tracking_.touch.phase = TouchPhase::Cancelled;
  if (auto hit = tracking_.hit.lock()) hit->touchesCancelled(tracking_.touch);
  if (auto c = trackedControl()) {
    // The control is lent the touch for the length of the call only, since the record it points
    // into is reset when the touch ends.
    c->setTouch(&tracking_.touch);
    c->touchCancelled();
    c->setTouch(nullptr);
  }
}

bool Window::touchDown(Point p) {
  if (Application::shared().isIgnoringInteractionEvents()) return false;
  beginTracking(p);
  // A touch that hits nothing still answers true here, but touchUp then answers false, and so does
  // tap.
  if (!tracking_.active) return true;
  // A copy, because an action may end this touch or start another and so change the list in
  // tracking_ during the loop.
  auto gestures = tracking_.gestures;
  for (auto& g : gestures) g->touchesBegan(p);
  if (auto hit = tracking_.hit.lock()) hit->touchesBegan(tracking_.touch);
  if (auto c = trackedControl()) {
    c->setTouch(&tracking_.touch);
    c->touchDown();
    c->setTouch(nullptr);
  }
  return true;
}

bool Window::touchMove(Point p) {
  if (!tracking_.active) return false;
  moveTouch(p, TouchPhase::Moved);
  // Measured from the starting point, and never cleared: a finger that wanders off and comes back
  // is still no tap.
  if (std::hypot(p.x - tracking_.start.x, p.y - tracking_.start.y) > TapGestureRecognizer::kAllowableMovementPoints) {
    tracking_.strayed = true;
  }
  auto gestures = tracking_.gestures;
  auto recognising = [&](const GestureRecognizer* except) {
    for (auto& g : gestures) {
      if (g.get() != except && g->isRecognizing()) return g.get();
    }
    return static_cast<GestureRecognizer*>(nullptr);
  };
  for (auto& g : gestures) {
    // One gesture takes the touch; the ones that have not begun fail.
    if (g->state() == GestureState::Possible && recognising(g.get())) {
      g->failIfPossible();
      continue;
    }
    g->touchesMoved(p);
  }
  if (!tracking_.active) return true;  // an action ended the touch
  GestureRecognizer* taker = recognising(nullptr);
  // A taker that does not cancel touches lets the view and control go on hearing the moves.
  if (taker && taker->cancelsTouchesInView) cancelViewTouches();
  if (tracking_.cancelled) return true;
  if (auto hit = tracking_.hit.lock()) hit->touchesMoved(tracking_.touch);
  if (auto c = trackedControl()) {
    c->setTouch(&tracking_.touch);
    c->touchMoved(c->pointInside(c->convertPointFromView(p, nullptr)));
    c->setTouch(nullptr);
  }
  return true;
}

bool Window::touchUp(Point p) {
  if (!tracking_.active) return false;
  moveTouch(p, TouchPhase::Ended);
  // The record is moved out before any handler runs, so a handler may start a new touch without
  // this one overwriting it.
  Tracking t = std::move(tracking_);
  tracking_ = Tracking{};
  last_up_ = p;
  last_up_time_ = t.touch.timestamp;
  last_tap_count_ = t.touch.tapCount;
  // A continuous gesture that is under way takes the touch from the others.
  bool continuing = false;
  // Settled before any gesture hears the lift, because ending a gesture changes its state and
  // would alter the answer for the next one.
  for (auto& g : t.gestures) continuing = continuing || g->isRecognizing();
  bool recognised = false;
  for (auto& g : t.gestures) {
    if (continuing && !g->isRecognizing()) {
      g->touchesCancelled();
      continue;
    }
    g->touchesEnded(p);
    // A gesture that ended with this lift takes the touch as well: the view and control below then
    // hear a cancel, not a tap.
    if (g->state() == GestureState::Ended && g->cancelsTouchesInView) recognised = true;
  }
  // The view and control heard their cancel during the move.
  if (t.cancelled) return true;
  auto hit = t.hit.lock();
  auto control = std::dynamic_pointer_cast<Control>(t.control.lock());
  if (recognised) t.touch.phase = TouchPhase::Cancelled;
  if (hit) {
    if (recognised) {
      hit->touchesCancelled(t.touch);
    } else {
      hit->touchesEnded(t.touch);
    }
  }
  if (control) {
    control->setTouch(&t.touch);
    if (recognised) {
      control->touchCancelled();
    } else {
      control->touchUp(control->pointInside(control->convertPointFromView(p, nullptr)));
    }
    control->setTouch(nullptr);
    // A control keeps its touch, so the views above it get no handleTap.
    return true;
  }
  if (recognised) return true;
  // Plain views pass a tap up the tree (a table selects the row); a drag
  // that was taken by no gesture is no tap.
  if (t.strayed) return true;
  // self() gives a shared pointer, which keeps each view alive while its handler runs, even if the
  // handler takes it out of the tree. The first view that answers true ends the climb.
  for (auto v = hit; v; v = v->superview() ? v->superview()->self() : nullptr) {
    if (v->handleTap(*hit, p)) break;
  }
  return true;
}

bool Window::tap(Point p) { return touchDown(p) && touchUp(p); }

View* Window::hitTest(Point p) {
  // The shared pointer keeps the panel alive during the test. Other panels, and sheets without
  // content of their own, leave the normal hit test in place.
  auto front = ModalPanel::frontPanel();
  if (auto* sheet = dynamic_cast<ActionSheet*>(front.get()); sheet && sheet->hasContent()) {
    return sheet->hitTestContent(convertPointToView(p, nullptr), bounds());
  }
  return View::hitTest(p);
}

bool Window::longPress(Point p) {
  if (!touchDown(p)) return false;
  for (auto& g : tracking_.gestures) {
    if (auto* lp = dynamic_cast<LongPressGestureRecognizer*>(g.get())) lp->pressDurationElapsed();
  }
  return touchUp(p);
}

bool Window::pan(Point from, Point to, int steps) {
  if (!touchDown(from)) return false;
  // Fewer than one step counts as one. Going from 0 to 100 in 4 steps moves to 25, 50, 75 and 100,
  // so the last move is already at the lifting point.
  steps = steps < 1 ? 1 : steps;
  for (int i = 1; i <= steps; ++i) {
    double f = static_cast<double>(i) / steps;
    touchMove(Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  return touchUp(to);
}

bool Window::pinch(Point center, double factor, int steps) {
  if (Application::shared().isIgnoringInteractionEvents()) return false;
  for (View* v = hitTest(center); v; v = v->superview()) {
    auto* scroll = dynamic_cast<ScrollView*>(v);
    if (!scroll) continue;
    // Keeps the scroll view alive through its own callbacks. One that refuses the pinch passes it
    // on to the next scroll view further out.
    auto keep = scroll->self();
    if (scroll->pinch(scroll->convertPointFromView(center, nullptr), factor, steps)) return true;
  }
  return false;
}

bool Window::pan(Point from, Point to, int steps, double seconds) {
  if (!touchDown(from)) return false;
  steps = steps < 1 ? 1 : steps;
  auto step = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds / steps));
  for (int i = 1; i <= steps; ++i) {
    // Waits before each move, not after: 0.3 seconds in 3 steps waits 0.1 before each, and the
    // lift follows the last move at once, so no pause lowers the measured speed. Timers and posted
    // tasks run meanwhile and may change the views.
    RunLoop::main().runFor(step);
    double f = static_cast<double>(i) / steps;
    touchMove(Point{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  return touchUp(to);
}

}  // namespace platform::ui
