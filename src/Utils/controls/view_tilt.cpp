// The tilt effect's group on a view and its two motion effects.
#include "Utils/controls/view_tilt.h"

#include <utility>
#include <vector>

#include "Utils/controls/view_decoration_store.h"

namespace utils {

void setEffectGroup(View& v, MotionEffectGroupPtr group) { decorationsOf(v).group = std::move(group); }

MotionEffectGroupPtr effectGroup(const View& v) {
  const Decorations* d = peekDecorations(v);
  return d ? d->group : nullptr;
}

void addXAxisWithValueYAxisWithValue(View& v, float x, float y) {
  if (x < 0 || y < 0) return;
  Decorations& d = decorationsOf(v);
  // The caller attaches the group first; without one there is nothing to fill.
  if (!d.group) return;
  MotionEffect horizontal{"center.x", MotionEffect::Axis::Horizontal, -x, x};
  MotionEffect vertical{"center.y", MotionEffect::Axis::Vertical, -y, y};
  d.group->motionEffects.clear();
  v.removeMotionEffect(d.group.get());
  d.group->motionEffects = {horizontal, vertical};
  v.addMotionEffect(d.group);
}

void removeSelfMotionEffect(View& v) {
  const Decorations* d = peekDecorations(v);
  if (d && d->group) v.removeMotionEffect(d->group.get());
}

std::vector<MotionEffectGroupPtr> motionEffects(const View& v) { return v.motionEffects(); }

}  // namespace utils
