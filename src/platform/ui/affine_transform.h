// A 2-D affine transform (rotation, scale, translation), applied to points as
// x' = a*x + c*y + tx, y' = b*x + d*y + ty. Angles are in radians; with y
// pointing down, a positive angle turns clockwise on the screen.
#pragma once

#include <cmath>

#include "platform/ui/geometry.h"

namespace platform::ui {

struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform rotation(double angle) {
    double s = std::sin(angle), k = std::cos(angle);
    return {k, s, -s, k, 0, 0};
  }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }

  bool isIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
  // This transform followed by `then`.
  AffineTransform concat(const AffineTransform& then) const {
    return {a * then.a + b * then.c,          a * then.b + b * then.d,
            c * then.a + d * then.c,          c * then.b + d * then.d,
            tx * then.a + ty * then.c + then.tx, tx * then.b + ty * then.d + then.ty};
  }
  AffineTransform rotated(double angle) const { return rotation(angle).concat(*this); }
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform translated(double x, double y) const { return translation(x, y).concat(*this); }
  double determinant() const { return a * d - b * c; }
  // The inverse; the identity for a transform that collapses the plane.
  AffineTransform inverted() const {
    double det = determinant();
    if (std::abs(det) < 1e-12) return identity();
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
  }
  Point apply(Point p) const { return Point{a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The smallest upright rectangle holding the transformed rectangle.
  Rect apply(const Rect& r) const {
    Point q[4] = {apply(r.origin), apply(Point{r.maxX(), r.minY()}), apply(Point{r.minX(), r.maxY()}),
                  apply(Point{r.maxX(), r.maxY()})};
    double x0 = q[0].x, x1 = q[0].x, y0 = q[0].y, y1 = q[0].y;
    for (const auto& p : q) {
      x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
  }
  // The rotation angle and the scale along x, read back from the matrix.
  double rotationAngle() const { return std::atan2(b, a); }
  double xScale() const { return std::hypot(a, b); }
  double yScale() const { return std::hypot(c, d); }
  bool operator==(const AffineTransform&) const = default;
};

}  // namespace platform::ui
