// The points a QR decoder finds on its way to a symbol: the centres of the
// finder patterns (the three nested squares in a code's corners, dark,
// light, dark three wide, light, dark across any line through them). A
// torn code whose text cannot be read still shows them.
#pragma once

#include <vector>

#include "platform/ui/geometry.h"

namespace ZXing {
class ImageView;
}

namespace hybrid {
// The centres in the picture's pixels, each once, in the order they are met
// from the top; at most `limit`.
std::vector<platform::ui::Point> findFinderPatternCentres(const ZXing::ImageView& picture, size_t limit = 8);
}  // namespace hybrid
