// Delays of the office pages are given in seconds; the run loop takes
// milliseconds.
#pragma once

#include <chrono>
#include <cstdint>

namespace office {
inline std::chrono::milliseconds millisOf(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}
}  // namespace office
