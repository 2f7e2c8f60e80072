// The drawn pictures of people: default portraits, the member grid's
// tiles and presence marks, select marks, the contact actions' glyphs, the
// star and the gender mark.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/ui/picture_drawing.h"

namespace platform::ui::drawing {

namespace {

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

}  // namespace


void addContactPictures(PainterTable& table) {
  table.insert({
    {"male", [](const std::string& n) { return avatar(n, Color::rgb255(74, 144, 226)); }},
    {"female", [](const std::string& n) { return avatar(n, Color::rgb255(236, 112, 150)); }},
    {"offline", [](const std::string& n) { return avatar(n, Color::rgb255(170, 170, 170)); }},
    {"member_placeholderImage", [](const std::string& n) { return avatar(n, Color::rgb255(180, 190, 200)); }},
    {"default_pic", [](const std::string& n) { return avatar(n, Color::rgb255(180, 190, 200)); }},
    {"touxiang", [](const std::string& n) { return avatar(n, Color::rgb255(74, 144, 226)); }},
    {"userImage", [](const std::string& n) { return avatar(n, Color::rgb255(74, 144, 226)); }},
    {"addmember", [](const std::string& n) { return memberTile(n, true); }},
    {"deleteGroupMember", [](const std::string& n) { return memberTile(n, false); }},
    // The portal's member grid: its add tile and a tile's delete badge.
    {"oa_addmenber_n", [](const std::string& n) { return memberTile(n, true); }},
    {"oa_addmenber_p", [](const std::string& n) { return memberTile(n, true); }},
    {"status_leave", [](const std::string& n) { return presenceDot(n, Color::rgb255(245, 166, 35)); }},
    {"offline_icon", [](const std::string& n) { return presenceDot(n, Color::rgb255(160, 160, 160)); }},
    {"cell_phone", phoneMark},
    {"pc_login", computerMark},
    {"Selection_01", [](const std::string& n) { return selectMark(n, false); }},
    {"Selection_01_ok", [](const std::string& n) { return selectMark(n, true); }},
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
    {"white_tel", [](const std::string& n) { return bareGlyph(n, handsetGlyph); }},
    {"white_msg", [](const std::string& n) { return bareGlyph(n, talkGlyph); }},
  });
}

}  // namespace platform::ui::drawing
