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
  bool deviceDidRotateTo(InterfaceOrientation orientation);

  View* firstResponder() const { return first_responder_; }
  // Called by View; shows or hides the keyboard as text input starts or ends.
  void setFirstResponder(View* v);
  // While true, a responder change keeps the keyboard up (focus moving from
  // one text input to another).
  void setKeepsKeyboard(bool keep) { keeps_keyboard_ = keep; }

  // Touches. Each returns false when the application ignores touches.
  bool touchDown(Point p);
  bool touchMove(Point p);
  bool touchUp(Point p);
  bool tap(Point p);
  // A press that is held past every long-press duration without waiting.
  bool longPress(Point p);
  // A drag from one point to another in the given number of equal moves.
  bool pan(Point from, Point to, int steps = 4);

 private:
  struct Tracking {
    std::weak_ptr<View> hit;
    std::weak_ptr<View> control;
    std::vector<std::shared_ptr<GestureRecognizer>> gestures;
    bool active = false;
  };
  void beginTracking(Point p);

  std::shared_ptr<ViewController> root_;
  View* first_responder_ = nullptr;
  bool visible_ = false;
  bool keeps_keyboard_ = false;
  InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
  Tracking tracking_;
};

}  // namespace platform::ui
