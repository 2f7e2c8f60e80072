/*
 * Turns a tilt into a displacement: the sensor's reading is clamped into a pair of axis values,
 * each effect interpolates along its own axis, and the results for the same coordinate add up.
 */
#include "platform/ui/motion_effect.h"

#include <algorithm>

#include "platform/motion_sensors.h"

namespace platform::ui {

double MotionEffect::relativeValueForTilt(double tilt) const {
  const double t = std::clamp(tilt, -1.0, 1.0);
  // (t + 1) / 2 maps -1..1 onto 0..1. With a minimum of -10 and a maximum of 30, a tilt of 0 gives
  // 10; only a range symmetric about 0 rests at 0.
  return minimumRelativeValue + (t + 1) / 2 * (maximumRelativeValue - minimumRelativeValue);
}

ViewerTilt currentViewerTilt() {
  const Acceleration g = MotionSensors::acceleration();
  return ViewerTilt{std::clamp(g.x, -1.0, 1.0), std::clamp(g.y, -1.0, 1.0)};
}

Point motionOffsetOf(const std::vector<MotionEffectGroupPtr>& groups, ViewerTilt tilt) {
  Point offset{};
  for (const auto& group : groups) {
    if (!group) continue;
    for (const MotionEffect& e : group->motionEffects) {
      const double value = e.relativeValueForTilt(e.axis == MotionEffect::Axis::Horizontal ? tilt.horizontal
                                                                                           : tilt.vertical);
      // Only the centre's coordinates move a view; other key paths are
      // properties this platform has no motion for.
      if (e.keyPath == "center.x") offset.x += value;
      if (e.keyPath == "center.y") offset.y += value;
    }
  }
  return offset;
}

}  // namespace platform::ui
