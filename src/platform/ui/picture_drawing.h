// The drawing kit of the pictures drawn in code: a sketch painted with
// 4 x 4 samples per pixel, the shapes it fills, and the table of drawn
// pictures by name that each part of the application's artwork adds to.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "platform/ui/image.h"

namespace platform::ui::drawing {

class Sketch {
 public:
  Sketch(Size points, double scale = 2)
      : w_(static_cast<int>(std::lround(points.width * scale))),
        h_(static_cast<int>(std::lround(points.height * scale))), scale_(scale),
        px_(static_cast<size_t>(w_) * static_cast<size_t>(h_) * 4, 0) {}

  // Paints every pixel by how much of it the shape (a test on a point in
  // points) covers, over what is there.
  void fill(const std::function<bool(double, double)>& inside, Color c) {
    constexpr int kSamples = 4;
    for (int y = 0; y < h_; ++y) {
      for (int x = 0; x < w_; ++x) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            double px = (x + (sx + 0.5) / kSamples) / scale_;
            double py = (y + (sy + 0.5) / kSamples) / scale_;
            if (inside(px, py)) ++hits;
          }
        }
        if (hits) blend(x, y, c, c.alpha * hits / (kSamples * kSamples));
      }
    }
  }

  ImagePtr image(const std::string& name) const {
    auto img = std::make_shared<Image>(w_, h_, scale_, px_);
    img->name = name;
    return img;
  }

 private:
  void blend(int x, int y, Color c, double a) {
    uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    double da = p[3] / 255.0;
    double oa = a + da * (1 - a);
    auto mix = [&](double s, uint8_t d) {
      return oa > 0 ? (s * a + d / 255.0 * da * (1 - a)) / oa : 0.0;
    };
    double rgb[3] = {mix(c.red, p[0]), mix(c.green, p[1]), mix(c.blue, p[2])};
    for (int i = 0; i < 3; ++i) p[i] = static_cast<uint8_t>(std::lround(std::clamp(rgb[i], 0.0, 1.0) * 255));
    p[3] = static_cast<uint8_t>(std::lround(std::clamp(oa, 0.0, 1.0) * 255));
  }

  int w_, h_;
  double scale_;
  std::vector<uint8_t> px_;
};

using Shape = std::function<bool(double, double)>;

inline Shape roundedRect(Rect r, double k) {
  return [r, k](double x, double y) {
    if (!r.contains(Point{x, y})) return false;
    double cx = std::clamp(x, r.minX() + k, r.maxX() - k);
    double cy = std::clamp(y, r.minY() + k, r.maxY() - k);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= k * k;
  };
}
inline Shape circle(Point c, double radius) {
  return [c, radius](double x, double y) {
    return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= radius * radius;
  };
}
inline Shape ellipse(Rect r) {
  return [r](double x, double y) {
    double dx = (x - r.midX()) / (r.width() / 2), dy = (y - r.midY()) / (r.height() / 2);
    return dx * dx + dy * dy <= 1;
  };
}
inline Shape triangle(Point a, Point b, Point c) {
  return [a, b, c](double x, double y) {
    auto side = [&](Point p, Point q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
  };
}
inline Shape thickLine(Point a, Point b, double width) {
  return [a, b, width](double x, double y) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return px * px + py * py <= width * width / 4;
  };
}
inline Shape either(Shape a, Shape b) {
  return [a, b](double x, double y) { return a(x, y) || b(x, y); };
}

// A tile of the chat's add panel or of a shared document: a rounded square
// with a white glyph.
inline ImagePtr panelTile(const std::string& name, Color tile, const std::function<void(Sketch&)>& glyph) {
  Sketch s(Size{60, 60});
  s.fill(roundedRect(Rect(0, 0, 60, 60), 10), tile);
  glyph(s);
  return s.image(name);
}

// Strokes shared by the pictures: the accent blue, a tick of two strokes,
// a ring, and one shape less another.
inline constexpr Color kAccent{46 / 255.0, 127 / 255.0, 1, 1};
inline Shape tick(Point a, Point b, Point c, double width) { return either(thickLine(a, b, width), thickLine(b, c, width)); }
inline Shape ring(Point c, double inner, double outer) {
  return [c, inner, outer](double x, double y) {
    const double d = std::hypot(x - c.x, y - c.y);
    return d >= inner && d <= outer;
  };
}
inline Shape but(Shape a, Shape b) {
  return [a, b](double x, double y) { return a(x, y) && !b(x, y); };
}

// A five-pointed star, outlined or filled.
inline Shape star(Point c, double outer, double inner) {
  return [c, outer, inner](double x, double y) {
    // Inside when the point lies within the star's polygon (even-odd).
    Point pts[10];
    for (int i = 0; i < 10; ++i) {
      const double a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
      const double r = i % 2 ? inner : outer;
      pts[i] = Point{c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    bool in = false;
    for (int i = 0, j = 9; i < 10; j = i++) {
      if ((pts[i].y > y) != (pts[j].y > y) &&
          x < (pts[j].x - pts[i].x) * (y - pts[i].y) / (pts[j].y - pts[i].y) + pts[i].x) {
        in = !in;
      }
    }
    return in;
  };
}

// An emoticon: a yellow face ("face_<code>" and "rtx_face_<code>").
ImagePtr face(const std::string& name);

// The drawn pictures by name: a painter draws the picture under the name
// it is given.
using Painter = std::function<ImagePtr(const std::string&)>;
using PainterTable = std::map<std::string, Painter>;
// Each adds its part's pictures; a name already in the table keeps its
// drawing.
void addChatPictures(PainterTable& table);
void addContactPictures(PainterTable& table);
void addControlPictures(PainterTable& table);
void addConversationPictures(PainterTable& table);
void addTaskPictures(PainterTable& table);

}  // namespace platform::ui::drawing
