// Controls: views that turn touches into target-action events.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

enum ControlEvents : unsigned {
  kTouchDown = 1u << 0,
  kTouchDragInside = 1u << 2,
  kTouchDragOutside = 1u << 3,
  kTouchUpInside = 1u << 6,
  kTouchUpOutside = 1u << 7,
  kTouchCancel = 1u << 8,
  kValueChanged = 1u << 12,
  kEditingDidBegin = 1u << 16,
  kEditingChanged = 1u << 17,
  kEditingDidEnd = 1u << 18,
  kEditingDidEndOnExit = 1u << 19,
  kAllTouchEvents = 0xFFFu,
  kAllEvents = 0xFFFFFFFFu,
};

// Bit set; Normal is the empty set.
enum ControlState : unsigned {
  kStateNormal = 0,
  kStateHighlighted = 1u << 0,
  kStateDisabled = 1u << 1,
  kStateSelected = 1u << 2,
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;
  using View::View;

  // `owner` identifies the target for removeTarget (may be null).
  void addTarget(Action action, unsigned events, const void* owner = nullptr);
  // Removes the owner's actions for the events; a null owner removes all.
  void removeTarget(const void* owner, unsigned events = kAllEvents);
  bool hasActions(unsigned events) const;
  // Runs the actions registered for any of the events, in the order added.
  void sendActionsForControlEvents(unsigned events);

  bool enabled() const { return enabled_; }
  virtual void setEnabled(bool e) { enabled_ = e; }
  bool selected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  bool highlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h) { highlighted_ = h; }
  unsigned state() const;

  // Touch tracking (from the window).
  virtual void touchDown();
  virtual void touchMoved(bool inside);
  virtual void touchUp(bool inside);
  virtual void touchCancelled();
  // A whole tap inside: down, then up inside.
  void simulateTap();

  // The touch that drives the events being sent (its location tells an
  // action where the control was touched); null outside touch events, for
  // example in simulateTap.
  const Touch* touch() const { return has_touch_ ? &touch_ : nullptr; }
  void setTouch(const Touch* t);

  // A control keeps the touches it tracks.
  void touchesBegan(const Touch&) override {}
  void touchesMoved(const Touch&) override {}
  void touchesEnded(const Touch&) override {}
  void touchesCancelled(const Touch&) override {}

 private:
  struct Target {
    Action action;
    unsigned events;
    const void* owner;
  };
  std::vector<Target> targets_;
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  bool tracking_ = false;
  Touch touch_;
  bool has_touch_ = false;
};

}  // namespace platform::ui
