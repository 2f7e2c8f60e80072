// QR code pictures: a text encoded at the lowest error correction level in
// the smallest version that holds it, drawn as a square picture of a given
// side with dark modules on white and the standard quiet zone.
#pragma once

#include <string>

#include "platform/ui/image.h"

namespace hybrid {
// The most pixels a side may have (a page could ask for anything).
inline constexpr int kMaxQRCodeSidePixels = 2048;
// Nothing for an empty text, one too long for any version, or a side
// outside 1 to kMaxQRCodeSidePixels.
platform::ui::ImagePtr qrCodeImage(const std::string& text, int sidePixels);
}  // namespace hybrid
