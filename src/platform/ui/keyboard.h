// The on-screen keyboard. It shows while a text input is first responder and
// posts the keyboard notifications with its frame, as the screens expect.
#pragma once

#include <string>

#include "platform/ui/geometry.h"

namespace platform::ui {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
// userInfo keys: frames as [x, y, width, height], the duration in seconds.
inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey =
    "UIKeyboardAnimationDurationUserInfoKey";

class Keyboard {
 public:
  static constexpr double kAnimationDurationSeconds = 0.25;
  static Keyboard& shared();

  bool isVisible() const { return visible_; }
  // On screen: the bottom 216 points; off screen: just below the screen.
  Rect frame() const;
  static Rect shownFrame();
  static Rect hiddenFrame();

  // Post will-show and did-show (or will-hide and did-hide) at once, on the
  // calling (main) thread; nothing when already in that state.
  void show();
  void hide();

 private:
  void post(const char* will, const char* did, Rect begin, Rect end);
  bool visible_ = false;
};

}  // namespace platform::ui
