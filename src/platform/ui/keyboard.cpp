/*
 * Keeps one process-wide shown-or-hidden flag and turns each change of it into a pair of
 * notifications. show and hide return early when the state would stay the same, so a repeated call
 * posts nothing. The two directions carry the same two frames with begin and end swapped.
 */
#include "platform/ui/keyboard.h"

#include <nlohmann/json.hpp>

#include "platform/notification_center.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace {
nlohmann::json rectJson(Rect r) { return {r.minX(), r.minY(), r.width(), r.height()}; }
}  // namespace

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

Rect Keyboard::shownFrame() {
  return Rect(0, Screen::height() - Screen::kKeyboardHeightPoints, Screen::kWidthPoints,
              Screen::kKeyboardHeightPoints);
}

Rect Keyboard::hiddenFrame() {
  return Rect(0, Screen::height(), Screen::kWidthPoints, Screen::kKeyboardHeightPoints);
}

Rect Keyboard::frame() const { return visible_ ? shownFrame() : hiddenFrame(); }

void Keyboard::post(const char* will, const char* did, Rect begin, Rect end) {
  nlohmann::json info = {{kKeyboardFrameBeginUserInfoKey, rectJson(begin)},
                         {kKeyboardFrameEndUserInfoKey, rectJson(end)},
                         {kKeyboardAnimationDurationUserInfoKey, kAnimationDurationSeconds}};
  auto& center = NotificationCenter::defaultCenter();
  center.post(will, {}, info);
  // Follows at once: the duration in info is only told to observers, not waited for.
  center.post(did, {}, info);
}

void Keyboard::show() {
  if (visible_) return;
  // Set before posting, so an observer that asks for frame() or calls show again already meets the
  // new state.
  visible_ = true;
  post(kKeyboardWillShowNotification, kKeyboardDidShowNotification, hiddenFrame(), shownFrame());
}

void Keyboard::hide() {
  if (!visible_) return;
  visible_ = false;
  post(kKeyboardWillHideNotification, kKeyboardDidHideNotification, shownFrame(), hiddenFrame());
}

}  // namespace platform::ui
