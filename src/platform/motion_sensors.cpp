/*
 * Keeps one process-wide set of listeners and hands them the headings and accelerations it is fed.
 * A fed value is posted to the main run loop, and the posted task looks up the listeners when it
 * runs, so one added between feed and delivery still gets the value. Orientation takes another
 * path: it is stored at once and announced through the notification centre.
 */
#include "platform/motion_sensors.h"

#include <vector>

#include "platform/notification_center.h"
#include "platform/run_loop.h"

namespace platform {
namespace {
struct Listeners {
  // One counter serves both maps, so a token is in at most one of them and removeListener can
  // erase from both without knowing the kind.
  int next = 1;
  std::map<int, MotionSensors::HeadingHandler> headings;
  std::map<int, MotionSensors::AccelerationHandler> accelerations;
  DeviceOrientation orientation = DeviceOrientation::Portrait;
  Acceleration last{0, 0, -1};
};
// Never destroyed: screens that go away while the process exits still
// remove their listeners.
Listeners& listeners() {
  static Listeners* l = new Listeners;
  return *l;
}
}  // namespace

int MotionSensors::addHeadingListener(HeadingHandler h) {
  const int token = listeners().next++;
  listeners().headings[token] = std::move(h);
  return token;
}

int MotionSensors::addAccelerationListener(AccelerationHandler h) {
  const int token = listeners().next++;
  listeners().accelerations[token] = std::move(h);
  return token;
}

void MotionSensors::removeListener(int token) {
  listeners().headings.erase(token);
  listeners().accelerations.erase(token);
}

void MotionSensors::feedHeading(const Heading& heading) {
  RunLoop::main().post([heading] {
    // The tokens are copied first because erasing an entry during a walk of the map would
    // invalidate the loop's iterator. A listener added by a handler first hears the next value.
    std::vector<int> tokens;
    for (const auto& [t, h] : listeners().headings) tokens.push_back(t);
    for (int t : tokens) {  // a listener may remove itself or another
      auto it = listeners().headings.find(t);
      if (it != listeners().headings.end()) it->second(heading);
    }
  });
}

void MotionSensors::feedAcceleration(const Acceleration& a) {
  RunLoop::main().post([a] {
    // Stored before the handlers run, so one that calls acceleration() reads the value it is being
    // given.
    listeners().last = a;
    std::vector<int> tokens;
    for (const auto& [t, h] : listeners().accelerations) tokens.push_back(t);
    for (int t : tokens) {
      auto it = listeners().accelerations.find(t);
      if (it != listeners().accelerations.end()) it->second(a);
    }
  });
}

Acceleration MotionSensors::acceleration() { return listeners().last; }

DeviceOrientation MotionSensors::orientation() { return listeners().orientation; }
int deviceOrientationNumber(DeviceOrientation o) {
  switch (o) {
    case DeviceOrientation::Portrait: return 1;
    case DeviceOrientation::PortraitUpsideDown: return 2;
    case DeviceOrientation::LandscapeLeft: return 3;
    case DeviceOrientation::LandscapeRight: return 4;
  }
  return 0;
}

void MotionSensors::setOrientation(DeviceOrientation o) {
  if (listeners().orientation == o) return;
  // Stored before posting, so an observer that calls orientation() gets the new one.
  listeners().orientation = o;
  NotificationCenter::defaultCenter().post(kDeviceOrientationDidChangeNotification, {},
                                           {{"orientation", deviceOrientationNumber(o)}});
}
// Orientation returns to portrait without a notification, and tokens start again at 1.
void MotionSensors::reset() { listeners() = Listeners{}; }

}  // namespace platform
