// The proximity sensor: whether the device is held close to the user (at the
// ear). Monitoring is switched on by the screens that care; while it is on,
// every change of the state is posted on the main loop as
// kProximityStateDidChangeNotification. The device side is a stand-in:
// tests and the console set the state.
#pragma once

#include <mutex>

namespace platform {

class ProximitySensor {
 public:
  static constexpr const char* kProximityStateDidChangeNotification = "UIDeviceProximityStateDidChangeNotification";

  static ProximitySensor& shared();

  ProximitySensor() = default;
  ProximitySensor(const ProximitySensor&) = delete;
  ProximitySensor& operator=(const ProximitySensor&) = delete;

  void setMonitoringEnabled(bool enabled);
  bool isMonitoringEnabled() const;
  // Close to the user; false while monitoring is off.
  bool proximityState() const;

  // The stand-in's device side: the device moved to or away from the ear.
  void setClose(bool close);

 private:
  mutable std::mutex mutex_;
  bool monitoring_ = false;
  bool close_ = false;
};

}  // namespace platform
