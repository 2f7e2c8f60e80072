// Animations of views: a frame, adding and removing under a platform
// transition, and an image view's fade to a new picture.
#pragma once

#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_transition.h"

namespace utils {

using platform::ui::ImagePtr;
using platform::ui::Rect;
using platform::ui::View;

// Animations of a view's frame, and of adding and removing a view under a
// platform transition (flip from left or right, curl up or down).
void setFrameDuration(View& v, Rect frame, double seconds);
void addSubviewWithTransitionDuration(View& parent, std::shared_ptr<View> sub, unsigned transition, double seconds);
void removeWithTransitionDuration(View& v, unsigned transition, double seconds);

// The image view fades to the new picture: a fade of 0.35 s with ease-out
// timing, the new image, and the same fade again with ease-in timing.
constexpr double kEaseOutAndInFadeSeconds = 0.35;
void imageViewEaseOutAndInAnimationWithEaseInImage(platform::ui::ImageView& view, ImagePtr image);

}  // namespace utils
