#include "platform/ui/screen.h"

#include <cstdlib>

namespace platform::ui {

Device& Device::current() {
  static Device device;
  return device;
}

bool Device::systemVersionBefore(int major, int minor) const {
  const char* p = systemVersion.c_str();
  char* end = nullptr;
  long ma = std::strtol(p, &end, 10);
  long mi = 0;
  if (end && *end == '.') mi = std::strtol(end + 1, nullptr, 10);
  if (ma != major) return ma < major;
  return mi < minor;
}

}  // namespace platform::ui
