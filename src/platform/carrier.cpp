/*
 * Holds the optional carrier codes in one shared object, copying them in and out under a mutex;
 * empty means none are set.
 */
#include "platform/carrier.h"

namespace platform {

Carrier& Carrier::shared() {
  static Carrier carrier;
  return carrier;
}

std::optional<CarrierCodes> Carrier::subscriberCellularProvider() const {
  std::lock_guard lock(mutex_);
  return codes_;
}

void Carrier::setSubscriberCellularProvider(std::optional<CarrierCodes> codes) {
  std::lock_guard lock(mutex_);
  codes_ = std::move(codes);
}

}  // namespace platform
