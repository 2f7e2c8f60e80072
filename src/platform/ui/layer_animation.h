// Animations added to a view's layer under a key, kept as the layer keeps
// them: they change what the screen shows between frames, never the view's
// own values (a headless screen shows no frames in between, so only the
// animation itself can be looked at). One ends after its duration times
// its repeat count and is then told it stopped, finished; removing it tells
// it at once, not finished. Adding one under a key in use removes the
// earlier one first. A run that would last beyond any clock (a turn
// repeated 2^31 times) ends only when removed.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/affine_transform.h"
#include "platform/ui/animation.h"

namespace platform::ui {

class View;

struct KeyframeAnimation {
  std::string keyPath = "transform";
  std::vector<AffineTransform> values;
  // One per value, from 0 to 1; empty spreads the values evenly.
  std::vector<double> keyTimes;
  // One per segment between values: the curve options of animation.h.
  std::vector<unsigned> timingFunctions;
  double duration = 0;
  double repeatCount = 1;
  std::function<void()> didStart;
  std::function<void(bool finished)> didStop;
};

// removeAnimationForKey and hasAnimationForKey (animation.h) take these as
// well as springs: a key names one animation of either kind.
void addAnimationForKey(View& view, KeyframeAnimation animation, const std::string& key);
void removeAllAnimations(View& view);
// nullptr when no animation runs under the key.
const KeyframeAnimation* animationForKey(const View& view, const std::string& key);
std::vector<std::string> animationKeys(const View& view);

}  // namespace platform::ui
