// One finger on the screen, as the window delivers it to the view under it
// (touchesBegan ... touchesEnded or touchesCancelled) and to the touched
// control's actions: where it is now and was at the last event, in any
// view's coordinates.
#pragma once

#include "platform/clock.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

class View;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
  TouchPhase phase = TouchPhase::Began;
  // Window coordinates.
  Point location;
  Point previousLocation;
  // Taps in quick succession at one place count up (a double tap is 2).
  int tapCount = 1;
  Clock::TimePoint timestamp{};
  // The view the touch began in; valid while the touch is delivered.
  View* view = nullptr;

  // In the given view's coordinates; a null view means the window.
  Point locationInView(const View* v) const;
  Point previousLocationInView(const View* v) const;
};

}  // namespace platform::ui
