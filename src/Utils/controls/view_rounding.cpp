// Rounding a view by its mask picture or as a bordered circle.
#include "Utils/controls/view_rounding.h"

#include <algorithm>
#include <optional>

#include "Utils/controls/view_decoration_store.h"
#include "platform/ui/image.h"

using platform::ui::Image;

namespace utils {

namespace {

// The picture is fetched at the view's present bounds size, so rounding again after a resize is
// what refits it.
constexpr const char* kRoundMaskPicture = "img_mask";
constexpr double kRoundBorderShare = 0.044;

}  // namespace

void setIsRounded(View& v, bool rounded) {
  Decorations& d = decorationsOf(v);
  d.rounded = rounded;
  if (rounded) {
    v.layerMask = LayerMask{Image::pictureNamed(kRoundMaskPicture, v.bounds().size), v.bounds()};
  } else {
    v.layerMask = LayerMask{};
  }
  v.setNeedsDisplay();
}

bool isRounded(const View& v) {
  // A view without a decoration entry counts as not rounded.
  const Decorations* d = peekDecorations(v);
  return d && d->rounded;
}

std::optional<LayerMask> layerMask(const View& v) {
  if (!v.layerMask) return std::nullopt;
  return v.layerMask;
}

void setRoundBorderWidthBorderColor(View& v, double width, Color color) {
  setIsRounded(v, true);
  v.borderWidth = width;
  v.borderColor = color;
  // Zero or less keeps the mask with the border as passed; above zero, both values are replaced
  // below, so the width merely acts as a switch.
  if (width <= 0) return;
  // A view of 100 by 60 has side 60, which gives radius 30 and a border of 0.044 * 60 = 2.64.
  const double side = std::min(v.frame().width(), v.frame().height());
  v.cornerRadius = side / 2;
  v.borderWidth = kRoundBorderShare * side;
  v.borderColor = Color::white();
}

}  // namespace utils
