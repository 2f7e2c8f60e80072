// Reading screen pictures in tests: colours at points, and whether an area
// holds anything drawn over its background.
#pragma once

#include <cmath>
#include <memory>

#include "platform/ui/image.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/window.h"
#include "render/screen_picture.h"

namespace rendertest {

using platform::ui::Color;
using platform::ui::Rect;

// The plain colours the pictures are painted with.
inline const Color kRed = Color::rgb255(255, 0, 0);
inline const Color kGreen = Color::rgb255(0, 255, 0);
inline const Color kBlue = Color::rgb255(0, 0, 255);
inline const Color kWhite = Color::white();

inline double distance(Color a, Color b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

struct Picture {
  platform::ui::ImagePtr image;
  double scale = 1;

  // The colour at a point (in points) of the window.
  Color at(double x, double y) const {
    return image->pixelAt(static_cast<int>(x * scale), static_cast<int>(y * scale));
  }
  // Pixels inside the rectangle that differ from the background.
  int ink(Rect r, Color background, double threshold = 0.25) const {
    int n = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y) {
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
        if (x < 0 || y < 0 || x >= image->pixelWidth() || y >= image->pixelHeight()) continue;
        if (distance(image->pixelAt(x, y), background) > threshold) ++n;
      }
    }
    return n;
  }
  // Pixels of the rectangle close to the colour.
  int count(Rect r, Color c, double tolerance = 0.1) const {
    int n = 0;
    for (int y = static_cast<int>(r.minY() * scale); y < static_cast<int>(r.maxY() * scale); ++y) {
      for (int x = static_cast<int>(r.minX() * scale); x < static_cast<int>(r.maxX() * scale); ++x) {
        if (x < 0 || y < 0 || x >= image->pixelWidth() || y >= image->pixelHeight()) continue;
        if (distance(image->pixelAt(x, y), c) <= tolerance) ++n;
      }
    }
    return n;
  }
};

inline Picture snap(platform::ui::Window& w, double scale = 1, bool statusBar = false) {
  render::PictureOptions o;
  o.scale = scale;
  o.statusBar = statusBar;
  return Picture{render::drawWindow(w, o), scale};
}

// Installs a measurer for the scope and puts the metric model back after.
class ScopedMeasurer {
 public:
  explicit ScopedMeasurer(std::shared_ptr<const platform::ui::TextMeasurer> m) {
    platform::ui::TextMeasurer::setCurrent(std::move(m));
  }
  ~ScopedMeasurer() { platform::ui::TextMeasurer::setCurrent(nullptr); }
  ScopedMeasurer(const ScopedMeasurer&) = delete;
  ScopedMeasurer& operator=(const ScopedMeasurer&) = delete;
};

}  // namespace rendertest
