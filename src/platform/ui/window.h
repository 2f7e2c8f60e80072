// The window: root of the view tree, holder of the root view controller and
// the first responder, and the place touches enter. Touch points are in
// window coordinates (the window fills the screen).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class Control;
class GestureRecognizer;
class ViewController;

class Window : public View {
 public:
  Window();
  explicit Window(Rect frame);
  ~Window() override;

  Window* window() const override { return const_cast<Window*>(this); }

  void setRootViewController(std::shared_ptr<ViewController> vc);
  ViewController* rootViewController() const { return root_.get(); }
  // Makes this the key window and shows the root controller (its appearance
  // calls run now).
  void makeKeyAndVisible();
  bool isVisible() const { return visible_; }
  bool isKeyWindow() const;

  // The controller whose screen is in front: the last one presented over the
  // root, and inside it the top of a navigation stack or the selected tab.
  ViewController* topViewController() const;

  // The interface's orientation. A turn of the device turns it when the
  // front controller autorotates and supports the new orientation; answers
  // whether it turned.
  InterfaceOrientation interfaceOrientation() const { return orientation_; }
  // The turn as the root (or the page presented over it) allows it; true
  // when the interface turned.
  bool deviceDidRotateTo(InterfaceOrientation orientation);
  static constexpr double kRotationSeconds = 0.3;
  bool isLandscape() const {
    return orientation_ == InterfaceOrientation::LandscapeLeft || orientation_ == InterfaceOrientation::LandscapeRight;
  }

  View* firstResponder() const { return first_responder_; }
  // Called by View; shows or hides the keyboard as text input starts or ends.
  void setFirstResponder(View* v);
  // While true, a responder change keeps the keyboard up (focus moving from
  // one text input to another).
  void setKeepsKeyboard(bool keep) { keeps_keyboard_ = keep; }

  // Touches. Each returns false when the application ignores touches. The
  // gestures of the touched view and its ancestors see the touch, deepest
  // first; once one is recognised the others that have not begun fail, and
  // the touched view and control hear the touch cancelled when the gesture
  // cancels touches in view (a drag over a button scrolls, it does not tap).
  bool touchDown(Point p);
  bool touchMove(Point p);
  bool touchUp(Point p);
  bool tap(Point p);
  // While an action sheet that holds views of its own is in front, touches
  // go to those views (and to nothing under the sheet).
  View* hitTest(Point p) override;
  // A press that is held past every long-press duration without waiting.
  bool longPress(Point p);
  // A drag from one point to another in the given number of equal moves.
  bool pan(Point from, Point to, int steps = 4);
  // The same drag lasting the given time on the clock (the run loop runs
  // between the moves), so that gestures measure its speed.
  bool pan(Point from, Point to, int steps, double seconds);

  // Two fingers spreading (factor above 1) or closing around the point:
  // the innermost zooming scroll view under it zooms. False when none does
  // or touches are ignored.
  bool pinch(Point center, double factor, int steps = 4);

  // The touch being delivered, or null.
  const Touch* currentTouch() const { return tracking_.active ? &tracking_.touch : nullptr; }

 private:
  struct Tracking {
    std::weak_ptr<View> hit;
    std::weak_ptr<View> control;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures;
    bool active = false;
    bool cancelled = false;  // a gesture took the touch from the view
    // The finger went further from where it came down than a tap may.
    bool strayed = false;
    Point start;
    Touch touch;
  };
  void beginTracking(Point p);
  void moveTouch(Point p, TouchPhase phase);
  void cancelViewTouches();
  std::shared_ptr<Control> trackedControl() const;

  std::shared_ptr<ViewController> root_;
  View* first_responder_ = nullptr;
  bool visible_ = false;
  bool keeps_keyboard_ = false;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  Tracking tracking_;
  // The last lifted touch, for counting taps.
  Point last_up_;
  Clock::TimePoint last_up_time_{};
  int last_tap_count_ = 0;
};

}  // namespace platform::ui
