// Keyed property animations of a view's layer: a spring (bounciness and
// speed, as the portal's animation engine names them) or a basic timed
// curve takes one property (the scale, the position's y, the opacity) from
// its current value to a target. An animation added under a key that the
// view already animates replaces the running one, which stops where it is.
// Animations step on the main run loop's timer against the platform clock,
// so a test moves them with the manual clock.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/view.h"

namespace utils {

enum class AnimatableProperty {
  // The layer's scale, x and y together (the view's transform).
  LayerScaleXY,
  // The layer's position along y: the view's centre.
  LayerPositionY,
  LayerOpacity,
};

class PropertyAnimation {
 public:
  enum class Kind { Spring, Basic };
  static constexpr double kBasicDefaultSeconds = 0.4;

  static std::shared_ptr<PropertyAnimation> spring(AnimatableProperty property, double toValue,
                                                   double bounciness = 4, double speed = 12);
  static std::shared_ptr<PropertyAnimation> basic(AnimatableProperty property, double toValue,
                                                  double seconds = kBasicDefaultSeconds);

  Kind kind = Kind::Basic;
  AnimatableProperty property = AnimatableProperty::LayerOpacity;
  double toValue = 0;
  // 0 to 20: how far a spring overshoots and swings back.
  double springBounciness = 4;
  // 0 to 20: how fast a spring gets there.
  double springSpeed = 12;
  double durationSeconds = kBasicDefaultSeconds;
  // Runs once: true when the target was reached, false when replaced or
  // removed first.
  std::function<void(bool finished)> completionBlock;
};

// The property's value on the view now.
double animatableValue(const platform::ui::View& view, AnimatableProperty property);
void setAnimatableValue(platform::ui::View& view, AnimatableProperty property, double value);

// Starts the animation on the view under the key (the view is held weakly:
// a view that goes away ends its animations unfinished).
void addAnimationForKey(platform::ui::View& view, std::shared_ptr<PropertyAnimation> animation,
                        const std::string& key);
// The running animation of the key, or nothing.
std::shared_ptr<PropertyAnimation> animationForKey(const platform::ui::View& view, const std::string& key);
void removeAnimationForKey(platform::ui::View& view, const std::string& key);
void removeAllAnimations(platform::ui::View& view);
// Running animations of every view (tests, diagnostics).
int runningPropertyAnimationCount();

}  // namespace utils
