// Animation blocks. The block's changes take effect at once (a headless
// screen has no frames in between); the completion runs on the main run loop
// when the duration (plus delay) has passed on the clock, with finished true.
// Under a ManualClock a test advances time and pumps the loop to see it.
#pragma once

#include <functional>
#include <memory>
#include <string>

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

class View;

// A spring animation of a view's horizontal position, as a shake: the view
// leaves its place at `velocity` points per second and swings back and forth
// around it, less far at each swing, until it rests where it was. The higher
// the bounciness (0 to 20), the more swings. The view's frame never changes;
// its transform carries the swing while the animation runs (the screen and
// hit testing follow it) and is cleared when it ends. The swing moves on the
// main run loop's clock, so a test advances a manual clock to see it.
// A view runs at most one animation per key: adding one under a key in use
// removes the earlier first. The completion gets true when the view came to
// rest, false when the animation was removed.
void addSpringAnimationOfPositionX(const std::shared_ptr<View>& view, const std::string& key, double velocity,
                                   double bounciness, std::function<void(bool finished)> completion = {});
// Stops the animation under the key, a spring or a layer animation
// (layer_animation.h), as the layer does: a spring puts the view back in its
// place; its completion is told false. False when there was none.
bool removeAnimationForKey(View& view, const std::string& key);
bool hasAnimationForKey(const View& view, const std::string& key);
// The spring's sideways offset `seconds` after its start, and how long it
// swings before it is within half a point of rest.
double springDisplacement(double velocity, double bounciness, double seconds);
double springSettleSeconds(double velocity, double bounciness);

namespace detail {
// A layer animation (layer_animation.h) starts (+1) or stops (-1) waiting.
void notePendingAnimation(int delta);
// The springs' own half of removeAnimationForKey and hasAnimationForKey.
bool removeSpringForKey(View& view, const std::string& key);
bool hasSpringForKey(const View& view, const std::string& key);
}  // namespace detail

}  // namespace platform::ui
