// The fixed device the headless application runs as: a 4-inch phone,
// 320 x 568 points at scale 2, with a settable system version so that code
// that differs by system generation can be tested on both sides.
#pragma once

#include <string>

#include "platform/ui/geometry.h"

namespace platform::ui {

struct Screen {
  static constexpr double kWidthPoints = 320;
  static constexpr double kHeightPoints = 568;
  static constexpr double kScale = 2;
  static constexpr double kStatusBarHeightPoints = 20;
  static constexpr double kNavigationBarHeightPoints = 44;
  static constexpr double kTabBarHeightPoints = 49;
  static constexpr double kKeyboardHeightPoints = 216;

  static Rect bounds() { return Rect(0, 0, kWidthPoints, kHeightPoints); }
  static double scale() { return kScale; }
  // The screen's mode in pixels (640 x 1136).
  static Size pixelSize() { return Size{kWidthPoints * kScale, kHeightPoints * kScale}; }
  // Below the status bar.
  static Rect applicationFrame() {
    return Rect(0, kStatusBarHeightPoints, kWidthPoints, kHeightPoints - kStatusBarHeightPoints);
  }
};

class Device {
 public:
  static Device& current();

  std::string systemName = "iOS";
  std::string systemVersion = "7.0";
  std::string model = "iPhone";
  std::string name = "Tormi Phone";

  // True when systemVersion is earlier than major.minor (numbers compared
  // part by part: "6.1.3" is before 7.0, "7.0.4" is not).
  bool systemVersionBefore(int major, int minor = 0) const;
};

}  // namespace platform::ui
