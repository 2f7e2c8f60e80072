// The tilt effect: motion effects in a group the caller attaches to a view.
#pragma once

#include <vector>

#include "platform/ui/motion_effect.h"
#include "platform/ui/view.h"

namespace utils {

using platform::ui::View;

// The tilt effect: interpolating motion effects on "center.x" (horizontal
// tilt) and "center.y" (vertical tilt) in a group attached to the view; the
// view layer moves the view with the device's tilt.
using MotionEffect = platform::ui::MotionEffect;
using MotionEffectGroup = platform::ui::MotionEffectGroup;
using MotionEffectGroupPtr = platform::ui::MotionEffectGroupPtr;
void setEffectGroup(View& v, MotionEffectGroupPtr group);
MotionEffectGroupPtr effectGroup(const View& v);
// Only with both amounts at least 0 and a group attached: the group is
// emptied, taken off the view, given the two effects (x first) and added
// again.
void addXAxisWithValueYAxisWithValue(View& v, float x, float y);
void removeSelfMotionEffect(View& v);
// The groups added to the view, in order.
std::vector<MotionEffectGroupPtr> motionEffects(const View& v);

}  // namespace utils
