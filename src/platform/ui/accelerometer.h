// The device's shared accelerometer: while it has a delegate, every
// acceleration fed to the motion stand-in reaches the delegate on the main
// run loop. The update interval is kept as asked; the stand-in delivers at
// the pace it is fed.
#pragma once

#include "platform/motion_sensors.h"

namespace platform::ui {

class Accelerometer {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void accelerometerDidAccelerate(Accelerometer&, const Acceleration&) {}
  };

  static Accelerometer& sharedAccelerometer();

  double updateInterval = 0.1;  // seconds
  Delegate* delegate() const { return delegate_; }
  // Not owned; nothing stops listening.
  void setDelegate(Delegate* delegate);

 private:
  Accelerometer() = default;
  Delegate* delegate_ = nullptr;
  int token_ = 0;
};

}  // namespace platform::ui
