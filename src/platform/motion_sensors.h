// Stand-ins for the compass and the accelerometer, and the device's
// orientation: headings and accelerations fed by tests and the console,
// delivered on the main run loop to every listener.
#pragma once

#include <functional>
#include <map>
#include <memory>

namespace platform {

enum class DeviceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Posted on the default notification centre whenever the device turns to
// another orientation, with userInfo {"orientation": N} numbered as the
// platform numbers device orientations: 1 portrait, 2 upside down,
// 3 landscape-left, 4 landscape-right.
inline constexpr const char* kDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";
int deviceOrientationNumber(DeviceOrientation orientation);

struct Heading {
  double magneticHeading = 0;  // degrees
  double trueHeading = 0;      // degrees
};

struct Acceleration {
  double x = 0, y = 0, z = 0;  // in g
};

class MotionSensors {
 public:
  using HeadingHandler = std::function<void(const Heading&)>;
  using AccelerationHandler = std::function<void(const Acceleration&)>;
  // The handler runs for every fed value until removed; 0 is never a token.
  static int addHeadingListener(HeadingHandler handler);
  static int addAccelerationListener(AccelerationHandler handler);
  static void removeListener(int token);

  static void feedHeading(const Heading& heading);
  static void feedAcceleration(const Acceleration& acceleration);
  // The last acceleration delivered to the listeners; before any, the
  // phone lies still face up: (0, 0, -1).
  static Acceleration acceleration();
  static DeviceOrientation orientation();
  // A change of orientation posts kDeviceOrientationDidChangeNotification.
  static void setOrientation(DeviceOrientation orientation);
  static void reset();
};

}  // namespace platform
