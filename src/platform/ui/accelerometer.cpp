#include "platform/ui/accelerometer.h"

namespace platform::ui {

Accelerometer& Accelerometer::sharedAccelerometer() {
  // Never destroyed: a screen that goes away while the process exits still
  // hands its delegate back.
  static Accelerometer* shared = new Accelerometer;
  return *shared;
}

void Accelerometer::setDelegate(Delegate* d) {
  delegate_ = d;
  if (token_ != 0) {
    MotionSensors::removeListener(token_);
    token_ = 0;
  }
  if (!d) return;
  token_ = MotionSensors::addAccelerationListener([this](const Acceleration& a) {
    if (delegate_) delegate_->accelerometerDidAccelerate(*this, a);
  });
}

}  // namespace platform::ui
