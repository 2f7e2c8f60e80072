// The project and task pages' drawn pictures: the module's tabs, the
// state stamps and history labels, the day-state bullets and the add sign.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/picture_drawing.h"

namespace platform::ui::drawing {

namespace {

// The project module's tabs: a glyph of about 26 points in the middle of
// a whole 80 x 48-point tab, grey while another tab is shown and blue on
// the tab selected.
enum class ProjectTabGlyph { Task, Project, Share, Member };
// Paints the glyph shape by shape, so a later fill covers an earlier one where they overlap.
// Coordinates are points within the 80 x 48 picture, with x = 40 as the glyphs' middle and y
// growing downwards.
ImagePtr projectTab(const std::string& name, ProjectTabGlyph glyph, bool selected) {
  Sketch s(Size{80, 48});
  const Color c = selected ? Color::rgb255(33, 83, 140) : Color::rgb255(137, 146, 163);
  // Draws a frame of width w as the points inside the outer rectangle but outside one shrunk by w
  // on each side. The inner corner radius shrinks as well, here 3 - 2.2 = 0.8, which keeps the
  // band even around the corners; the clamp stops it from going negative.
  auto outline = [&s, c](Rect r, double k, double w) {
    const Rect inner(r.minX() + w, r.minY() + w, r.width() - 2 * w, r.height() - 2 * w);
    const Shape out = roundedRect(r, k), in = roundedRect(inner, std::max(0.0, k - w));
    s.fill([out, in](double x, double y) { return out(x, y) && !in(x, y); }, c);
  };
  switch (glyph) {
    case ProjectTabGlyph::Task:  // a board with a tick
      outline(Rect(28, 11, 24, 27), 3, 2.2);
      // The clip covers y 8 to 14 and so straddles the board's top edge at 11.
      s.fill(roundedRect(Rect(34, 8, 12, 6), 2), c);
      // Both strokes share the point (38.5, 30.5), which joins them into one tick.
      s.fill(either(thickLine(Point{33, 25}, Point{38.5, 30.5}, 2.6), thickLine(Point{38.5, 30.5}, Point{47, 20}, 2.6)), c);
      break;
    case ProjectTabGlyph::Project:  // a folder
      // The folder's ear reaches from y 12 to 18 and overlaps the body's top edge at 15, so the
      // two read as one shape.
      s.fill(roundedRect(Rect(26, 12, 12, 6), 2), c);
      outline(Rect(26, 15, 28, 21), 3, 2.2);
      s.fill(thickLine(Point{27, 21}, Point{53, 21}, 2.2), c);
      break;
    case ProjectTabGlyph::Share:  // a document with a folded corner
      outline(Rect(29, 10, 22, 28), 2.5, 2.2);
      // The pale triangle paints over the frame's square corner, so it must come after the outline
      // and before the diagonal stroke that draws the fold.
      s.fill(triangle(Point{43, 10}, Point{51, 10}, Point{51, 18}), Color::rgb255(243, 246, 243));
      s.fill(thickLine(Point{43, 10}, Point{51, 18}, 2.2), c);
      for (double y : {20.0, 25.0, 30.0}) s.fill(thickLine(Point{34, y}, Point{46, y}, 2), c);
      break;
    case ProjectTabGlyph::Member:  // a person
      s.fill(circle(Point{40, 17}, 6), c);
      // The shoulders are the upper half of an ellipse, 12 wide and 11 high from its centre at
      // (40, 37), cut off at y = 37. They start at y 26, three points below the head, which ends
      // at 23.
      s.fill([](double x, double y) { return y <= 37 && std::hypot((x - 40) / 12, (y - 37) / 11) <= 1; }, c);
      break;
  }
  return s.image(name);
}

// The task pages' state stamps and history labels: a rounded frame in the
// state's colour around a glyph that names it (filled, with a white glyph,
// for the signed-in user's own history entries).
enum class StampGlyph { Clock, Tick, Box, Cross, Pen, Back, Pass, Forward };
// Draws a stamp of any size by deriving the frame and glyph measures from its height, so the same
// glyph code serves the 44 x 20, 60 x 24 and 30 x 16 stamps.
ImagePtr stamp(const std::string& name, Size size, Color c, StampGlyph glyph, bool filled) {
  Sketch s(size);
  const double w = size.width, h = size.height;
  // The lower limit keeps the frame visible on small stamps: a height of 20 gives a line of about
  // 1.43, while 16 would give 1.14 and is raised to 1.2. The corner radius is capped at 4, which
  // all three heights reach.
  const double k = std::min(4.0, h / 4), line = std::max(1.2, h / 14);
  if (filled) {
    s.fill(roundedRect(Rect(0, 0, w, h), k), c);
  } else {
    const Shape out = roundedRect(Rect(0, 0, w, h), k);
    const Shape in = roundedRect(Rect(line, line, w - 2 * line, h - 2 * line), std::max(0.0, k - line));
    s.fill([out, in](double x, double y) { return out(x, y) && !in(x, y); }, c);
  }
  // The glyph must contrast with what lies under it: white on a filled stamp, the state's colour
  // inside an open frame.
  const Color g = filled ? Color::white() : c;
  // The glyph's square in the middle of the stamp.
  const double side = h * 0.62, x0 = (w - side) / 2, y0 = (h - side) / 2;
  // Turns fractions of the glyph's square into picture points, (0, 0) being its top left and (1,
  // 1) its bottom right. In a 44 x 20 stamp, at(0.5, 0.5) is (22, 10), the stamp's middle.
  auto at = [x0, y0, side](double fx, double fy) { return Point{x0 + fx * side, y0 + fy * side}; };
  // A seventh of the side, about 1.77 at a height of 20, with a floor that keeps thin glyphs
  // legible.
  const double stroke = std::max(1.3, side / 7);
  switch (glyph) {
    case StampGlyph::Clock: {
      const Point m = at(0.5, 0.5);
      const double r = side / 2;
      // The clock's rim lies between the radius and one stroke inside it, so it stays within the
      // glyph's square.
      s.fill([m, r, stroke](double x, double y) {
        const double d = std::hypot(x - m.x, y - m.y);
        return d <= r && d >= r - stroke;
      }, g);
      // The long hand points straight up; the short one points right and slightly down.
      s.fill(either(thickLine(m, at(0.5, 0.2), stroke), thickLine(m, at(0.72, 0.6), stroke)), g);
      break;
    }
    case StampGlyph::Tick:
    case StampGlyph::Pass:
      s.fill(either(thickLine(at(0.08, 0.55), at(0.4, 0.85), stroke), thickLine(at(0.4, 0.85), at(0.95, 0.15), stroke)), g);
      // Pass is the tick with a thinner line under it, which is what tells the two apart.
      if (glyph == StampGlyph::Pass) s.fill(thickLine(at(0.0, 1.0), at(1.0, 1.0), stroke * 0.8), g);
      break;
    case StampGlyph::Box:
      // The lid takes the full width and the top 30 percent of the square; the body below is
      // narrower, from 0.1 to 0.9.
      s.fill(roundedRect(Rect(x0, y0, side, side * 0.3), stroke / 2), g);
      s.fill([at, side, stroke](double x, double y) {
        const Point a = at(0.1, 0.3), b = at(0.9, 1.0);
        const bool in = x >= a.x && x <= b.x && y >= a.y && y <= b.y;
        // The hole is inset by one stroke at the left, right and bottom but not at the top, where
        // the lid already closes the box.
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
      // The short line under the pen stops just past the middle and suggests writing.
      s.fill(thickLine(at(0.0, 1.0), at(0.55, 1.0), stroke * 0.8), g);
      break;
    case StampGlyph::Back:
      // A shaft with two barbs that meet at its left end.
      s.fill(either(thickLine(at(0.05, 0.5), at(0.95, 0.5), stroke),
                    either(thickLine(at(0.05, 0.5), at(0.4, 0.15), stroke), thickLine(at(0.05, 0.5), at(0.4, 0.85), stroke))),
             g);
      break;
    case StampGlyph::Forward:
      // The same arrow mirrored: each x fraction becomes 1 minus itself, so the barbs end at 0.6
      // instead of 0.4.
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
  // Radius 5 around (5, 5) makes the disc touch all four edges of its picture.
  s.fill(circle(Point{5, 5}, 5), c);
  return s.image(name);
}

// The white add sign of a navigation bar's add button.
ImagePtr addSign(const std::string& name) {
  Sketch s(Size{20, 20});
  // Two 16-point bars cross at the middle and leave 2 points free at each end.
  s.fill(either(thickLine(Point{10, 2}, Point{10, 18}, 2.4), thickLine(Point{2, 10}, Point{18, 10}, 2.4)),
         Color::white());
  return s.image(name);
}

}  // namespace


// Registers a painter for each picture name; nothing is drawn until a painter is called with the
// name its image is to carry. Names ending in _h give the selected tab and names ending in _self
// the filled stamp; apart from that flag, each matches its plain partner in glyph and, for stamps,
// colour and size. Some stamps share a glyph and differ in colour alone, as the two Forward pairs
// do, so those colours must stay distinct.
void addTaskPictures(PainterTable& table) {
  table.insert({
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
  });
}

}  // namespace platform::ui::drawing
