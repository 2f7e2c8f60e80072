// The tilt effect: interpolating motion effects, gathered in groups added to
// a view, move where the view shows as the device tilts (its frame stays as
// set). The tilt is read from the gravity the accelerometer last reported
// (x toward the right edge, y toward the top, in g): lying still face up,
// (0, 0, -1), moves nothing; a tilt along an axis moves each effect of that
// axis toward its maximum (gravity +1 on the axis) or its minimum (-1).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"

namespace platform::ui {

struct MotionEffect {
  enum class Axis { Horizontal, Vertical };
  std::string keyPath;  // "center.x" or "center.y"
  Axis axis = Axis::Horizontal;
  double minimumRelativeValue = 0;
  double maximumRelativeValue = 0;
  // The value for a tilt of -1 to 1 along the axis (clamped), interpolated
  // between the minimum and the maximum.
  double relativeValueForTilt(double tilt) const;
};

struct MotionEffectGroup {
  std::vector<MotionEffect> motionEffects;
};
using MotionEffectGroupPtr = std::shared_ptr<MotionEffectGroup>;

// The device's tilt now: each axis -1 to 1.
struct ViewerTilt {
  double horizontal = 0;
  double vertical = 0;
};
ViewerTilt currentViewerTilt();

// How far the effects of the groups move a view's centre at the tilt.
Point motionOffsetOf(const std::vector<MotionEffectGroupPtr>& groups, ViewerTilt tilt);

}  // namespace platform::ui
