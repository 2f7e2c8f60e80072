// Animation blocks. The block's changes take effect at once (a headless
// screen has no frames in between); the completion runs on the main run loop
// when the duration (plus delay) has passed on the clock, with finished true.
// Under a ManualClock a test advances time and pumps the loop to see it.
#pragma once

#include <functional>

namespace platform::ui {

enum AnimationOptions : unsigned {
  kAnimationOptionNone = 0,
  kAnimationOptionBeginFromCurrentState = 1u << 2,
  kAnimationOptionAllowUserInteraction = 1u << 1,
  kAnimationOptionCurveEaseInOut = 0,
  kAnimationOptionCurveEaseIn = 1u << 16,
  kAnimationOptionCurveEaseOut = 2u << 16,
  kAnimationOptionCurveLinear = 3u << 16,
};

void animateWithDuration(double seconds, const std::function<void()>& animations,
                         std::function<void(bool finished)> completion = {});
void animateWithDuration(double seconds, double delaySeconds, unsigned options,
                         const std::function<void()>& animations,
                         std::function<void(bool finished)> completion = {});

// Number of animation completions still waiting (tests, diagnostics):
// the blocks above and the layer animations that run to an end.
int pendingAnimationCount();

namespace detail {
// A layer animation (layer_animation.h) starts (+1) or stops (-1) waiting.
void notePendingAnimation(int delta);
}  // namespace detail

}  // namespace platform::ui
