// A layer's 3-D transform (4 x 4, row vectors: p' = p x M), with the
// perspective entry m34. The view layer draws in two dimensions: a view
// shows the transform's flat part (affinePart), so a turn about the
// vertical axis shows as the view narrowing, without the trapezoid that
// perspective would add.
#pragma once

#include <cmath>

#include "platform/ui/affine_transform.h"

namespace platform::ui {

struct Transform3D {
  double m11 = 1, m12 = 0, m13 = 0, m14 = 0;
  double m21 = 0, m22 = 1, m23 = 0, m24 = 0;
  double m31 = 0, m32 = 0, m33 = 1, m34 = 0;
  double m41 = 0, m42 = 0, m43 = 0, m44 = 1;

  static Transform3D identity() { return {}; }
  static Transform3D makeScale(double sx, double sy, double sz) {
    Transform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
  }
  // A turn by the angle (radians) about the axis (x, y, z), as the layer
  // turns: about the vertical axis (0, 1, 0) the right edge goes back for a
  // positive angle.
  static Transform3D makeRotation(double angle, double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return identity();
    x /= len, y /= len, z /= len;
    const double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    Transform3D t;
    t.m11 = x * x * k + c, t.m12 = x * y * k + z * s, t.m13 = x * z * k - y * s;
    t.m21 = x * y * k - z * s, t.m22 = y * y * k + c, t.m23 = y * z * k + x * s;
    t.m31 = x * z * k + y * s, t.m32 = y * z * k - x * s, t.m33 = z * z * k + c;
    return t;
  }
  // This transform followed by `b`.
  Transform3D concat(const Transform3D& b) const {
    const double a[4][4] = {{m11, m12, m13, m14}, {m21, m22, m23, m24}, {m31, m32, m33, m34}, {m41, m42, m43, m44}};
    const double bb[4][4] = {{b.m11, b.m12, b.m13, b.m14},
                             {b.m21, b.m22, b.m23, b.m24},
                             {b.m31, b.m32, b.m33, b.m34},
                             {b.m41, b.m42, b.m43, b.m44}};
    double r[4][4] = {};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * bb[k][j];
    return {r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3],
            r[2][0], r[2][1], r[2][2], r[2][3], r[3][0], r[3][1], r[3][2], r[3][3]};
  }
  // The transform turned by the angle about the axis, the turn applied first.
  Transform3D rotated(double angle, double x, double y, double z) const {
    return makeRotation(angle, x, y, z).concat(*this);
  }
  Transform3D scaled(double sx, double sy, double sz) const { return makeScale(sx, sy, sz).concat(*this); }
  bool isIdentity() const { return *this == identity(); }
  AffineTransform affinePart() const { return {m11, m12, m21, m22, m41, m42}; }
  bool operator==(const Transform3D&) const = default;
};

}  // namespace platform::ui
