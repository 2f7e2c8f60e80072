// Rounding a view: by the mask picture "img_mask", or as a circle with a
// white border.
#pragma once

#include <optional>

#include "platform/ui/view.h"

namespace utils {

using platform::ui::Color;
using platform::ui::View;

// Rounding. YES masks the view's layer with the picture "img_mask" over
// its bounds as they are now (the mask does not follow later size
// changes), so the view shows only where the picture is opaque; NO takes
// the mask off.
using LayerMask = platform::ui::LayerMask;
void setIsRounded(View& v, bool rounded);
bool isRounded(const View& v);
std::optional<LayerMask> layerMask(const View& v);
// Rounds the view and sets the border; a width above 0 then makes it a
// circle with a white border of 0.044 of its smaller side.
void setRoundBorderWidthBorderColor(View& v, double width, Color color);

}  // namespace utils
