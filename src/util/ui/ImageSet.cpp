/*
 * Recolours, masks and tones down images by computing every result pixel from the source pixel at
 * the same place. The three operations share one loop, which hands each its source pixel, its
 * result pixel and the pixel's index, and wraps the filled buffer in a new image. Sources are only
 * read, and colour bytes are treated as not multiplied by alpha.
 */
#include "util/ui/ImageSet.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::ui::Color;
using platform::ui::Image;
using platform::ui::ImagePtr;

namespace {

constexpr Color kMonochromeColor{0.6, 0.45, 0.3, 1.0};

// Clamped before rounding, so a blend slightly outside 0..1 cannot wrap around in the byte.
uint8_t toByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); }

double luminance(const uint8_t* p) { return (0.2125 * p[0] + 0.7154 * p[1] + 0.0721 * p[2]) / 255.0; }

// Runs fn(pixel of the source, pixel of the result) over every pixel.
template <typename Fn>
ImagePtr eachPixel(const Image& source, Fn fn) {
  std::vector<uint8_t> out(source.rgba().size());
  const uint8_t* in = source.rgba().data();
  for (size_t i = 0; i + 3 < out.size(); i += 4) fn(in + i, out.data() + i, i / 4);
  return std::make_shared<Image>(source.pixelWidth(), source.pixelHeight(), 1, std::move(out));
}

}  // namespace

ImagePtr ImageSet::colorizeImageWithColor(const ImagePtr& image, Color color) {
  if (!image) return nullptr;
  return eachPixel(*image, [&](const uint8_t* s, uint8_t* o, size_t) {
    double as = s[3] / 255.0;
    double ab = std::clamp(color.alpha, 0.0, 1.0) * as;  // the fill, clipped by the image's alpha
    double cb[3] = {color.red, color.green, color.blue};
    double ao = as + ab * (1 - as);
    for (int c = 0; c < 3; ++c) {
      double cs = s[c] / 255.0;
      double blended = (1 - ab) * cs + ab * cs * cb[c];  // multiply over the fill
      // The sum carries the combined alpha and is divided by it again before storing; a fully
      // transparent result would divide by zero and gets 0. For an opaque pixel and fill this
      // leaves cs * cb: byte 128 under 0.5 gives 64.
      double premultiplied = as * blended + (1 - as) * ab * cb[c];
      o[c] = toByte(ao > 0 ? premultiplied / ao : 0);
    }
    o[3] = toByte(ao);
  });
}

ImagePtr ImageSet::maskImageWithImage(const ImagePtr& image, const ImagePtr& mask) {
  if (!image) return nullptr;
  if (!mask || mask->pixelWidth() <= 0 || mask->pixelHeight() <= 0) return nullptr;
  ImagePtr stretched = mask;
  if (mask->pixelWidth() != image->pixelWidth() || mask->pixelHeight() != image->pixelHeight()) {
    stretched = mask->scaledTo(platform::ui::Size{static_cast<double>(image->pixelWidth()),
                                                  static_cast<double>(image->pixelHeight())},
                               1);
  }
  // The loop below reads the mask at the image's own indices, so both buffers must be equally
  // long.
  if (!stretched || stretched->rgba().size() != image->rgba().size()) return nullptr;
  const uint8_t* m = stretched->rgba().data();
  return eachPixel(*image, [&](const uint8_t* s, uint8_t* o, size_t index) {
    // A mask grey of 128 leaves 127/255 of the alpha, so an opaque pixel gets alpha 127.
    double shows = 1.0 - luminance(m + index * 4);
    std::copy(s, s + 3, o);
    o[3] = toByte(s[3] / 255.0 * shows);
  });
}

ImagePtr ImageSet::setGrayWhiteToImage(const ImagePtr& image) {
  if (!image) return nullptr;
  const double k = kMonochromeIntensity;
  const double tint[3] = {kMonochromeColor.red, kMonochromeColor.green, kMonochromeColor.blue};
  return eachPixel(*image, [&](const uint8_t* s, uint8_t* o, size_t) {
    double lum = luminance(s);
    // White becomes 0.2 + 0.8 * 0.6 = 0.68 in red, which is stored as 173.
    for (int c = 0; c < 3; ++c) o[c] = toByte((1 - k) * s[c] / 255.0 + k * lum * tint[c]);
    o[3] = s[3];
  });
}
