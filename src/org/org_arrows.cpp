/*
 * Supplies the expand arrow, taking the named artwork if it loads as a real picture and otherwise
 * drawing a grey triangle on a transparent square.
 */
#include "org/org_arrows.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace platform::ui;

namespace org {

ImagePtr arrowPicture(bool open) {
  const std::string name = open ? "arrow_down" : "arrow_right";
  ImagePtr picture = Image::pictureNamed(name);
  if (picture && !picture->isPlaceholder) return picture;
  // 10 x 10 points at scale 2.
  constexpr int kPixels = 20;
  std::vector<uint8_t> rgba(kPixels * kPixels * 4, 0);
  for (int y = 0; y < kPixels; ++y) {
    for (int x = 0; x < kPixels; ++x) {
      // Open: a triangle pointing down; closed: pointing right.
      const int along = open ? y : x;
      const int across = open ? x : y;
      // The triangle narrows from base to tip: at along 5 the bound is 19 and all 20 pixels are
      // filled, at along 14 it is 1 and only pixels 9 and 10 are.
      const bool inside = along >= 5 && along < 15 && std::abs(2 * across - (kPixels - 1)) <= 2 * (14 - along) + 1;
      if (!inside) continue;
      uint8_t* p = &rgba[static_cast<size_t>(y * kPixels + x) * 4];
      p[0] = p[1] = p[2] = 140;
      p[3] = 255;
    }
  }
  auto drawn = std::make_shared<Image>(kPixels, kPixels, 2, std::move(rgba));
  drawn->name = name;
  return drawn;
}

}  // namespace org
