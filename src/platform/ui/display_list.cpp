/*
 * Records shapes as data and puts drawing commands into words; nothing here paints. Path's builder
 * methods append to one element list and return the path, so calls chain and the composite shapes
 * are built from the simple ones. The free describe gives one command in detail by visiting it
 * with Describer, which falls back on Path::bounds for paths. DisplayList::describe instead
 * condenses a whole list into one line of counts and names.
 */
#include "platform/ui/display_list.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>

namespace platform::ui {

namespace {

PathElement element(PathElement::Kind kind, Point to) {
  PathElement e;
  e.kind = kind;
  e.to = to;
  return e;
}

// Six significant digits without trailing zeros: 12.50 gives "12.5". Values within 1e-9 of zero
// print as "0", which hides rounding residue such as 6e-17 and the sign of a negative zero.
std::string fmt(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", std::abs(v) < 1e-9 ? 0.0 : v);
  return buf;
}

// Components run from 0 to 1 and are rounded to the nearest byte, so 0.5 becomes 127.5 and prints
// as "80". Alpha is added only below 1, to two decimals: 0.654 gives "/0.65".
std::string colorText(const Color& c) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", static_cast<int>(std::lround(c.red * 255)),
                static_cast<int>(std::lround(c.green * 255)),
                static_cast<int>(std::lround(c.blue * 255)));
  std::string s = buf;
  if (c.alpha < 1) s += "/" + fmt(std::round(c.alpha * 100) / 100);
  return s;
}

// A text shortened to a few characters (whole UTF-8 sequences) for one line.
std::string shortText(const std::string& s, size_t maxBytes = 40) {
  std::string one;
  // Line breaks become blanks, one for each character, so the byte length stays the same and the
  // description keeps to one line.
  for (char ch : s) one += (ch == '\n' || ch == '\r') ? ' ' : ch;
  if (one.size() <= maxBytes) return one;
  // The byte at the cut is the first one dropped. While it is a UTF-8 continuation byte the cut
  // moves back, so a three-byte character at bytes 39 to 41 is dropped whole, with the cut at 39.
  // The ellipsis comes on top of maxBytes.
  size_t cut = maxBytes;
  while (cut > 0 && (static_cast<unsigned char>(one[cut]) & 0xC0) == 0x80) --cut;
  return one.substr(0, cut) + "…";
}

}  // namespace

Path& Path::moveTo(Point p) {
  elements.push_back(element(PathElement::Kind::MoveTo, p));
  return *this;
}
Path& Path::lineTo(Point p) {
  elements.push_back(element(PathElement::Kind::LineTo, p));
  return *this;
}
Path& Path::quadTo(Point control, Point p) {
  auto e = element(PathElement::Kind::QuadTo, p);
  e.control1 = control;
  elements.push_back(e);
  return *this;
}
Path& Path::curveTo(Point c1, Point c2, Point p) {
  auto e = element(PathElement::Kind::CurveTo, p);
  e.control1 = c1;
  e.control2 = c2;
  elements.push_back(e);
  return *this;
}
Path& Path::arc(Point center, double radius, double startAngle, double endAngle, bool clockwise) {
  // For an arc the element's point is the centre, not an end point; bounds depends on this.
  auto e = element(PathElement::Kind::Arc, center);
  e.radius = radius;
  e.startAngle = startAngle;
  e.endAngle = endAngle;
  e.clockwise = clockwise;
  elements.push_back(e);
  return *this;
}
Path& Path::close() {
  // The point is only a filler, and bounds skips Close elements so that it can't stretch the box
  // to the origin.
  elements.push_back(element(PathElement::Kind::Close, Point{}));
  return *this;
}
Path& Path::addRect(Rect r) {
  // Three lines suffice, since closing supplies the fourth side. A rectangle thus counts as five
  // elements in a description.
  moveTo(r.origin).lineTo(Point{r.maxX(), r.minY()}).lineTo(Point{r.maxX(), r.maxY()});
  return lineTo(Point{r.minX(), r.maxY()}).close();
}
Path& Path::addRoundedRect(Rect r, double radius) {
  // The radius is held to half the shorter side, so that neighbouring corners can't overlap: 15 on
  // a 100 by 20 rectangle becomes 10. A zero or negative result falls back to the plain rectangle.
  double k = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
  if (k <= 0) return addRect(r);
  constexpr double pi = std::numbers::pi;
  // The corners follow in one turn from -pi/2 to 3pi/2. No elements are added for the straight
  // sides: each arc starts where the next side ends, the first at (maxX - k, minY), and the sides
  // are the joins between them.
  moveTo(Point{r.minX() + k, r.minY()});
  arc(Point{r.maxX() - k, r.minY() + k}, k, -pi / 2, 0);
  arc(Point{r.maxX() - k, r.maxY() - k}, k, 0, pi / 2);
  arc(Point{r.minX() + k, r.maxY() - k}, k, pi / 2, pi);
  arc(Point{r.minX() + k, r.minY() + k}, k, pi, 3 * pi / 2);
  return close();
}
Path& Path::addEllipse(Rect r) {
  // Four cubic quarters; kappa puts the control points on the tangents.
  constexpr double kappa = 0.5522847498;
  double rx = r.width() / 2, ry = r.height() / 2, cx = r.midX(), cy = r.midY();
  double ox = rx * kappa, oy = ry * kappa;
  // Starts at the rightmost point and returns to it after four quarters. For a 20 by 10 box at the
  // origin, oy is about 2.76, so the first control point is (20, 7.76).
  moveTo(Point{cx + rx, cy});
  curveTo(Point{cx + rx, cy + oy}, Point{cx + ox, cy + ry}, Point{cx, cy + ry});
  curveTo(Point{cx - ox, cy + ry}, Point{cx - rx, cy + oy}, Point{cx - rx, cy});
  curveTo(Point{cx - rx, cy - oy}, Point{cx - ox, cy - ry}, Point{cx, cy - ry});
  curveTo(Point{cx + ox, cy - ry}, Point{cx + rx, cy - oy}, Point{cx + rx, cy});
  return close();
}

// Gives a box that holds the path but may be larger. Control points count as if they were on the
// curve: a quad from (0,0) by (5,10) to (10,0) reports height 10, though it rises only to 5. An
// arc counts as its full circle, whatever its angles.
Rect Path::bounds() const {
  // Lets the first point set the box; starting from the zeros would pull the origin into every
  // result.
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto add = [&](Point p) {
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x); x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y); y1 = std::max(y1, p.y);
  };
  for (const auto& e : elements) {
    switch (e.kind) {
      case PathElement::Kind::Close: break;
      case PathElement::Kind::Arc:
        add(Point{e.to.x - e.radius, e.to.y - e.radius});
        add(Point{e.to.x + e.radius, e.to.y + e.radius});
        break;
      // The cases run into each other: a cubic adds both controls and its end, a quad joins at its
      // single control, and moves and lines add only their point.
      case PathElement::Kind::CurveTo: add(e.control2); [[fallthrough]];
      case PathElement::Kind::QuadTo: add(e.control1); [[fallthrough]];
      default: add(e.to);
    }
  }
  // A path that is empty or holds only Close elements has no point to measure and gets the default
  // rectangle.
  return any ? Rect(x0, y0, x1 - x0, y1 - y0) : Rect();
}

namespace {

// std::visit must find a matching overload for every alternative of DrawCommand, so a new command
// type needs one here before this compiles.
struct Describer {
  std::string operator()(const draw::FillRect& c) const {
    return "fill rect " + toString(c.rect) + " " + colorText(c.color);
  }
  std::string operator()(const draw::StrokeRect& c) const {
    return "stroke rect " + toString(c.rect) + " " + colorText(c.color) + " width " + fmt(c.lineWidth);
  }
  std::string operator()(const draw::RoundedRect& c) const {
    return std::string(c.mode == DrawMode::Fill ? "fill" : "stroke") + " rounded rect " +
           toString(c.rect) + " radius " + fmt(c.radius) + " " + colorText(c.color);
  }
  std::string operator()(const draw::Ellipse& c) const {
    return std::string(c.mode == DrawMode::Fill ? "fill" : "stroke") + " ellipse " +
           toString(c.rect) + " " + colorText(c.color);
  }
  std::string operator()(const draw::Arc& c) const {
    return std::string(c.mode == DrawMode::Fill ? "fill" : "stroke") + " arc at " +
           toString(c.center) + " radius " + fmt(c.radius) + " from " + fmt(c.startAngle) + " to " +
           fmt(c.endAngle) + " " + colorText(c.color);
  }
  // Paths are given by element count and bounds, which keeps a long outline to one short phrase.
  std::string operator()(const draw::DrawPath& c) const {
    return std::string(c.mode == DrawMode::Fill ? "fill" : "stroke") + " path of " +
           std::to_string(c.path.elements.size()) + " elements in " + toString(c.path.bounds()) +
           " " + colorText(c.color);
  }
  std::string operator()(const draw::Gradient& c) const {
    std::string s = c.kind == draw::Gradient::Kind::Linear ? "linear" : "radial";
    s += " gradient " + toString(c.area);
    for (const auto& stop : c.stops) s += " " + colorText(stop.color) + "@" + fmt(stop.location);
    return s;
  }
  std::string operator()(const draw::DrawImage& c) const {
    return "image " + (c.name.empty() ? std::string("(unnamed)") : c.name) + " in " +
           toString(c.rect) + (c.resizable ? " stretched between caps" : "");
  }
  std::string operator()(const draw::DrawText& c) const {
    return "text \"" + shortText(c.plainText) + "\" in " + toString(c.frame);
  }
  std::string operator()(const draw::SaveState&) const { return "save"; }
  std::string operator()(const draw::RestoreState&) const { return "restore"; }
  std::string operator()(const draw::ClipRect& c) const { return "clip " + toString(c.rect); }
  std::string operator()(const draw::ClipPath& c) const {
    return "clip to path of " + std::to_string(c.path.elements.size()) + " elements in " +
           toString(c.path.bounds());
  }
  std::string operator()(const draw::ConcatTransform& c) const {
    const auto& t = c.transform;
    return "transform [" + fmt(t.a) + " " + fmt(t.b) + " " + fmt(t.c) + " " + fmt(t.d) + " " +
           fmt(t.tx) + " " + fmt(t.ty) + "]";
  }
  std::string operator()(const draw::SetAlpha& c) const { return "alpha " + fmt(c.alpha); }
  std::string operator()(const draw::SetShadow& c) const {
    return "shadow offset " + fmt(c.offset.width) + "," + fmt(c.offset.height) + " blur " + fmt(c.blur) + " " +
           colorText(c.color);
  }
  std::string operator()(const draw::ClearRect& c) const { return "clear " + toString(c.rect); }
};

}  // namespace

std::string describe(const DrawCommand& command) { return std::visit(Describer{}, command); }

std::string DisplayList::describe() const {
  // Shapes are counted by kind in the order they first appear; pictures and
  // texts are named one by one, since they are what a person looks for.
  std::vector<std::string> order;
  // Holds only shape kinds; pictures and texts go straight into the order list, so one drawn twice
  // is listed twice.
  std::map<std::string, int> counts;
  std::vector<std::string> named;
  auto shape = [&](const std::string& kind) {
    // Only the first sighting enters the order list; later ones just raise the count.
    if (counts[kind]++ == 0) order.push_back(kind);
  };
  // Commands that match no branch, such as clips, transforms, saved states and clears, are passed
  // over, so a list made up of these alone reads "nothing drawn".
  for (const auto& c : commands) {
    if (auto* img = std::get_if<draw::DrawImage>(&c)) {
      order.push_back("image " + (img->name.empty() ? std::string("(unnamed)") : img->name));
    } else if (auto* text = std::get_if<draw::DrawText>(&c)) {
      order.push_back("text \"" + shortText(text->plainText, 24) + "\"");
    } else if (std::holds_alternative<draw::FillRect>(c) ||
               std::holds_alternative<draw::StrokeRect>(c)) {
      shape("rect");
    } else if (std::holds_alternative<draw::RoundedRect>(c)) {
      shape("rounded rect");
    } else if (std::holds_alternative<draw::Ellipse>(c)) {
      shape("ellipse");
    } else if (std::holds_alternative<draw::Arc>(c)) {
      shape("arc");
    } else if (std::holds_alternative<draw::DrawPath>(c)) {
      shape("path");
    } else if (std::holds_alternative<draw::Gradient>(c)) {
      shape("gradient");
    }
  }
  if (order.empty()) return "nothing drawn";
  std::string out;
  for (const auto& item : order) {
    if (!out.empty()) out += ", ";
    // Named items begin with "image " or "text ", so they never match a counted kind and are
    // printed as they are. Three rectangles, a picture named a and one ellipse give "3 rects,
    // image a, ellipse".
    auto it = counts.find(item);
    if (it != counts.end() && it->second > 1) {
      out += std::to_string(it->second) + " " + item + "s";
    } else {
      out += item;
    }
  }
  return out;
}

}  // namespace platform::ui
