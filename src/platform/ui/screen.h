// The device the headless application runs as: a phone of 320 x 568 points
// (the 4-inch screen) at scale 2 unless a test sets the 3.5-inch 320 x 480,
// with a settable system version so that code that differs by system
// generation can be tested on both sides.
#pragma once

#include <string>

#include "platform/ui/geometry.h"

namespace platform::ui {

struct Screen {
  static constexpr double kWidthPoints = 320;
  // The tall screen's height, the default; screens lay out by height().
  static constexpr double kHeightPoints = 568;
  static constexpr double kShortHeightPoints = 480;
  static constexpr double kScale = 2;
  static constexpr double kStatusBarHeightPoints = 20;
  static constexpr double kNavigationBarHeightPoints = 44;
  static constexpr double kTabBarHeightPoints = 49;
  static constexpr double kKeyboardHeightPoints = 216;

  // The screen's size in points; set it before building the window and
  // screens (on the main thread). A size with no area restores the default.
  static Size size();
  static void setSize(Size points);
  static double width() { return size().width; }
  static double height() { return size().height; }
  // True on the 4-inch screen (the test screens make for the tall layout).
  static bool isTall() { return height() >= kHeightPoints; }

  static Rect bounds() { return Rect(Point{0, 0}, size()); }
  static double scale() { return kScale; }
  // The screen's mode in pixels (640 x 1136 on the tall screen).
  static Size pixelSize() { return Size{width() * kScale, height() * kScale}; }
  // Below the status bar.
  static Rect applicationFrame() {
    return Rect(0, kStatusBarHeightPoints, width(), height() - kStatusBarHeightPoints);
  }
};

// Sets the screen size for a scope (a test), restoring the one before.
class ScopedScreenSize {
 public:
  explicit ScopedScreenSize(Size points) : saved_(Screen::size()) { Screen::setSize(points); }
  ~ScopedScreenSize() { Screen::setSize(saved_); }
  ScopedScreenSize(const ScopedScreenSize&) = delete;
  ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

 private:
  Size saved_;
};

enum class UserInterfaceIdiom { Phone, Pad };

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

  // Whether the device answers the interface-idiom question at all (false:
  // a device too old to, taken for a phone).
  bool respondsToUserInterfaceIdiom = true;
  // A model naming an iPad answers the tablet idiom.
  UserInterfaceIdiom userInterfaceIdiom() const {
    return model.find("iPad") != std::string::npos ? UserInterfaceIdiom::Pad : UserInterfaceIdiom::Phone;
  }
  // A tablet: a device that answers the question with the tablet idiom.
  bool isTablet() const { return respondsToUserInterfaceIdiom && userInterfaceIdiom() == UserInterfaceIdiom::Pad; }
};

}  // namespace platform::ui
