/*
 * Turns points, sizes and rectangles into nested brace text, so Rect(1, 2, 3, 4) gives {{1, 2},
 * {3, 4}}.
 */
#include "platform/ui/geometry.h"

#include <cstdio>

namespace platform::ui {

namespace {
std::string num(double v) {
  char buf[32];
  // Six significant digits are kept, so 1234567 prints as 1.23457e+06.
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}
}  // namespace

std::string toString(const Point& p) { return "{" + num(p.x) + ", " + num(p.y) + "}"; }
std::string toString(const Size& s) { return "{" + num(s.width) + ", " + num(s.height) + "}"; }
std::string toString(const Rect& r) {
  return "{" + toString(r.origin) + ", " + toString(r.size) + "}";
}

}  // namespace platform::ui
