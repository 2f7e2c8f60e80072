// Named pictures: the bundle's artwork, our own pictures drawn in code, or
// a placeholder that keeps the name. Drawn pictures are simple shapes at
// scale 2, painted with 4 x 4 samples per pixel so that edges are smooth.
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <mutex>

#include "platform/ui/image.h"

namespace platform::ui {

namespace {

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

Shape roundedRect(Rect r, double k) {
  return [r, k](double x, double y) {
    if (!r.contains(Point{x, y})) return false;
    double cx = std::clamp(x, r.minX() + k, r.maxX() - k);
    double cy = std::clamp(y, r.minY() + k, r.maxY() - k);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= k * k;
  };
}
Shape circle(Point c, double radius) {
  return [c, radius](double x, double y) {
    return (x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= radius * radius;
  };
}
Shape ellipse(Rect r) {
  return [r](double x, double y) {
    double dx = (x - r.midX()) / (r.width() / 2), dy = (y - r.midY()) / (r.height() / 2);
    return dx * dx + dy * dy <= 1;
  };
}
Shape triangle(Point a, Point b, Point c) {
  return [a, b, c](double x, double y) {
    auto side = [&](Point p, Point q) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
    double s1 = side(a, b), s2 = side(b, c), s3 = side(c, a);
    return (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
  };
}
Shape thickLine(Point a, Point b, double width) {
  return [a, b, width](double x, double y) {
    double dx = b.x - a.x, dy = b.y - a.y;
    double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0;
    double px = a.x + t * dx - x, py = a.y + t * dy - y;
    return px * px + py * py <= width * width / 4;
  };
}
Shape either(Shape a, Shape b) {
  return [a, b](double x, double y) { return a(x, y) || b(x, y); };
}

// A chat bubble of 50 x 40 points with its tail near the top on the
// sender's side; screens stretch it between caps (top 30, sides 22,
// bottom 9).
ImagePtr bubble(const std::string& name, bool own, bool pressed) {
  Size size{50, 40};
  Sketch s(size);
  Color fill = own ? Color::rgb255(158, 234, 106) : Color::white();
  Color edge = own ? Color::rgb255(112, 186, 70) : Color::rgb255(200, 200, 200);
  if (pressed) {
    fill = own ? Color::rgb255(128, 204, 80) : Color::rgb255(222, 222, 222);
  }
  Rect body = own ? Rect(1, 1, 42, 38) : Rect(7, 1, 42, 38);
  Shape tail = own ? triangle(Point{42, 12}, Point{49, 16}, Point{42, 21})
                   : triangle(Point{8, 12}, Point{1, 16}, Point{8, 21});
  Rect outer = own ? Rect(0, 0, 44, 40) : Rect(6, 0, 44, 40);
  Shape tailEdge = own ? triangle(Point{43, 11}, Point{50, 16}, Point{43, 22})
                       : triangle(Point{7, 11}, Point{0, 16}, Point{7, 22});
  s.fill(either(roundedRect(outer, 8), tailEdge), edge);
  s.fill(either(roundedRect(body, 7), tail), fill);
  return s.image(name);
}

// A default portrait: a head and shoulders on a round tile.
ImagePtr avatar(const std::string& name, Color tile) {
  Size size{40, 40};
  Sketch s(size);
  s.fill(roundedRect(Rect(0, 0, 40, 40), 6), tile);
  Color figure = Color::white(0.9);
  s.fill(circle(Point{20, 15}, 7), figure);
  s.fill([](double x, double y) { return y >= 25 && ((x - 20) * (x - 20)) / 196 + ((y - 36) * (y - 36)) / 121 <= 1; },
         figure);
  return s.image(name);
}

// A round red badge.
ImagePtr badge(const std::string& name, double diameter) {
  Sketch s(Size{diameter, diameter});
  s.fill(circle(Point{diameter / 2, diameter / 2}, diameter / 2), Color::rgb255(240, 60, 50));
  return s.image(name);
}

ImagePtr backArrow(const std::string& name) {
  Sketch s(Size{12, 21});
  Color c = Color::white();
  s.fill(either(thickLine(Point{10, 2}, Point{2, 10.5}, 2.5), thickLine(Point{2, 10.5}, Point{10, 19}, 2.5)), c);
  return s.image(name);
}

ImagePtr sendFailed(const std::string& name) {
  Sketch s(Size{20, 20});
  s.fill(circle(Point{10, 10}, 10), Color::rgb255(235, 70, 60));
  s.fill(roundedRect(Rect(8.8, 4, 2.4, 8), 1.2), Color::white());
  s.fill(circle(Point{10, 15}, 1.4), Color::white());
  return s.image(name);
}

// A time label's pill, stretched by its screens.
ImagePtr datePill(const std::string& name) {
  Sketch s(Size{40, 20});
  s.fill(roundedRect(Rect(0, 0, 40, 20), 10), Color::rgb255(206, 206, 206));
  return s.image(name);
}

// The portal's red count pill, stretched between its round ends to the
// width the badge needs.
ImagePtr redPill(const std::string& name) {
  Sketch s(Size{23, 15});
  s.fill(roundedRect(Rect(0, 0, 23, 15), 7.5), Color::rgb255(240, 60, 50));
  return s.image(name)->resizableImageWithCapInsets(EdgeInsets{0, 7.5, 0, 7.5});
}

// An emoticon: a yellow face.
ImagePtr face(const std::string& name) {
  Sketch s(Size{24, 24});
  s.fill(circle(Point{12, 12}, 11.5), Color::rgb255(255, 204, 51));
  s.fill(ellipse(Rect(7, 7, 3, 4.5)), Color::rgb255(90, 60, 20));
  s.fill(ellipse(Rect(14, 7, 3, 4.5)), Color::rgb255(90, 60, 20));
  s.fill([](double x, double y) {
    double d = std::hypot(x - 12, y - 12);
    return y > 13 && d >= 5.2 && d <= 6.8;
  }, Color::rgb255(90, 60, 20));
  return s.image(name);
}

ImagePtr searchIcon(const std::string& name) {
  Sketch s(Size{14, 14});
  Color c = Color::gray();
  s.fill([](double x, double y) {
    double d = std::hypot(x - 6, y - 6);
    return d >= 3.6 && d <= 5.2;
  }, c);
  s.fill(thickLine(Point{9.5, 9.5}, Point{13, 13}, 2), c);
  return s.image(name);
}

// A tile of the chat's add panel: a rounded square with a white glyph.
ImagePtr panelTile(const std::string& name, Color tile, const std::function<void(Sketch&)>& glyph) {
  Sketch s(Size{60, 60});
  s.fill(roundedRect(Rect(0, 0, 60, 60), 10), tile);
  glyph(s);
  return s.image(name);
}
ImagePtr picturePanelTile(const std::string& n) {
  return panelTile(n, Color::rgb255(92, 170, 90), [](Sketch& s) {
    s.fill(roundedRect(Rect(14, 18, 32, 24), 3), Color::white());
    s.fill(triangle(Point{17, 39}, Point{27, 26}, Point{35, 39}), Color::rgb255(92, 170, 90));
    s.fill(circle(Point{39, 25}, 3), Color::rgb255(92, 170, 90));
  });
}
ImagePtr cameraPanelTile(const std::string& n) {
  return panelTile(n, Color::rgb255(74, 144, 226), [](Sketch& s) {
    s.fill(roundedRect(Rect(13, 21, 34, 22), 4), Color::white());
    s.fill(roundedRect(Rect(23, 17, 14, 6), 2), Color::white());
    s.fill(circle(Point{30, 32}, 6), Color::rgb255(74, 144, 226));
  });
}
ImagePtr filePanelTile(const std::string& n) {
  return panelTile(n, Color::rgb255(240, 160, 60), [](Sketch& s) {
    s.fill(roundedRect(Rect(18, 14, 24, 32), 3), Color::white());
    for (double y : {22.0, 28.0, 34.0}) s.fill(thickLine(Point{22, y}, Point{38, y}, 1.5), Color::rgb255(240, 160, 60));
  });
}
ImagePtr receiptPanelTile(const std::string& n) {
  return panelTile(n, Color::rgb255(160, 160, 170), [](Sketch& s) {
    s.fill(either(thickLine(Point{19, 31}, Point{27, 39}, 4), thickLine(Point{27, 39}, Point{42, 22}, 4)),
           Color::white());
  });
}
// The recording indicators' pictures: a microphone, a cancel mark, a
// warning mark.
ImagePtr recordingMicrophone(const std::string& n) {
  Sketch s(Size{60, 80});
  s.fill(roundedRect(Rect(20, 6, 20, 40), 10), Color::white());
  s.fill([](double x, double y) {
    double d = std::hypot(x - 30, y - 32);
    return y > 32 && d >= 14 && d <= 17;
  }, Color::white());
  s.fill(thickLine(Point{30, 49}, Point{30, 62}, 3), Color::white());
  s.fill(thickLine(Point{20, 63}, Point{40, 63}, 3), Color::white());
  return s.image(n);
}
ImagePtr cancelMark(const std::string& n) {
  Sketch s(Size{60, 80});
  s.fill(either(thickLine(Point{12, 22}, Point{48, 58}, 6), thickLine(Point{48, 22}, Point{12, 58}, 6)),
         Color::rgb255(240, 90, 80));
  return s.image(n);
}
ImagePtr warningMark(const std::string& n) {
  Sketch s(Size{60, 80});
  s.fill(roundedRect(Rect(26, 14, 8, 36), 4), Color::white());
  s.fill(circle(Point{30, 62}, 5), Color::white());
  return s.image(n);
}
// A ticked thumbnail's cover and the picker's tick marks.
ImagePtr tickCover(const std::string& n) {
  Sketch s(Size{75, 75});
  s.fill(roundedRect(Rect(0, 0, 75, 75), 0), Color::white(0.35));
  s.fill(circle(Point{62, 62}, 10), Color::rgb255(46, 127, 255));
  s.fill(either(thickLine(Point{57, 62}, Point{61, 66}, 2.5), thickLine(Point{61, 66}, Point{67, 57}, 2.5)),
         Color::white());
  return s.image(n);
}
ImagePtr tickMark(const std::string& n, bool on) {
  Sketch s(Size{30, 30});
  s.fill(circle(Point{15, 15}, 13), on ? Color::rgb255(46, 127, 255) : Color::white(0.6));
  if (on) {
    s.fill(either(thickLine(Point{9, 15}, Point{13, 20}, 3), thickLine(Point{13, 20}, Point{22, 10}, 3)),
           Color::white());
  }
  return s.image(n);
}
ImagePtr blueButton(const std::string& n) {
  Sketch s(Size{80, 30});
  s.fill(roundedRect(Rect(0, 0, 80, 30), 5), Color::rgb255(46, 127, 255));
  return s.image(n);
}

// The voice mode chooser's pictures: a short clip (one wave), long voice
// (three waves), and the line between them.
ImagePtr audioModeIcon(const std::string& n, int waves) {
  Sketch s(Size{19, 38});
  s.fill(circle(Point{4, 19}, 2.5), Color::white());
  for (int i = 0; i < waves; ++i) {
    const double r = 6 + 5 * i;
    s.fill([r](double x, double y) {
      const double d = std::hypot(x - 4, y - 19);
      return x > 6 && d >= r - 1.2 && d <= r + 1.2;
    }, Color::white());
  }
  return s.image(n);
}
ImagePtr audioModeLine(const std::string& n) {
  Sketch s(Size{60, 1});
  s.fill(roundedRect(Rect(0, 0, 60, 1), 0), Color::white(0.5));
  return s.image(n);
}
// The member grid's add and remove cells: a framed tile with a plus or a
// minus.
ImagePtr memberTile(const std::string& n, bool plus) {
  Sketch s(Size{60, 60});
  const Color line = Color::rgb255(190, 190, 190);
  s.fill(roundedRect(Rect(0, 0, 60, 60), 6), line);
  s.fill(roundedRect(Rect(1.5, 1.5, 57, 57), 5), Color::white());
  Shape bar = thickLine(Point{18, 30}, Point{42, 30}, 3);
  s.fill(plus ? either(bar, thickLine(Point{30, 18}, Point{30, 42}, 3)) : bar, line);
  return s.image(n);
}
// The presence marks on a member's avatar: away, offline, on a phone, on
// a computer.
ImagePtr presenceDot(const std::string& n, Color c) {
  Sketch s(Size{15, 15});
  s.fill(circle(Point{7.5, 7.5}, 7.5), Color::white());
  s.fill(circle(Point{7.5, 7.5}, 6), c);
  return s.image(n);
}
ImagePtr phoneMark(const std::string& n) {
  Sketch s(Size{15, 15});
  s.fill(roundedRect(Rect(3, 0, 9, 15), 2), Color::white());
  s.fill(roundedRect(Rect(4.2, 1.2, 6.6, 12.6), 1.5), Color::rgb255(92, 170, 90));
  s.fill(circle(Point{7.5, 12}, 0.9), Color::white());
  return s.image(n);
}
ImagePtr computerMark(const std::string& n) {
  Sketch s(Size{15, 15});
  s.fill(roundedRect(Rect(0, 1, 15, 10), 1.5), Color::white());
  s.fill(roundedRect(Rect(1.2, 2.2, 12.6, 7.6), 1), Color::rgb255(46, 127, 255));
  s.fill(roundedRect(Rect(4, 11, 7, 3), 1), Color::white());
  return s.image(n);
}
// The navigation bar's add button: a white plus in the middle of the
// button, in the weight of the bar's back arrow.
ImagePtr barAddButton(const std::string& n) {
  Sketch s(Size{44, 44});
  s.fill(either(thickLine(Point{13, 22}, Point{31, 22}, 2.5), thickLine(Point{22, 13}, Point{22, 31}, 2.5)),
         Color::white());
  return s.image(n);
}
// The project pages' add button on the bar: a white plus.
ImagePtr addIcon(const std::string& n) {
  Sketch s(Size{20, 20});
  s.fill(either(thickLine(Point{2, 10}, Point{18, 10}, 2.2), thickLine(Point{10, 2}, Point{10, 18}, 2.2)),
         Color::white());
  return s.image(n);
}
// The bar's cancel button: a white cross.
ImagePtr barCancelButton(const std::string& n) {
  Sketch s(Size{44, 44});
  s.fill(either(thickLine(Point{15, 15}, Point{29, 29}, 2.5), thickLine(Point{29, 15}, Point{15, 29}, 2.5)),
         Color::white());
  return s.image(n);
}
// The bar's partners button: two white figures side by side.
ImagePtr barPartnersButton(const std::string& n) {
  Sketch s(Size{44, 44});
  for (const double cx : {17.0, 27.0}) {
    s.fill(circle(Point{cx, 16}, 4), Color::white());
    s.fill([cx](double x, double y) { return y <= 31 && std::hypot((x - cx) / 6.5, (y - 31) / 8) <= 1; },
           Color::white());
  }
  return s.image(n);
}

// Shared strokes of the pictures below.
constexpr Color kAccent{46 / 255.0, 127 / 255.0, 1, 1};
Shape tick(Point a, Point b, Point c, double width) { return either(thickLine(a, b, width), thickLine(b, c, width)); }
Shape ring(Point c, double inner, double outer) {
  return [c, inner, outer](double x, double y) {
    const double d = std::hypot(x - c.x, y - c.y);
    return d >= inner && d <= outer;
  };
}
Shape but(Shape a, Shape b) {
  return [a, b](double x, double y) { return a(x, y) && !b(x, y); };
}

// The shared documents' pictures: a document, a folder, and the download
// arrow of a row.
ImagePtr documentTile(const std::string& n) {
  return panelTile(n, Color::rgb255(74, 144, 226), [](Sketch& s) {
    s.fill(roundedRect(Rect(18, 13, 24, 34), 3), Color::white());
    for (double y : {23.0, 29.0, 35.0}) s.fill(thickLine(Point{22, y}, Point{38, y}, 1.5), Color::rgb255(74, 144, 226));
  });
}
ImagePtr folderTile(const std::string& n) {
  return panelTile(n, Color::rgb255(240, 176, 60), [](Sketch& s) {
    s.fill(roundedRect(Rect(13, 18, 16, 8), 2), Color::white());
    s.fill(roundedRect(Rect(13, 22, 34, 22), 3), Color::white());
  });
}
ImagePtr downloadArrow(const std::string& n) {
  Sketch s(Size{40, 40});
  const Color blue = Color::rgb255(33, 83, 140);
  s.fill(ring(Point{20, 20}, 15, 16.5), blue);
  s.fill(thickLine(Point{20, 11}, Point{20, 25}, 2.4), blue);
  s.fill(triangle(Point{13.5, 21}, Point{26.5, 21}, Point{20, 28}), blue);
  return s.image(n);
}
// A member's or file's select mark: an empty grey ring, or a blue disc
// with a white tick.
ImagePtr selectMark(const std::string& n, bool on) {
  Sketch s(Size{30, 30});
  if (on) {
    s.fill(circle(Point{15, 15}, 11.5), kAccent);
    s.fill(tick(Point{9.5, 15.5}, Point{13.5, 19.5}, Point{20.5, 11}, 2.4), Color::white());
  } else {
    s.fill(circle(Point{15, 15}, 11.5), Color::white());
    s.fill(ring(Point{15, 15}, 10.3, 11.5), Color::rgb255(190, 190, 190));
  }
  return s.image(n);
}
// A node of the gesture-lock grid: a thin white ring, filled with a light
// blue dot in a blue ring while the finger is on it.
ImagePtr gestureNode(const std::string& n, bool touched) {
  Sketch s(Size{60, 60});
  if (touched) {
    s.fill(ring(Point{30, 30}, 27, 30), Color::rgb255(0x3f, 0xbc, 0xe2));
    s.fill(circle(Point{30, 30}, 10), Color::rgb255(0x3f, 0xbc, 0xe2));
  } else {
    s.fill(ring(Point{30, 30}, 28, 30), Color::white(0.8));
  }
  return s.image(n);
}
// A check box: a framed square, ticked in blue when checked.
ImagePtr checkBox(const std::string& n, bool on) {
  Sketch s(Size{20, 20});
  if (on) {
    s.fill(roundedRect(Rect(1, 1, 18, 18), 3), kAccent);
    s.fill(tick(Point{5, 10}, Point{8.5, 13.5}, Point{15, 6.5}, 2.2), Color::white());
  } else {
    s.fill(roundedRect(Rect(1, 1, 18, 18), 3), Color::rgb255(190, 190, 190));
    s.fill(roundedRect(Rect(2.2, 2.2, 15.6, 15.6), 2), Color::white());
  }
  return s.image(n);
}
// A large white tick for a finished progress view.
ImagePtr doneTick(const std::string& n) {
  Sketch s(Size{37, 37});
  s.fill(tick(Point{8, 19}, Point{15, 26}, Point{29, 11}, 3.5), Color::white());
  return s.image(n);
}
// A button's ground: a rounded plate of one colour, stretched by the
// screens between its rounded corners.
ImagePtr plate(const std::string& n, Size size, Color c, double radius) {
  Sketch s(size);
  s.fill(roundedRect(Rect(0, 0, size.width, size.height), radius), c);
  const double cap = std::ceil(radius);
  return s.image(n)->resizableImageWithCapInsets(EdgeInsets{cap, cap, cap, cap});
}
// The office home's section header: a light band with a hairline at its
// foot, stretched across the table.
ImagePtr sectionHeaderBand(const std::string& n) {
  Sketch s(Size{20, 33});
  s.fill(roundedRect(Rect(0, 0, 20, 33), 0), Color::rgb255(0xee, 0xf0, 0xf3));
  s.fill(roundedRect(Rect(0, 32, 20, 1), 0), Color::rgb255(0xdc, 0xdf, 0xe4));
  return s.image(n)->resizableImageWithCapInsets(EdgeInsets{0, 9, 0, 9});
}
// A bar button's ground: clear on the bar, with a faint divider at its
// left end.
ImagePtr barButtonGround(const std::string& n, double alpha) {
  Sketch s(Size{44, 44});
  s.fill(roundedRect(Rect(0, 12, 1, 20), 0), Color::white(alpha));
  return s.image(n)->resizableImageWithCapInsets(EdgeInsets{0, 25, 0, 6});
}
// The back button's ground: the bar's back arrow before its title.
ImagePtr backButtonGround(const std::string& n, double alpha) {
  Sketch s(Size{54, 30});
  s.fill(tick(Point{14, 6}, Point{6, 15}, Point{14, 24}, 2.5), Color::white(alpha));
  return s.image(n)->resizableImageWithCapInsets(EdgeInsets{0, 25, 0, 25});
}
// The picker's select-all button: a tick over stacked rows, crossed out
// once all are chosen.
ImagePtr selectAllButton(const std::string& n, bool all) {
  Sketch s(Size{44, 44});
  const Color c = Color::white();
  for (double y : {14.0, 22.0, 30.0}) s.fill(thickLine(Point{19, y}, Point{33, y}, 2), c);
  s.fill(tick(Point{9, 22}, Point{12, 25}, Point{16, 19}, 2), c);
  if (all) s.fill(thickLine(Point{8, 34}, Point{36, 10}, 2), c);
  return s.image(n);
}
// The path bar's buttons: the root in blue, the other levels light; the
// last one shown brighter. A notch at the bottom points to the next level.
ImagePtr pathButton(const std::string& n, bool root, bool last) {
  Sketch s(Size{30, 80});
  const Color c = root ? (last ? kAccent : Color::rgb255(80, 150, 255))
                       : (last ? Color::rgb255(250, 250, 250) : Color::rgb255(236, 237, 240));
  s.fill(but(roundedRect(Rect(0, 0, 30, 80), 3), triangle(Point{9, 80}, Point{15, 74}, Point{21, 80})), c);
  return s.image(n);
}
// The contact actions' glyphs, in one colour with their inner details in
// another.
using Glyph = std::function<void(Sketch&, double, Color, Color)>;
void handsetGlyph(Sketch& s, double k, Color c, Color) {
  s.fill(thickLine(Point{10 * k, 10 * k}, Point{20 * k, 20 * k}, 4.5 * k), c);
  s.fill(circle(Point{9.5 * k, 11.5 * k}, 3.2 * k), c);
  s.fill(circle(Point{18.5 * k, 20.5 * k}, 3.2 * k), c);
}
void mobileGlyph(Sketch& s, double k, Color c, Color detail) {
  s.fill(roundedRect(Rect(10.5 * k, 6 * k, 9 * k, 18 * k), 1.8 * k), c);
  s.fill(roundedRect(Rect(12 * k, 8.5 * k, 6 * k, 11.5 * k), 0.6 * k), detail);
}
void mailGlyph(Sketch& s, double k, Color c, Color detail) {
  s.fill(roundedRect(Rect(7 * k, 9.5 * k, 16 * k, 11 * k), 1.2 * k), c);
  s.fill(tick(Point{8 * k, 10.5 * k}, Point{15 * k, 16 * k}, Point{22 * k, 10.5 * k}, 1.3 * k), detail);
}
void talkGlyph(Sketch& s, double k, Color c, Color) {
  s.fill(ellipse(Rect(6.5 * k, 7.5 * k, 17 * k, 12.5 * k)), c);
  s.fill(triangle(Point{10 * k, 17 * k}, Point{9 * k, 23 * k}, Point{15 * k, 18.5 * k}), c);
}
// A person with a plus: a contact to be added.
void peopleGlyph(Sketch& s, double k, Color c, Color) {
  s.fill(circle(Point{12 * k, 10 * k}, 4.5 * k), c);
  s.fill([k](double x, double y) { return y <= 24 * k && std::hypot((x - 12 * k) / (8 * k), (y - 24 * k) / (8.5 * k)) <= 1; },
         c);
  s.fill(thickLine(Point{23 * k, 9 * k}, Point{23 * k, 17 * k}, 2.2 * k), c);
  s.fill(thickLine(Point{19 * k, 13 * k}, Point{27 * k, 13 * k}, 2.2 * k), c);
}
// A contact action beside a value: the glyph in colour on a white disc,
// so that it reads on a row as well as on a coloured button.
ImagePtr roundGlyph(const std::string& n, double side, Color c, const Glyph& glyph) {
  Sketch s(Size{side, side});
  s.fill(circle(Point{side / 2, side / 2}, side / 2), Color::white());
  glyph(s, side / 30, c, Color::white());
  return s.image(n);
}
// A white glyph alone, for pictures that sit on a coloured button.
ImagePtr bareGlyph(const std::string& n, const Glyph& glyph) {
  Sketch s(Size{27, 27});
  glyph(s, 27.0 / 30, Color::white(), Color::black(0.25));
  return s.image(n);
}
// A five-pointed star, outlined or filled.
Shape star(Point c, double outer, double inner) {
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
ImagePtr starMark(const std::string& n, Size size, Color c, bool filled) {
  Sketch s(size);
  const Point mid{size.width / 2, size.height / 2 + size.height * 0.04};
  const double r = std::min(size.width, size.height) / 2 - 1;
  if (filled) {
    s.fill(star(mid, r, r * 0.45), c);
  } else {
    s.fill(but(star(mid, r, r * 0.45), star(mid, r - 2.2, (r - 2.2) * 0.45)), c);
  }
  return s.image(n);
}
// The gender mark beside a name: a small round sign in blue or pink.
ImagePtr genderMark(const std::string& n, bool male) {
  Sketch s(Size{16, 16});
  const Color c = male ? Color::rgb255(74, 144, 226) : Color::rgb255(236, 112, 150);
  if (male) {
    s.fill(ring(Point{6.5, 9.5}, 3, 4.6), c);
    s.fill(thickLine(Point{9.5, 6.5}, Point{14, 2}, 1.6), c);
    s.fill(either(thickLine(Point{10, 2}, Point{14, 2}, 1.6), thickLine(Point{14, 2}, Point{14, 6}, 1.6)), c);
  } else {
    s.fill(ring(Point{8, 6}, 3, 4.6), c);
    s.fill(thickLine(Point{8, 10.5}, Point{8, 15}, 1.6), c);
    s.fill(thickLine(Point{5.5, 13}, Point{10.5, 13}, 1.6), c);
  }
  return s.image(n);
}
// A conversation's tile with a white glyph: groups, broadcasts, services,
// applications.
ImagePtr logoTile(const std::string& n, Color tile, const std::function<void(Sketch&)>& glyph) {
  Sketch s(Size{40, 40});
  s.fill(roundedRect(Rect(0, 0, 40, 40), 6), tile);
  glyph(s);
  return s.image(n);
}
void groupGlyph(Sketch& s) {
  const Color back = Color::white(0.65), front = Color::white(0.95);
  // Two busts, the nearer one left; the bodies end flat above the tile's edge.
  s.fill(circle(Point{26, 13}, 4.5), back);
  s.fill([](double x, double y) { return y <= 30 && std::hypot((x - 26) / 8, (y - 30) / 9) <= 1; }, back);
  s.fill(circle(Point{16, 15}, 5.5), front);
  s.fill([](double x, double y) { return y <= 32 && std::hypot((x - 16) / 10, (y - 32) / 10) <= 1; }, front);
}
void broadcastGlyph(Sketch& s) {
  const Color c = Color::white();
  s.fill(roundedRect(Rect(9, 16, 6, 9), 1), c);
  s.fill([](double x, double y) { return x >= 14 && x <= 26 && std::abs(y - 20.5) <= 4.5 + (x - 14) * 0.55; }, c);
  for (double r : {4.0, 8.0}) {
    s.fill([r](double x, double y) {
      const double d = std::hypot(x - 26, y - 20.5);
      return x > 28 && d >= r && d <= r + 1.6;
    }, c);
  }
}
void serviceGlyph(Sketch& s) {
  const Color c = Color::white();
  s.fill(roundedRect(Rect(10, 11, 20, 18), 2), c);
  for (double y : {16.0, 20.0, 24.0}) s.fill(thickLine(Point{14, y}, Point{26, y}, 1.4), Color::rgb255(56, 178, 140));
}
void appGlyph(Sketch& s) {
  for (double x : {11.0, 21.0}) {
    for (double y : {11.0, 21.0}) s.fill(roundedRect(Rect(x, y, 8, 8), 2), Color::white());
  }
}
// A muted conversation's mark: a bell with a stroke through it.
ImagePtr mutedBell(const std::string& n, Color c) {
  Sketch s(Size{14, 14});
  s.fill([](double x, double y) {
    return y >= 3 && y <= 10.5 && std::abs(x - 7) <= 2.6 + (y - 3) * 0.4;
  }, c);
  s.fill(circle(Point{7, 3.8}, 2.6), c);
  s.fill(circle(Point{7, 12}, 1.3), c);
  s.fill(thickLine(Point{1.5, 1.5}, Point{12.5, 12.5}, 1.2), c);
  return s.image(n);
}
// A line of one colour, stretched by its screens.
ImagePtr line(const std::string& n, Color c) {
  Sketch s(Size{4, 1});
  s.fill(roundedRect(Rect(0, 0, 4, 1), 0), c);
  return s.image(n);
}
// A chevron of the given stroke pointing right, down or up.
ImagePtr chevron(const std::string& n, Size size, char way, Color c, double width) {
  Sketch s(size);
  const double w = size.width, h = size.height, m = width;
  if (way == 'r') s.fill(tick(Point{w * 0.35, m}, Point{w - m, h / 2}, Point{w * 0.35, h - m}, width), c);
  if (way == 'd') s.fill(tick(Point{m, h * 0.35}, Point{w / 2, h - m - h * 0.15}, Point{w - m, h * 0.35}, width), c);
  if (way == 'u') s.fill(tick(Point{m, h * 0.65}, Point{w / 2, m + h * 0.15}, Point{w - m, h * 0.65}, width), c);
  if (way == 'l') s.fill(tick(Point{w * 0.65, m}, Point{m, h / 2}, Point{w * 0.65, h - m}, width), c);
  return s.image(n);
}
// A page arrow of a paged list: a chevron, with a bar at its point for the
// first and the last page; grey when the button is off.
ImagePtr pageArrow(const std::string& n, char way, bool toEnd, bool on) {
  const Size size{30, 22};
  Sketch s(size);
  const Color c = on ? Color::rgb255(0, 122, 255) : Color::rgb255(190, 190, 190);
  const double w = size.width, h = size.height, m = 2.2;
  const double x0 = toEnd ? 9 : 8, x1 = toEnd ? 21 : 22;
  if (way == 'l') s.fill(tick(Point{x1 - 4, 3}, Point{x0, h / 2}, Point{x1 - 4, h - 3}, m), c);
  if (way == 'r') s.fill(tick(Point{x0 + 4, 3}, Point{x1, h / 2}, Point{x0 + 4, h - 3}, m), c);
  if (toEnd) {
    const double bx = way == 'l' ? 5 : w - 5;
    s.fill(thickLine(Point{bx, 3}, Point{bx, h - 3}, m), c);
  }
  return s.image(n);
}
// A red round mark: a minus to remove a member, an exclamation for a
// failed send, a cross to delete.
ImagePtr redRound(const std::string& n, double side, char glyph, Color c) {
  Sketch s(Size{side, side});
  const double m = side / 2, k = side / 20;
  s.fill(circle(Point{m, m}, m), c);
  if (glyph == '-') s.fill(thickLine(Point{m - 5 * k, m}, Point{m + 5 * k, m}, 2.4 * k), Color::white());
  if (glyph == '!') {
    s.fill(roundedRect(Rect(m - 1.2 * k, 4 * k, 2.4 * k, 8 * k), 1.2 * k), Color::white());
    s.fill(circle(Point{m, 15 * k}, 1.4 * k), Color::white());
  }
  if (glyph == 'x') {
    s.fill(either(thickLine(Point{m - 4 * k, m - 4 * k}, Point{m + 4 * k, m + 4 * k}, 2.2 * k),
                  thickLine(Point{m + 4 * k, m - 4 * k}, Point{m - 4 * k, m + 4 * k}, 2.2 * k)), Color::white());
  }
  return s.image(n);
}
// A voice clip's speaker while it plays: one, two or three waves.
ImagePtr voiceWaves(const std::string& n, int waves, bool own) {
  Sketch s(Size{20, 20});
  const Color c = own ? Color::rgb255(60, 110, 40) : Color::rgb255(110, 110, 110);
  auto toRight = [own](double x) { return own ? 20 - x : x; };
  s.fill([toRight](double x, double y) { x = toRight(x); return x >= 3 && std::abs(y - 10) <= (x - 3) * 0.9 && x <= 6; }, c);
  for (int i = 1; i < waves; ++i) {
    const double r = 4.5 * i;
    s.fill([toRight, r](double x, double y) {
      x = toRight(x);
      const double d = std::hypot(x - 3, y - 10);
      return x > 6 && d >= r && d <= r + 1.6 && std::abs(y - 10) < (x - 3);
    }, c);
  }
  return s.image(n);
}
// The earpiece mode's ear and the close cross of its banner.
ImagePtr earMark(const std::string& n) {
  Sketch s(Size{20, 20});
  s.fill(but(ring(Point{10, 8}, 3, 5.2), [](double x, double y) { return x < 10 && y > 8; }), Color::white());
  s.fill(thickLine(Point{15, 9}, Point{10, 17}, 2.2), Color::white());
  return s.image(n);
}
ImagePtr closeCross(const std::string& n, Size size, Color c) {
  Sketch s(size);
  const double w = size.width, h = size.height, m = std::min(w, h) * 0.3;
  s.fill(either(thickLine(Point{m, m}, Point{w - m, h - m}, 1.8), thickLine(Point{w - m, m}, Point{m, h - m}, 1.8)), c);
  return s.image(n);
}
// A circular arrow for "pull to refresh".
ImagePtr refreshArrow(const std::string& n) {
  Sketch s(Size{24, 24});
  const Color c = Color::gray();
  s.fill(but(ring(Point{12, 12}, 6.6, 8.4), [](double x, double y) { return x > 12 && y < 12; }), c);
  s.fill(triangle(Point{12, 1.5}, Point{18, 4.5}, Point{12, 11}), c);
  return s.image(n);
}
// A spinner: a ring with a brighter quarter.
ImagePtr spinner(const std::string& n) {
  Sketch s(Size{26, 26});
  s.fill(ring(Point{13, 13}, 9, 12), Color::rgb255(210, 210, 210));
  s.fill([](double x, double y) {
    const double d = std::hypot(x - 13, y - 13);
    return x >= 13 && y <= 13 && d >= 9 && d <= 12;
  }, kAccent);
  return s.image(n);
}
// The waiting panel's dark rounded ground.
ImagePtr darkPanel(const std::string& n) {
  Sketch s(Size{95, 88.5});
  s.fill(roundedRect(Rect(0, 0, 95, 88.5), 10), Color::black(0.7));
  return s.image(n);
}
// The application's logo: a blue tile with a white speech bubble.
ImagePtr appLogo(const std::string& n) {
  Sketch s(Size{69, 69});
  s.fill(roundedRect(Rect(0, 0, 69, 69), 15), kAccent);
  s.fill(ellipse(Rect(14, 17, 41, 29)), Color::white());
  s.fill(triangle(Point{22, 40}, Point{18, 54}, Point{33, 44}), Color::white());
  return s.image(n);
}
// The countdown's light: a soft white glow.
ImagePtr glow(const std::string& n) {
  Sketch s(Size{9, 40});
  s.fill(roundedRect(Rect(0, 0, 9, 40), 4.5), Color::white(0.6));
  s.fill(roundedRect(Rect(2.5, 2.5, 4, 35), 2), Color::white());
  return s.image(n);
}
// The "not connected" banner's ground.
ImagePtr warningBanner(const std::string& n) {
  Sketch s(Size{320, 40});
  const Color ground = Color::rgb255(228, 88, 78);
  s.fill(roundedRect(Rect(0, 0, 320, 40), 0), ground);
  s.fill(circle(Point{22, 20}, 10), Color::white());
  s.fill(roundedRect(Rect(20.8, 14, 2.4, 8), 1.2), ground);
  s.fill(circle(Point{22, 25}, 1.4), ground);
  return s.image(n);
}
// A broadcast's header and its voice button: light panels with a thin
// edge, the pressed ones darker; the header shows an arrow at its right.
ImagePtr framedPanel(const std::string& n, Size size, bool pressed, bool arrow, EdgeInsets caps) {
  Sketch s(size);
  s.fill(roundedRect(Rect(0, 0, size.width, size.height), 6), Color::rgb255(205, 205, 205));
  s.fill(roundedRect(Rect(1, 1, size.width - 2, size.height - 2), 5),
         pressed ? Color::rgb255(225, 228, 233) : Color::rgb255(250, 250, 250));
  if (arrow) {
    const double x = size.width - 20, y = size.height / 2;
    s.fill(tick(Point{x, y - 5}, Point{x + 5, y}, Point{x, y + 5}, 1.8), Color::rgb255(170, 170, 170));
  }
  return s.image(n)->resizableImageWithCapInsets(caps);
}

// The chats list's own conversations (the public services entry, the
// broadcasts, the IM notices): a 48-point rounded tile, shown at its own
// size in the list, with a white glyph.
ImagePtr channelTile(const std::string& n, Color tile, const std::function<void(Sketch&, Color)>& glyph) {
  Sketch s(Size{48, 48});
  s.fill(roundedRect(Rect(0, 0, 48, 48), 7.2), tile);
  glyph(s, tile);
  return s.image(n);
}
// A megaphone calling to the right.
void megaphoneGlyph(Sketch& s, Color) {
  const Color c = Color::white();
  s.fill(roundedRect(Rect(8, 19.5, 6, 9), 1.2), c);
  s.fill([](double x, double y) { return x >= 13 && x <= 28 && std::abs(y - 24) <= 4.5 + (x - 13) * 0.42; }, c);
  s.fill(roundedRect(Rect(27, 13, 3, 22), 1.5), c);
  s.fill(thickLine(Point{17, 28}, Point{18.5, 34}, 2.8), c);
  for (double r : {4.0, 7.5}) {
    s.fill([r](double x, double y) {
      const double dx = x - 31, dy = y - 24, d = std::hypot(dx, dy);
      return dx > std::abs(dy) && d >= r && d <= r + 1.8;
    }, c);
  }
}
// A bell with its clapper.
void noticeBellGlyph(Sketch& s, Color) {
  const Color c = Color::white();
  s.fill(circle(Point{24, 12.8}, 1.9), c);
  s.fill(circle(Point{24, 21}, 7), c);
  s.fill([](double x, double y) { return y >= 21 && y <= 31.5 && std::abs(x - 24) <= 7 + (y - 21) * 0.3; }, c);
  s.fill(roundedRect(Rect(12.5, 30, 23, 3.4), 1.7), c);
  s.fill(circle(Point{24, 36}, 2.6), c);
}
// A person wearing a star: the services the organisation offers.
void serviceBadgeGlyph(Sketch& s, Color tile) {
  const Color c = Color::white();
  s.fill(circle(Point{21, 17}, 6), c);
  s.fill([](double x, double y) { return y <= 35 && std::hypot((x - 21) / 11, (y - 35) / 11) <= 1; }, c);
  s.fill(circle(Point{32, 30}, 9), tile);
  s.fill(star(Point{32, 30.6}, 7, 3.1), c);
}

// The key a picture name is drawn under: the name without "@2x" and
// without a picture extension.
std::string baseName(std::string name) {
  for (const char* ext : {".png", ".jpg", ".gif"}) {
    size_t n = std::string(ext).size();
    if (name.size() > n && name.compare(name.size() - n, n, ext) == 0) {
      name.resize(name.size() - n);
      break;
    }
  }
  if (name.size() > 3 && name.compare(name.size() - 3, 3, "@2x") == 0) name.resize(name.size() - 3);
  return name;
}

using Painter = std::function<ImagePtr(const std::string&)>;

// The project module's tabs: a glyph of about 26 points in the middle of
// a whole 80 x 48-point tab, grey while another tab is shown and blue on
// the tab selected.
enum class ProjectTabGlyph { Task, Project, Share, Member };
ImagePtr projectTab(const std::string& name, ProjectTabGlyph glyph, bool selected) {
  Sketch s(Size{80, 48});
  const Color c = selected ? Color::rgb255(33, 83, 140) : Color::rgb255(137, 146, 163);
  auto outline = [&s, c](Rect r, double k, double w) {
    const Rect inner(r.minX() + w, r.minY() + w, r.width() - 2 * w, r.height() - 2 * w);
    const Shape out = roundedRect(r, k), in = roundedRect(inner, std::max(0.0, k - w));
    s.fill([out, in](double x, double y) { return out(x, y) && !in(x, y); }, c);
  };
  switch (glyph) {
    case ProjectTabGlyph::Task:  // a board with a tick
      outline(Rect(28, 11, 24, 27), 3, 2.2);
      s.fill(roundedRect(Rect(34, 8, 12, 6), 2), c);
      s.fill(either(thickLine(Point{33, 25}, Point{38.5, 30.5}, 2.6), thickLine(Point{38.5, 30.5}, Point{47, 20}, 2.6)), c);
      break;
    case ProjectTabGlyph::Project:  // a folder
      s.fill(roundedRect(Rect(26, 12, 12, 6), 2), c);
      outline(Rect(26, 15, 28, 21), 3, 2.2);
      s.fill(thickLine(Point{27, 21}, Point{53, 21}, 2.2), c);
      break;
    case ProjectTabGlyph::Share:  // a document with a folded corner
      outline(Rect(29, 10, 22, 28), 2.5, 2.2);
      s.fill(triangle(Point{43, 10}, Point{51, 10}, Point{51, 18}), Color::rgb255(243, 246, 243));
      s.fill(thickLine(Point{43, 10}, Point{51, 18}, 2.2), c);
      for (double y : {20.0, 25.0, 30.0}) s.fill(thickLine(Point{34, y}, Point{46, y}, 2), c);
      break;
    case ProjectTabGlyph::Member:  // a person
      s.fill(circle(Point{40, 17}, 6), c);
      s.fill([](double x, double y) { return y <= 37 && std::hypot((x - 40) / 12, (y - 37) / 11) <= 1; }, c);
      break;
  }
  return s.image(name);
}

// The task pages' state stamps and history labels: a rounded frame in the
// state's colour around a glyph that names it (filled, with a white glyph,
// for the signed-in user's own history entries).
enum class StampGlyph { Clock, Tick, Box, Cross, Pen, Back, Pass, Forward };
ImagePtr stamp(const std::string& name, Size size, Color c, StampGlyph glyph, bool filled) {
  Sketch s(size);
  const double w = size.width, h = size.height;
  const double k = std::min(4.0, h / 4), line = std::max(1.2, h / 14);
  if (filled) {
    s.fill(roundedRect(Rect(0, 0, w, h), k), c);
  } else {
    const Shape out = roundedRect(Rect(0, 0, w, h), k);
    const Shape in = roundedRect(Rect(line, line, w - 2 * line, h - 2 * line), std::max(0.0, k - line));
    s.fill([out, in](double x, double y) { return out(x, y) && !in(x, y); }, c);
  }
  const Color g = filled ? Color::white() : c;
  // The glyph's square in the middle of the stamp.
  const double side = h * 0.62, x0 = (w - side) / 2, y0 = (h - side) / 2;
  auto at = [x0, y0, side](double fx, double fy) { return Point{x0 + fx * side, y0 + fy * side}; };
  const double stroke = std::max(1.3, side / 7);
  switch (glyph) {
    case StampGlyph::Clock: {
      const Point m = at(0.5, 0.5);
      const double r = side / 2;
      s.fill([m, r, stroke](double x, double y) {
        const double d = std::hypot(x - m.x, y - m.y);
        return d <= r && d >= r - stroke;
      }, g);
      s.fill(either(thickLine(m, at(0.5, 0.2), stroke), thickLine(m, at(0.72, 0.6), stroke)), g);
      break;
    }
    case StampGlyph::Tick:
    case StampGlyph::Pass:
      s.fill(either(thickLine(at(0.08, 0.55), at(0.4, 0.85), stroke), thickLine(at(0.4, 0.85), at(0.95, 0.15), stroke)), g);
      if (glyph == StampGlyph::Pass) s.fill(thickLine(at(0.0, 1.0), at(1.0, 1.0), stroke * 0.8), g);
      break;
    case StampGlyph::Box:
      s.fill(roundedRect(Rect(x0, y0, side, side * 0.3), stroke / 2), g);
      s.fill([at, side, stroke](double x, double y) {
        const Point a = at(0.1, 0.3), b = at(0.9, 1.0);
        const bool in = x >= a.x && x <= b.x && y >= a.y && y <= b.y;
        const bool hole = x >= a.x + stroke && x <= b.x - stroke && y >= a.y && y <= b.y - stroke;
        (void)side;
        return in && !hole;
      }, g);
      s.fill(thickLine(at(0.38, 0.52), at(0.62, 0.52), stroke), g);
      break;
    case StampGlyph::Cross:
      s.fill(either(thickLine(at(0.15, 0.15), at(0.85, 0.85), stroke), thickLine(at(0.85, 0.15), at(0.15, 0.85), stroke)), g);
      break;
    case StampGlyph::Pen:
      s.fill(thickLine(at(0.2, 0.8), at(0.85, 0.15), stroke * 1.3), g);
      s.fill(thickLine(at(0.0, 1.0), at(0.55, 1.0), stroke * 0.8), g);
      break;
    case StampGlyph::Back:
      s.fill(either(thickLine(at(0.05, 0.5), at(0.95, 0.5), stroke),
                    either(thickLine(at(0.05, 0.5), at(0.4, 0.15), stroke), thickLine(at(0.05, 0.5), at(0.4, 0.85), stroke))),
             g);
      break;
    case StampGlyph::Forward:
      s.fill(either(thickLine(at(0.05, 0.5), at(0.95, 0.5), stroke),
                    either(thickLine(at(0.95, 0.5), at(0.6, 0.15), stroke), thickLine(at(0.95, 0.5), at(0.6, 0.85), stroke))),
             g);
      break;
  }
  return s.image(name);
}

// The task rows' round day-state bullets.
ImagePtr bullet(const std::string& name, Color c) {
  Sketch s(Size{10, 10});
  s.fill(circle(Point{5, 5}, 5), c);
  return s.image(name);
}

// The white add sign of a navigation bar's add button.
ImagePtr addSign(const std::string& name) {
  Sketch s(Size{20, 20});
  s.fill(either(thickLine(Point{10, 2}, Point{10, 18}, 2.4), thickLine(Point{2, 10}, Point{18, 10}, 2.4)),
         Color::white());
  return s.image(name);
}

const std::map<std::string, Painter>& painters() {
  static const std::map<std::string, Painter> table = {
      {"bubble", [](const std::string& n) { return bubble(n, false, false); }},
      {"bubbleDown", [](const std::string& n) { return bubble(n, false, true); }},
      {"bubbleSelf", [](const std::string& n) { return bubble(n, true, false); }},
      {"bubbleSelfDown", [](const std::string& n) { return bubble(n, true, true); }},
      {"male", [](const std::string& n) { return avatar(n, Color::rgb255(74, 144, 226)); }},
      {"female", [](const std::string& n) { return avatar(n, Color::rgb255(236, 112, 150)); }},
      {"offline", [](const std::string& n) { return avatar(n, Color::rgb255(170, 170, 170)); }},
      {"member_placeholderImage", [](const std::string& n) { return avatar(n, Color::rgb255(180, 190, 200)); }},
      {"default_pic", [](const std::string& n) { return avatar(n, Color::rgb255(180, 190, 200)); }},
      {"touxiang", [](const std::string& n) { return avatar(n, Color::rgb255(74, 144, 226)); }},
      {"userImage", [](const std::string& n) { return avatar(n, Color::rgb255(74, 144, 226)); }},
      {"new_msg_icon", [](const std::string& n) { return badge(n, 18); }},
      // Wide enough for the caps the badges stretch it by (9 points a side).
      {"app_new_push", [](const std::string& n) { return badge(n, 20); }},
      {"dot_little_red", [](const std::string& n) { return badge(n, 5); }},
      {"broadcast_new", [](const std::string& n) { return badge(n, 10); }},
      {"redDot_short", [](const std::string& n) { return badge(n, 15); }},
      {"redDot_long", redPill},
      {"nav_icon_back", backArrow},
      {"tabbar_icon_task", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Task, false); }},
      {"tabbar_icon_task_h", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Task, true); }},
      {"tabbar_icon_product", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Project, false); }},
      {"tabbar_icon_product_h", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Project, true); }},
      {"tabbar_icon_share", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Share, false); }},
      {"tabbar_icon_share_h", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Share, true); }},
      {"tabbar_icon_member", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Member, false); }},
      {"tabbar_icon_member_h", [](const std::string& n) { return projectTab(n, ProjectTabGlyph::Member, true); }},
      {"bullet-red", [](const std::string& n) { return bullet(n, Color::rgb255(223, 5, 32)); }},
      {"bullet-yellow", [](const std::string& n) { return bullet(n, Color::rgb255(245, 176, 12)); }},
      {"bullet-green", [](const std::string& n) { return bullet(n, Color::rgb255(48, 132, 16)); }},
      {"bullet-gray", [](const std::string& n) { return bullet(n, Color::rgb255(190, 194, 200)); }},
      {"addIcon", addSign},
      {"task_daishenpi", [](const std::string& n) { return stamp(n, Size{44, 20}, Color::rgb255(245, 150, 40), StampGlyph::Clock, false); }},
      {"task_yiwancheng", [](const std::string& n) { return stamp(n, Size{44, 20}, Color::rgb255(48, 145, 49), StampGlyph::Tick, false); }},
      {"task_yiguidang", [](const std::string& n) { return stamp(n, Size{44, 20}, Color::rgb255(33, 83, 140), StampGlyph::Box, false); }},
      {"task_yichexiao", [](const std::string& n) { return stamp(n, Size{44, 20}, Color::rgb255(160, 165, 174), StampGlyph::Cross, false); }},
      {"task_daitianbao_lab", [](const std::string& n) { return stamp(n, Size{60, 24}, Color::rgb255(33, 83, 140), StampGlyph::Pen, false); }},
      {"task_daishenpi_lab", [](const std::string& n) { return stamp(n, Size{60, 24}, Color::rgb255(245, 150, 40), StampGlyph::Clock, false); }},
      {"task_approvider_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(48, 145, 49), StampGlyph::Pass, false); }},
      {"task_approvider_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(48, 145, 49), StampGlyph::Pass, true); }},
      {"task_back_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(245, 150, 40), StampGlyph::Back, false); }},
      {"task_back_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(245, 150, 40), StampGlyph::Back, true); }},
      {"task_complete_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(33, 83, 140), StampGlyph::Tick, false); }},
      {"task_complete_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(33, 83, 140), StampGlyph::Tick, true); }},
      {"task_guidang_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(33, 83, 140), StampGlyph::Box, false); }},
      {"task_guidang_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(33, 83, 140), StampGlyph::Box, true); }},
      {"task_chexiao_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(160, 165, 174), StampGlyph::Cross, false); }},
      {"task_chexiao_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(160, 165, 174), StampGlyph::Cross, true); }},
      {"task_zhuanban_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(142, 98, 200), StampGlyph::Forward, false); }},
      {"task_zhuanban_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(142, 98, 200), StampGlyph::Forward, true); }},
      {"task_zhuanfa_lab", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(40, 160, 170), StampGlyph::Forward, false); }},
      {"task_zhuanfa_lab_self", [](const std::string& n) { return stamp(n, Size{30, 16}, Color::rgb255(40, 160, 170), StampGlyph::Forward, true); }},
      {"send_fail", sendFailed},
      {"date_bg", datePill},
      {"search_icon1", searchIcon},
      {"chat_picture_icon", picturePanelTile},
      {"chat_camera_icon", cameraPanelTile},
      {"chat_file_icon", filePanelTile},
      {"chat_receipt_icon", receiptPanelTile},
      {"record_animate_01", recordingMicrophone},
      {"record_cancel", cancelMark},
      {"record_too_short", warningMark},
      {"Overlay", tickCover},
      {"photo_Selection_ok", [](const std::string& n) { return tickMark(n, true); }},
      {"photo_Selection", [](const std::string& n) { return tickMark(n, false); }},
      {"blue_button", blueButton},
      {"login_button_new", blueButton},
      {"short_audio_icon", [](const std::string& n) { return audioModeIcon(n, 1); }},
      {"long_audio_icon", [](const std::string& n) { return audioModeIcon(n, 3); }},
      {"long_audio_line", audioModeLine},
      {"addmember", [](const std::string& n) { return memberTile(n, true); }},
      {"deleteGroupMember", [](const std::string& n) { return memberTile(n, false); }},
      {"oa_file_icon", documentTile},
      {"File-Folder", folderTile},
      {"download1", downloadArrow},
      // The portal's member grid: its add tile and a tile's delete badge.
      {"oa_addmenber_n", [](const std::string& n) { return memberTile(n, true); }},
      {"oa_addmenber_p", [](const std::string& n) { return memberTile(n, true); }},
      {"member_delete_img", [](const std::string& n) { return redRound(n, 20, 'x', Color::rgb255(230, 30, 30)); }},
      {"status_leave", [](const std::string& n) { return presenceDot(n, Color::rgb255(245, 166, 35)); }},
      {"offline_icon", [](const std::string& n) { return presenceDot(n, Color::rgb255(160, 160, 160)); }},
      {"cell_phone", phoneMark},
      {"pc_login", computerMark},
      {"add_ios", barAddButton},
      {"btn_cancel", barCancelButton},
      {"bg_cooperationpartner", barPartnersButton},
      {"Selection_01", [](const std::string& n) { return selectMark(n, false); }},
      {"Selection_01_ok", [](const std::string& n) { return selectMark(n, true); }},
      {"uicheckbox_unchecked", [](const std::string& n) { return checkBox(n, false); }},
      {"uicheckbox_checked", [](const std::string& n) { return checkBox(n, true); }},
      {"tick", doneTick},
      {"Button_exit_ico", [](const std::string& n) { return plate(n, Size{50, 30}, kAccent, 4); }},
      {"Button_exit_click_ico", [](const std::string& n) { return plate(n, Size{50, 30}, Color::rgb255(30, 100, 210), 4); }},
      {"exit_button", [](const std::string& n) { return plate(n, Size{300, 45}, Color::rgb255(230, 67, 64), 5); }},
      {"sendMsg_button", [](const std::string& n) { return plate(n, Size{60, 41}, kAccent, 4.8); }},
      {"sendMsg_button_press", [](const std::string& n) { return plate(n, Size{60, 41}, Color::rgb255(30, 100, 210), 4.8); }},
      {"addPerson_button", [](const std::string& n) { return plate(n, Size{60, 41}, Color::rgb255(76, 175, 80), 4.8); }},
      {"addPerson_button_press", [](const std::string& n) { return plate(n, Size{60, 41}, Color::rgb255(56, 142, 60), 4.8); }},
      {"cellMenueDelete", [](const std::string& n) { return plate(n, Size{100, 60}, Color::rgb255(251, 34, 38), 0.5); }},
      {"cellMenuUp", [](const std::string& n) { return plate(n, Size{100, 60}, Color::rgb255(199, 199, 204), 0.5); }},
      {"cellMenuDown", [](const std::string& n) { return plate(n, Size{100, 60}, Color::rgb255(199, 199, 204), 0.5); }},
      {"right_button_bg", [](const std::string& n) { return barButtonGround(n, 0.35); }},
      {"bg_homeoffice_headerSection", sectionHeaderBand},
      {"Return_botton", [](const std::string& n) { return backButtonGround(n, 1); }},
      {"Return_Click_botton", [](const std::string& n) { return backButtonGround(n, 0.5); }},
      {"selectallBtn", [](const std::string& n) { return selectAllButton(n, false); }},
      {"deselectallBtn", [](const std::string& n) { return selectAllButton(n, true); }},
      {"rootDeptBtn1", [](const std::string& n) { return pathButton(n, true, true); }},
      {"rootDeptBtn2", [](const std::string& n) { return pathButton(n, true, false); }},
      {"deptNavBtn1", [](const std::string& n) { return pathButton(n, false, true); }},
      {"deptNavBtn2", [](const std::string& n) { return pathButton(n, false, false); }},
      {"homeTel", [](const std::string& n) { return roundGlyph(n, 30, kAccent, handsetGlyph); }},
      {"mobile", [](const std::string& n) { return roundGlyph(n, 30, kAccent, mobileGlyph); }},
      {"icon_mail", [](const std::string& n) { return roundGlyph(n, 30, kAccent, mailGlyph); }},
      {"shortMsg", [](const std::string& n) { return roundGlyph(n, 30, Color::rgb255(76, 175, 80), talkGlyph); }},
      {"tel_ico", [](const std::string& n) { return roundGlyph(n, 27, Color::rgb255(80, 170, 80), handsetGlyph); }},
      {"tel_click_ico", [](const std::string& n) { return roundGlyph(n, 27, Color::rgb255(60, 130, 60), handsetGlyph); }},
      {"icon_message", [](const std::string& n) { return bareGlyph(n, talkGlyph); }},
      {"icon_people", [](const std::string& n) { return bareGlyph(n, peopleGlyph); }},
      {"addContact", [](const std::string& n) { return starMark(n, Size{30, 30}, Color::rgb255(170, 170, 170), false); }},
      {"addContact_click", [](const std::string& n) { return starMark(n, Size{30, 30}, Color::rgb255(255, 180, 0), true); }},
      {"loading_star_w", [](const std::string& n) { return starMark(n, Size{36, 37}, Color::white(), true); }},
      {"loading_star_b", [](const std::string& n) { return starMark(n, Size{36, 37}, Color::rgb255(60, 60, 60), true); }},
      {"small_male", [](const std::string& n) { return genderMark(n, true); }},
      {"small_female", [](const std::string& n) { return genderMark(n, false); }},
      // The ground under a group's live member grid: plain, so the gaps
      // between the avatars show no stray glyph.
      {"group_logo_bg", [](const std::string& n) { return logoTile(n, Color::rgb255(221, 224, 229), [](Sketch&) {}); }},
      {"Group_ios", [](const std::string& n) { return logoTile(n, Color::rgb255(92, 170, 220), groupGlyph); }},
      {"flt_group_logo", [](const std::string& n) { return logoTile(n, Color::rgb255(120, 150, 220), groupGlyph); }},
      {"broadcast_logo", [](const std::string& n) { return logoTile(n, Color::rgb255(245, 150, 60), broadcastGlyph); }},
      {"ps_logo", [](const std::string& n) { return logoTile(n, Color::rgb255(56, 178, 140), serviceGlyph); }},
      {"ps_assistant_logo", [](const std::string& n) { return logoTile(n, Color::rgb255(56, 178, 140), serviceGlyph); }},
      {"app_default_icon", [](const std::string& n) { return logoTile(n, Color::rgb255(130, 140, 160), appGlyph); }},
      {"gongzonghao", [](const std::string& n) { return channelTile(n, Color::rgb255(226, 88, 76), serviceBadgeGlyph); }},
      {"broadcast", [](const std::string& n) { return channelTile(n, Color::rgb255(245, 150, 60), megaphoneGlyph); }},
      {"imNotice", [](const std::string& n) { return channelTile(n, Color::rgb255(148, 112, 214), noticeBellGlyph); }},
      {"no_alarm_gray", [](const std::string& n) { return mutedBell(n, Color::rgb255(170, 170, 170)); }},
      {"no_alarm_white", [](const std::string& n) { return mutedBell(n, Color::white()); }},
      {"Layer_line", [](const std::string& n) { return line(n, Color::rgb255(217, 217, 217)); }},
      {"line_horizontal_long", [](const std::string& n) { return line(n, Color::rgb255(224, 224, 224)); }},
      {"single_ps_msg_line", [](const std::string& n) { return line(n, Color::rgb255(224, 224, 224)); }},
      // The address book's row arrow and the contact card's menu buttons.
      {"cell_arrow", [](const std::string& n) { return chevron(n, Size{6, 12}, 'r', Color::rgb255(180, 186, 194), 1.3); }},
      {"white_tel", [](const std::string& n) { return bareGlyph(n, handsetGlyph); }},
      {"white_msg", [](const std::string& n) { return bareGlyph(n, talkGlyph); }},
      // A service's icon while it loads.
      {"icon_servicelist_place", [](const std::string& n) { return logoTile(n, Color::rgb255(200, 205, 212), appGlyph); }},
      {"single_ps_msg_arrow", [](const std::string& n) { return chevron(n, Size{11, 11}, 'r', Color::rgb255(180, 180, 180), 1.5); }},
      {"downarrow", [](const std::string& n) { return chevron(n, Size{12, 8}, 'd', Color::white(), 1.8); }},
      {"arrow_2", [](const std::string& n) { return chevron(n, Size{20, 12}, 'd', Color::rgb255(160, 160, 160), 2); }},
      {"arrow_1", [](const std::string& n) { return chevron(n, Size{20, 12}, 'u', Color::rgb255(160, 160, 160), 2); }},
      // The project header's toggle: open it (down) or fold it (up).
      {"project_check_down", [](const std::string& n) { return chevron(n, Size{30, 26}, 'd', Color::rgb255(160, 165, 174), 2); }},
      {"project_check_up", [](const std::string& n) { return chevron(n, Size{30, 26}, 'u', Color::rgb255(160, 165, 174), 2); }},
      {"addIcon", addIcon},
      {"goBackItem", [](const std::string& n) { return chevron(n, Size{22, 22}, 'l', Color::white(), 2.2); }},
      {"goForwardItem", [](const std::string& n) { return chevron(n, Size{22, 22}, 'r', Color::white(), 2.2); }},
      {"red_delete", [](const std::string& n) { return redRound(n, 22, '-', Color::rgb255(240, 60, 50)); }},
      {"send_msg_fail", [](const std::string& n) { return redRound(n, 20, '!', Color::rgb255(235, 70, 60)); }},
      {"send_msg_fail_down", [](const std::string& n) { return redRound(n, 20, '!', Color::rgb255(190, 50, 45)); }},
      {"delete", [](const std::string& n) { return redRound(n, 15, 'x', Color::rgb255(140, 140, 140)); }},
      {"voice_rcv_play_1", [](const std::string& n) { return voiceWaves(n, 1, false); }},
      {"voice_rcv_play_2", [](const std::string& n) { return voiceWaves(n, 2, false); }},
      {"voice_rcv_play_3", [](const std::string& n) { return voiceWaves(n, 3, false); }},
      {"voice_send_play_1", [](const std::string& n) { return voiceWaves(n, 1, true); }},
      {"voice_send_play_2", [](const std::string& n) { return voiceWaves(n, 2, true); }},
      {"voice_send_play_3", [](const std::string& n) { return voiceWaves(n, 3, true); }},
      {"listen_mode_er_now", earMark},
      {"history_first", [](const std::string& n) { return pageArrow(n, 'l', true, true); }},
      {"history_first_disable", [](const std::string& n) { return pageArrow(n, 'l', true, false); }},
      {"history_pre", [](const std::string& n) { return pageArrow(n, 'l', false, true); }},
      {"history_pre_disable", [](const std::string& n) { return pageArrow(n, 'l', false, false); }},
      {"history_next", [](const std::string& n) { return pageArrow(n, 'r', false, true); }},
      {"history_next_disable", [](const std::string& n) { return pageArrow(n, 'r', false, false); }},
      {"history_last", [](const std::string& n) { return pageArrow(n, 'r', true, true); }},
      {"history_last_disable", [](const std::string& n) { return pageArrow(n, 'r', true, false); }},
      {"listen_mode_close", [](const std::string& n) { return closeCross(n, Size{20, 20}, Color::white()); }},
      {"waterRefreshLoadMore_refresh", refreshArrow},
      {"loading", spinner},
      {"QZActive", darkPanel},
      {"logo", appLogo},
      {"gesture_node_normal", [](const std::string& n) { return gestureNode(n, false); }},
      {"gesture_node_selected", [](const std::string& n) { return gestureNode(n, true); }},
      {"light", glow},
      {"no-connect-bj", warningBanner},
      {"section_top_bg", [](const std::string& n) { return framedPanel(n, Size{60, 60}, false, true, EdgeInsets{28, 12, 28, 37}); }},
      {"section_top_bg_hl", [](const std::string& n) { return framedPanel(n, Size{60, 60}, true, true, EdgeInsets{28, 12, 28, 37}); }},
      {"login_button", [](const std::string& n) { return framedPanel(n, Size{40, 40}, false, false, EdgeInsets{20, 12, 18, 12}); }},
      {"login_button_click", [](const std::string& n) { return framedPanel(n, Size{40, 40}, true, false, EdgeInsets{20, 12, 18, 12}); }},
  };
  return table;
}

std::mutex g_cache_mutex;
std::map<std::string, ImagePtr>& cache() {
  static std::map<std::string, ImagePtr> c;
  return c;
}

}  // namespace

std::vector<std::string> Image::builtInPictureNames() {
  std::vector<std::string> out;
  for (const auto& [name, painter] : painters()) out.push_back(name);
  out.push_back("face_<code>");
  return out;
}

ImagePtr Image::pictureNamed(const std::string& name, Size size) {
  if (name.empty()) return nullptr;
  if (auto img = bundleImageNamed(name)) return img;
  std::string key = baseName(name);
  {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    auto it = cache().find(name);
    if (it != cache().end()) return it->second;
  }
  ImagePtr drawn;
  auto p = painters().find(key);
  if (p != painters().end()) {
    drawn = p->second(name);
  } else if (key.rfind("face_", 0) == 0 || key.rfind("rtx_face_", 0) == 0) {
    drawn = face(name);
  }
  if (drawn) {
    std::lock_guard<std::mutex> lock(g_cache_mutex);
    cache()[name] = drawn;
    return drawn;
  }
  // A light grey stand-in of the asked size; it is not cached, since each
  // caller may ask for another size.
  Size s = size.width > 0 && size.height > 0 ? size : Size{40, 40};
  auto filled = Image::filled(Color::lightGray(), s, 2);
  if (!filled) filled = Image::filled(Color::lightGray(), Size{1, 1}, 2);
  auto placeholder = std::const_pointer_cast<Image>(filled);  // made here, shared with no one yet
  placeholder->name = name;
  placeholder->isPlaceholder = true;
  return placeholder;
}

}  // namespace platform::ui
