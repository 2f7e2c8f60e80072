// The conversations' drawn tiles: groups, broadcasts, services and
// applications, the chats list's own channels, and the muted mark.
#include <cmath>
#include <functional>
#include <string>

#include "platform/ui/picture_drawing.h"

namespace platform::ui::drawing {

namespace {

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

}  // namespace


void addConversationPictures(PainterTable& table) {
  table.insert({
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
    // A service's icon while it loads.
    {"icon_servicelist_place", [](const std::string& n) { return logoTile(n, Color::rgb255(200, 205, 212), appGlyph); }},
  });
}

}  // namespace platform::ui::drawing
