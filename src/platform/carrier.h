// The subscriber's mobile carrier as the telephony layer knows it: the
// mobile country code and network code of the SIM. The device side is a
// stand-in: a Linux machine has no SIM, so there is no carrier until a test
// or the console puts one in.
#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace platform {

struct CarrierCodes {
  std::optional<std::string> mobileCountryCode;  // "460"
  std::optional<std::string> mobileNetworkCode;  // "00"
};

class Carrier {
 public:
  static Carrier& shared();

  Carrier() = default;
  Carrier(const Carrier&) = delete;
  Carrier& operator=(const Carrier&) = delete;

  // Nothing without a SIM (or on a device without a cellular part).
  std::optional<CarrierCodes> subscriberCellularProvider() const;

  // The stand-in's device side: a SIM put in (codes) or taken out (nothing).
  void setSubscriberCellularProvider(std::optional<CarrierCodes> codes);

 private:
  mutable std::mutex mutex_;
  std::optional<CarrierCodes> codes_;
};

}  // namespace platform
