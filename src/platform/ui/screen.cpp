/*
 * Keeps the screen size and the one device shared by the whole process, and compares system
 * versions by number.
 */
#include "platform/ui/screen.h"

#include <cstdlib>

#include "platform/checked_numbers.h"

namespace platform::ui {

namespace {
Size g_screen{Screen::kWidthPoints, Screen::kHeightPoints};
}

Size Screen::size() { return g_screen; }

void Screen::setSize(Size points) {
  g_screen = points.width > 0 && points.height > 0 ? points : Size{kWidthPoints, kHeightPoints};
}

Device& Device::current() {
  static Device device;
  return device;
}

bool Device::systemVersionBefore(int major, int minor) const {
  const char* p = systemVersion.c_str();
  char* end = nullptr;
  long ma = std::strtol(p, &end, 10);
  long mi = 0;
  // A version without a dot keeps minor 0, so "7" is not before 7.0 but is before 7.1.
  if (end && *end == '.') mi = platform::leadingInteger<long>(end + 1, 0L);
  if (ma != major) return ma < major;
  return mi < minor;
}

}  // namespace platform::ui
