// The drawn pictures of the controls: bar buttons and their grounds,
// button plates, check and select marks, arrows and chevrons, lines, the
// shared documents' tiles, and the waiting and warning pictures.
#include <cmath>
#include <string>

#include "platform/ui/picture_drawing.h"

namespace platform::ui::drawing {

namespace {

ImagePtr backArrow(const std::string& name) {
  Sketch s(Size{12, 21});
  Color c = Color::white();
  s.fill(either(thickLine(Point{10, 2}, Point{2, 10.5}, 2.5), thickLine(Point{2, 10.5}, Point{10, 19}, 2.5)), c);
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

ImagePtr blueButton(const std::string& n) {
  Sketch s(Size{80, 30});
  s.fill(roundedRect(Rect(0, 0, 80, 30), 5), Color::rgb255(46, 127, 255));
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

}  // namespace


void addControlPictures(PainterTable& table) {
  table.insert({
    {"nav_icon_back", backArrow},
    {"search_icon1", searchIcon},
    {"blue_button", blueButton},
    {"login_button_new", blueButton},
    {"oa_file_icon", documentTile},
    {"File-Folder", folderTile},
    {"download1", downloadArrow},
    {"add_ios", barAddButton},
    {"btn_cancel", barCancelButton},
    {"bg_cooperationpartner", barPartnersButton},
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
    {"Layer_line", [](const std::string& n) { return line(n, Color::rgb255(217, 217, 217)); }},
    {"line_horizontal_long", [](const std::string& n) { return line(n, Color::rgb255(224, 224, 224)); }},
    {"single_ps_msg_line", [](const std::string& n) { return line(n, Color::rgb255(224, 224, 224)); }},
    // The address book's row arrow and the contact card's menu buttons.
    {"cell_arrow", [](const std::string& n) { return chevron(n, Size{6, 12}, 'r', Color::rgb255(180, 186, 194), 1.3); }},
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
    {"history_first", [](const std::string& n) { return pageArrow(n, 'l', true, true); }},
    {"history_first_disable", [](const std::string& n) { return pageArrow(n, 'l', true, false); }},
    {"history_pre", [](const std::string& n) { return pageArrow(n, 'l', false, true); }},
    {"history_pre_disable", [](const std::string& n) { return pageArrow(n, 'l', false, false); }},
    {"history_next", [](const std::string& n) { return pageArrow(n, 'r', false, true); }},
    {"history_next_disable", [](const std::string& n) { return pageArrow(n, 'r', false, false); }},
    {"history_last", [](const std::string& n) { return pageArrow(n, 'r', true, true); }},
    {"history_last_disable", [](const std::string& n) { return pageArrow(n, 'r', true, false); }},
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
  });
}

}  // namespace platform::ui::drawing
