/*
 * Keeps a list of actions with event masks and runs the matching ones as touches arrive. A touch
 * counts from touchDown on an enabled control until touchUp or touchCancelled; tracking_ gates the
 * later touch methods, so without that touchDown they send nothing.
 */
#include "platform/ui/control.h"

#include <algorithm>

namespace platform::ui {

void Control::addTarget(Action action, unsigned events, const void* owner) {
  if (action) targets_.push_back(Target{std::move(action), events, owner});
}

void Control::removeTarget(const void* owner, unsigned events) {
  // Clears just the given bits: an entry for 65 stripped of kTouchDown (1) stays with 64, while
  // one left at 0 is erased below.
  for (auto& t : targets_) {
    if (!owner || t.owner == owner) t.events &= ~events;
  }
  targets_.erase(std::remove_if(targets_.begin(), targets_.end(),
                                [](const Target& t) { return t.events == 0; }),
                 targets_.end());
}

bool Control::hasActions(unsigned events) const {
  return std::any_of(targets_.begin(), targets_.end(),
                     [&](const Target& t) { return (t.events & events) != 0; });
}

void Control::sendActionsForControlEvents(unsigned events) {
  auto keep = weak_from_this().lock();  // an action may remove the control
  // Looping over a copy lets an action add or remove targets; the change shows from the next send.
  auto targets = targets_;
  for (auto& t : targets) {
    if (t.events & events) t.action(*this);
  }
}

unsigned Control::state() const {
  unsigned s = kStateNormal;
  if (highlighted_) s |= kStateHighlighted;
  if (!enabled_) s |= kStateDisabled;
  if (selected_) s |= kStateSelected;
  return s;
}

void Control::touchDown() {
  if (!enabled_) return;
  tracking_ = true;
  setHighlighted(true);
  sendActionsForControlEvents(kTouchDown);
}

void Control::touchMoved(bool inside) {
  if (!tracking_) return;
  setHighlighted(inside);
  sendActionsForControlEvents(inside ? kTouchDragInside : kTouchDragOutside);
}

void Control::touchUp(bool inside) {
  if (!tracking_) return;
  // Cleared before the send, so a touchCancelled called from an action does not end the same touch
  // twice.
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(inside ? kTouchUpInside : kTouchUpOutside);
}

void Control::touchCancelled() {
  if (!tracking_) return;
  tracking_ = false;
  setHighlighted(false);
  sendActionsForControlEvents(kTouchCancel);
}

void Control::setTouch(const Touch* t) {
  has_touch_ = t != nullptr;
  if (t) touch_ = *t;
}

void Control::simulateTap() {
  touchDown();
  touchUp(true);
}

}  // namespace platform::ui
