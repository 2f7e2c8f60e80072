// Named pictures: the bundle's artwork, our own pictures drawn in code, or
// a placeholder that keeps the name. Drawn pictures are simple shapes at
// scale 2, painted with 4 x 4 samples per pixel so that edges are smooth.
#include <cmath>
#include <functional>
#include <map>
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
      {"app_new_push", [](const std::string& n) { return badge(n, 10); }},
      {"dot_little_red", [](const std::string& n) { return badge(n, 5); }},
      {"redDot_short", [](const std::string& n) { return badge(n, 15); }},
      {"redDot_long", redPill},
      {"nav_icon_back", backArrow},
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
      {"short_audio_icon", [](const std::string& n) { return audioModeIcon(n, 1); }},
      {"long_audio_icon", [](const std::string& n) { return audioModeIcon(n, 3); }},
      {"long_audio_line", audioModeLine},
      {"addmember", [](const std::string& n) { return memberTile(n, true); }},
      {"deleteGroupMember", [](const std::string& n) { return memberTile(n, false); }},
      {"status_leave", [](const std::string& n) { return presenceDot(n, Color::rgb255(245, 166, 35)); }},
      {"offline_icon", [](const std::string& n) { return presenceDot(n, Color::rgb255(160, 160, 160)); }},
      {"cell_phone", phoneMark},
      {"pc_login", computerMark},
      {"add_ios", barAddButton},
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
  auto placeholder = std::make_shared<Image>(*filled);
  placeholder->name = name;
  placeholder->isPlaceholder = true;
  return placeholder;
}

}  // namespace platform::ui
