// The merged head picture of a group: up to four members' pictures tiled
// over a background, in one row for one or two members and two rows for
// three or four (the single tile of a row centred).
#pragma once

#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace util::ui {

inline constexpr double kMergedLogoGapPoints = 1.5;

// The tiles for the member count in a W x H logo; none for 0 or more than 4.
std::vector<platform::ui::Rect> mergedLogoTiles(platform::ui::Size logo, int memberCount);

// Draws the background over the whole logo, then each member's picture
// scaled into its tile (a missing picture leaves the background showing).
// Nothing without a background.
platform::ui::ImagePtr drawMergedLogo(const platform::ui::ImagePtr& background,
                                      const std::vector<platform::ui::ImagePtr>& members);

}  // namespace util::ui
