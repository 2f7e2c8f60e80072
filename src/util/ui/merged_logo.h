// The merged head picture of a group: up to four members' pictures tiled
// over a background, in one row for one or two members and two rows for
// three or four (the single tile of a row centred).
#pragma once

#include <string>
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

namespace util::ui {

enum class MergedLogoWrite { Written, NoImage, NoName, WriteFailed };

// Writes the logo as JPEG of quality 1.0, atomically, to the file (whose
// name ends in ".png" although it holds JPEG data, as the readers expect).
// NoImage without a logo, NoName for an empty file name.
MergedLogoWrite writeMergedLogo(const platform::ui::ImagePtr& logo, const std::string& fileName,
                                const std::string& path);

}  // namespace util::ui
