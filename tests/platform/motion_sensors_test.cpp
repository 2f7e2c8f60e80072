// The device's orientation: every change is told to observers with the
// platform's number for it; staying put tells nothing.
#include "platform/motion_sensors.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/notification_center.h"

namespace {

using platform::DeviceOrientation;
using platform::MotionSensors;

TEST(DeviceOrientation, EveryTurnIsPostedWithItsNumber) {
  MotionSensors::setOrientation(DeviceOrientation::Portrait);
  std::vector<int> heard;
  int observer = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      &observer, platform::kDeviceOrientationDidChangeNotification,
      [&heard](const platform::Notification& n) { heard.push_back(n.userInfo.value("orientation", 0)); });
  for (DeviceOrientation o : {DeviceOrientation::LandscapeLeft, DeviceOrientation::LandscapeLeft,
                              DeviceOrientation::LandscapeRight, DeviceOrientation::PortraitUpsideDown,
                              DeviceOrientation::Portrait}) {
    MotionSensors::setOrientation(o);
    EXPECT_EQ(MotionSensors::orientation(), o);
  }
  platform::NotificationCenter::defaultCenter().removeObserver(&observer);
  EXPECT_EQ(heard, (std::vector<int>{3, 4, 2, 1}));  // the repeated turn is not told again
}

}  // namespace
