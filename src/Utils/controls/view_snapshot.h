// A picture of a view and its subviews.
#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace utils {

using platform::ui::ImagePtr;
using platform::ui::View;

// A picture of the view at its bounds size, scale 1: the background colours
// and pictures of the view and of its visible subviews, back to front.
ImagePtr imageFromView(const View& v);

}  // namespace utils
