// The values the rounding and the tilt effect attach to a view, kept
// beside the view while it lives.
#pragma once

#include <memory>

#include "platform/ui/motion_effect.h"
#include "platform/ui/view.h"

namespace utils {

using platform::ui::View;

// The values attached to a view; the mask and the added groups themselves
// live on the view.
struct Decorations {
  std::weak_ptr<View> owner;
  bool rounded = false;
  platform::ui::MotionEffectGroupPtr group;
};

// The view's values, made anew for a view not seen yet (or gone and
// replaced at the same address); entries of gone views are dropped then.
Decorations& decorationsOf(const View& v);
// The view's values, or nothing for a view never decorated.
const Decorations* peekDecorations(const View& v);

}  // namespace utils
