// Cutting, stretching and turning images upright.
#include "Utils/controls/image_operations.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

using platform::ui::Image;

namespace utils {

ImagePtr normalizeSize(const ImagePtr& image) { return image; }
ImagePtr setDPI(const ImagePtr& image, int /*dpi*/) { return image; }

ImagePtr imageWithImageAndRect(const ImagePtr& image, Rect pixels) {
  if (!image) return nullptr;
  ImagePtr part = image->cropped(pixels);
  if (!part || part->scale() == 1) return part;
  // The same pixels wrapped again at scale 1: a part of 40 by 40 pixels at scale 2 stays 40 by 40
  // pixels, with no resampling.
  return std::make_shared<Image>(part->pixelWidth(), part->pixelHeight(), 1, part->rgba());
}

// A side below 1 gives no image, just as a missing image does.
ImagePtr originImageScaleToSize(const ImagePtr& image, Size size) {
  if (!image || size.width < 1 || size.height < 1) return nullptr;
  return image->scaledTo(size, 1);
}

ImagePtr rotateWithimageOrientation(const ImagePtr& image, int orientation) {
  // Checked before the image, so a wrong orientation throws even when there is no image to turn.
  if (orientation < 0 || orientation > 7) throw std::invalid_argument("Invalid image orientation");
  if (!image) return nullptr;
  const int w = image->pixelWidth(), h = image->pixelHeight();
  // Quarter turns swap the sides: a 40 by 30 bitmap comes out 30 by 40.
  const bool turned = orientation == 2 || orientation == 3 || orientation == 6 || orientation == 7;
  const int outW = turned ? h : w, outH = turned ? w : h;
  // For each pixel of the upright result, the bitmap pixel it shows.
  auto source = [&](int x, int y) -> std::pair<int, int> {
    // With w = 4, h = 3 and orientation 3, the result is 3 by 4; its pixel (0, 0) comes from (0,
    // 2) and its pixel (2, 3) from (3, 0), so the sources stay inside the bitmap.
    switch (orientation) {
      case 1: return {w - 1 - x, h - 1 - y};  // down
      case 2: return {w - 1 - y, x};          // left
      case 3: return {y, h - 1 - x};          // right
      case 4: return {w - 1 - x, y};          // up, mirrored
      case 5: return {x, h - 1 - y};          // down, mirrored
      case 6: return {y, x};                  // left, mirrored: the transpose
      case 7: return {w - 1 - y, h - 1 - x};  // right, mirrored: the transverse
      default: return {x, y};                 // up
    }
  };
  const std::vector<uint8_t>& in = image->rgba();
  std::vector<uint8_t> out(static_cast<size_t>(outW) * static_cast<size_t>(outH) * 4);
  for (int y = 0; y < outH; ++y) {
    for (int x = 0; x < outW; ++x) {
      auto [sx, sy] = source(x, y);
      // Rows are packed with four bytes a pixel: at w = 4, pixel (0, 2) starts at byte (2 * 4 + 0)
      // * 4 = 32. Widening before the multiplication keeps large bitmaps from overflowing int.
      const size_t from = (static_cast<size_t>(sy) * static_cast<size_t>(w) + static_cast<size_t>(sx)) * 4;
      const size_t to = (static_cast<size_t>(y) * static_cast<size_t>(outW) + static_cast<size_t>(x)) * 4;
      std::copy_n(in.begin() + static_cast<std::ptrdiff_t>(from), 4, out.begin() + static_cast<std::ptrdiff_t>(to));
    }
  }
  return std::make_shared<Image>(outW, outH, 1, std::move(out));
}

}  // namespace utils
