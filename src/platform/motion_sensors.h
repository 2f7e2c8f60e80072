// Stand-ins for the compass and the accelerometer, and the device's
// orientation: headings and accelerations fed by tests and the console,
// delivered on the main run loop to every listener.
#pragma once

#include <functional>
#include <map>
#include <memory>

namespace platform {

enum class DeviceOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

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
  static DeviceOrientation orientation();
  static void setOrientation(DeviceOrientation orientation);
  static void reset();
};

}  // namespace platform
