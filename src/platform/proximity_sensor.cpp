/*
 * Holds a monitoring switch and a close flag under one mutex and posts a notification when the
 * flag changes while monitoring is on. The flag is recorded even with monitoring off, so switching
 * it on can turn proximityState() true without a notification.
 */
#include "platform/proximity_sensor.h"

#include "platform/notification_center.h"

namespace platform {

ProximitySensor& ProximitySensor::shared() {
  static ProximitySensor sensor;
  return sensor;
}

void ProximitySensor::setMonitoringEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  monitoring_ = enabled;
}

bool ProximitySensor::isMonitoringEnabled() const {
  std::lock_guard lock(mutex_);
  return monitoring_;
}

bool ProximitySensor::proximityState() const {
  std::lock_guard lock(mutex_);
  return monitoring_ && close_;
}

void ProximitySensor::setClose(bool close) {
  bool notify = false;
  {
    std::lock_guard lock(mutex_);
    notify = monitoring_ && close_ != close;
    close_ = close;
  }
  // Posted after the lock is released, because an observer may call proximityState(), which takes
  // it.
  if (notify) NotificationCenter::defaultCenter().postOnMain(kProximityStateDidChangeNotification, {}, {}, false);
}

}  // namespace platform
