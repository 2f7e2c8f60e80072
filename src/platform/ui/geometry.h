// Points, sizes, rectangles, insets, index paths and colours of the view layer.
// Everything is in points; the device scale only matters for bitmaps.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::ui {

struct Point {
  double x = 0;
  double y = 0;
  // Coordinates compare exactly, with no tolerance: 0.1 + 0.2 does not equal 0.3.
  bool operator==(const Point&) const = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool operator==(const Size&) const = default;
};

// The size is stored as given and may be zero or negative; isEmpty() covers both cases.
struct Rect {
  Point origin;
  Size size;

  Rect() = default;
  Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
  Rect(Point o, Size s) : origin(o), size(s) {}

  double minX() const { return origin.x; }
  double minY() const { return origin.y; }
  double maxX() const { return origin.x + size.width; }
  double maxY() const { return origin.y + size.height; }
  // Dividing by 2 as a double keeps half points: x 0 with width 5 gives 2.5.
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

  // Half-open, as hit testing expects: the right and bottom edges are outside.
  bool contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
  }
  bool intersects(const Rect& r) const {
    // Strict comparisons mean that rectangles sharing just an edge do not intersect: x 0 to 10 and
    // x 10 to 20 fail on 10 < 10. The isEmpty() tests come first because a zero-width rectangle
    // lying inside another would pass the comparisons.
    return !isEmpty() && !r.isEmpty() && r.minX() < maxX() && minX() < r.maxX() &&
           r.minY() < maxY() && minY() < r.maxY();
  }
  Rect offsetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width, size.height);
  }
  // Each side moves in, so the size shrinks by twice the inset and the centre stays put. Nothing
  // is clamped: a width of 10 inset by 6 becomes -2, which isEmpty() reports. Negative values grow
  // the rectangle.
  Rect insetBy(double dx, double dy) const {
    return Rect(origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy);
  }
  bool operator==(const Rect&) const = default;
};

// Brace initialisation follows this order: top, left, bottom, right.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  bool operator==(const EdgeInsets&) const = default;
};

// Unlike insetBy, each edge has its own distance. With left 10 and right 5, a rectangle at x 0 and
// width 100 becomes x 10 and width 85. The size can go negative here too.
inline Rect insetRect(const Rect& r, const EdgeInsets& in) {
  return Rect(r.origin.x + in.left, r.origin.y + in.top, r.size.width - in.left - in.right,
              r.size.height - in.top - in.bottom);
}

struct IndexPath {
  int section = 0;
  int row = 0;
  bool operator==(const IndexPath&) const = default;
  // Members compare in declaration order, so the section decides before the row: {0, 9} sorts
  // before {1, 0}.
  auto operator<=>(const IndexPath&) const = default;
};

// Components from 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  // A default colour is therefore fully transparent, equal to clear().
  double alpha = 0;

  // Components given as 0 to 255, the way designers hand them over.
  static Color rgb255(double r, double g, double b, double a = 1.0) {
    // Alpha is not divided, as it is already 0 to 1: rgb255(51, 0, 0, 0.5) gives red 0.2 and alpha
    // 0.5. Nothing is clamped.
    return Color{r / 255.0, g / 255.0, b / 255.0, a};
  }
  static Color white(double a = 1.0) { return Color{1, 1, 1, a}; }
  static Color black(double a = 1.0) { return Color{0, 0, 0, a}; }
  static Color clear() { return Color{0, 0, 0, 0}; }
  static Color gray() { return Color{0.5, 0.5, 0.5, 1}; }
  static Color lightGray() { return Color{2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
  static Color darkGray() { return Color{1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
  Color withAlpha(double a) const { return Color{red, green, blue, a}; }
  bool operator==(const Color&) const = default;
};

std::string toString(const Rect& r);
std::string toString(const Point& p);
std::string toString(const Size& s);

}  // namespace platform::ui
