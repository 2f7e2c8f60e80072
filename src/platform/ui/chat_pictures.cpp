// The chat's drawn pictures: the bubbles, the count badges, the add panel's
// tiles, the recording and voice marks, the picker's ticks, and the red
// round marks of failed sends and removals.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/ui/picture_drawing.h"

namespace platform::ui::drawing {

namespace {

// A chat bubble of 50 x 40 points with its tail near the top on the
// sender's side; screens stretch it between caps (top 30, sides 22,
// bottom 9).
ImagePtr bubble(const std::string& name, bool own, bool pressed) {
  // Incoming and own bubbles are mirror images across the 50 point width: a body from x 1 to 43
  // becomes 7 to 49, and a tail tip at 49 becomes 1. A change to one side's numbers needs the
  // mirrored change in the other.
  Size size{50, 40};
  Sketch s(size);
  Color fill = own ? Color::rgb255(158, 234, 106) : Color::white();
  Color edge = own ? Color::rgb255(112, 186, 70) : Color::rgb255(200, 200, 200);
  if (pressed) {
    // Pressing changes only the fill; the edge colour and the shape stay, so the bubble does not
    // seem to move.
    fill = own ? Color::rgb255(128, 204, 80) : Color::rgb255(222, 222, 222);
  }
  Rect body = own ? Rect(1, 1, 42, 38) : Rect(7, 1, 42, 38);
  // The tail's base lies one point inside the body (42 against the body's end at 43), so no gap
  // shows between them.
  Shape tail = own ? triangle(Point{42, 12}, Point{49, 16}, Point{42, 21})
                   : triangle(Point{8, 12}, Point{1, 16}, Point{8, 21});
  Rect outer = own ? Rect(0, 0, 44, 40) : Rect(6, 0, 44, 40);
  Shape tailEdge = own ? triangle(Point{43, 11}, Point{50, 16}, Point{43, 22})
                       : triangle(Point{7, 11}, Point{0, 16}, Point{7, 22});
  // The outline is not stroked: a shape one point larger is filled with the edge colour, and the
  // fill drawn over it leaves a thin rim. Swapping the two fills would hide the bubble's own
  // colour.
  s.fill(either(roundedRect(outer, 8), tailEdge), edge);
  s.fill(either(roundedRect(body, 7), tail), fill);
  return s.image(name);
}

// A round red badge.
ImagePtr badge(const std::string& name, double diameter) {
  Sketch s(Size{diameter, diameter});
  s.fill(circle(Point{diameter / 2, diameter / 2}, diameter / 2), Color::rgb255(240, 60, 50));
  return s.image(name);
}

// The bar runs from y 4 to 12 and the dot from 13.6 to 16.4, both centred on x 10. redRound()
// reaches the same numbers for '!' at side 20, so changing only one makes the two marks differ.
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
  // A radius of half the height makes both ends half circles.
  s.fill(roundedRect(Rect(0, 0, 40, 20), 10), Color::rgb255(206, 206, 206));
  return s.image(name);
}

// The portal's red count pill, stretched between its round ends to the
// width the badge needs.
ImagePtr redPill(const std::string& name) {
  Sketch s(Size{23, 15});
  s.fill(roundedRect(Rect(0, 0, 23, 15), 7.5), Color::rgb255(240, 60, 50));
  // The side caps equal the corner radius, so the round ends keep their shape and only the 8
  // points between them (23 - 15) stretch.
  return s.image(name)->resizableImageWithCapInsets(EdgeInsets{0, 7.5, 0, 7.5});
}

// The hill and the sun use the tile's own colour, so they look cut out of the white card. The
// colour is written three times and has to change in all of them.
ImagePtr picturePanelTile(const std::string& n) {
  return panelTile(n, Color::rgb255(92, 170, 90), [](Sketch& s) {
    s.fill(roundedRect(Rect(14, 18, 32, 24), 3), Color::white());
    s.fill(triangle(Point{17, 39}, Point{27, 26}, Point{35, 39}), Color::rgb255(92, 170, 90));
    s.fill(circle(Point{39, 25}, 3), Color::rgb255(92, 170, 90));
  });
}
// The hump on top ends at y 23, two points inside the body that starts at 21, so the two white
// shapes join without a seam.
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
    // Three text lines, 6 points apart, each 4 points in from the page's sides at x 18 and 42.
    for (double y : {22.0, 28.0, 34.0}) s.fill(thickLine(Point{22, y}, Point{38, y}, 1.5), Color::rgb255(240, 160, 60));
  });
}
ImagePtr receiptPanelTile(const std::string& n) {
  return panelTile(n, Color::rgb255(160, 160, 170), [](Sketch& s) {
    // Both strokes meet at (27, 39), which makes the corner of the tick.
    s.fill(either(thickLine(Point{19, 31}, Point{27, 39}, 4), thickLine(Point{27, 39}, Point{42, 22}, 4)),
           Color::white());
  });
}
// The recording indicators' pictures: a microphone, a cancel mark, a
// warning mark.
ImagePtr recordingMicrophone(const std::string& n) {
  Sketch s(Size{60, 80});
  s.fill(roundedRect(Rect(20, 6, 20, 40), 10), Color::white());
  // The holder under the microphone: the part below y 32 of a ring 14 to 17 points from (30, 32).
  // Its lowest point is y 49, where the stem below begins.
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
  // Both strokes cross at (30, 40), the middle of the 60 x 80 picture.
  s.fill(either(thickLine(Point{12, 22}, Point{48, 58}, 6), thickLine(Point{48, 22}, Point{12, 58}, 6)),
         Color::rgb255(240, 90, 80));
  return s.image(n);
}
ImagePtr warningMark(const std::string& n) {
  Sketch s(Size{60, 80});
  // The bar ends at y 50 and the dot starts at 57; both are centred on x 30.
  s.fill(roundedRect(Rect(26, 14, 8, 36), 4), Color::white());
  s.fill(circle(Point{30, 62}, 5), Color::white());
  return s.image(n);
}
// A ticked thumbnail's cover and the picker's tick marks.
ImagePtr tickCover(const std::string& n) {
  Sketch s(Size{75, 75});
  // A radius of 0 gives a plain square over the whole thumbnail. It is drawn first so that it does
  // not pale the blue disc and its tick.
  s.fill(roundedRect(Rect(0, 0, 75, 75), 0), Color::white(0.35));
  s.fill(circle(Point{62, 62}, 10), Color::rgb255(46, 127, 255));
  s.fill(either(thickLine(Point{57, 62}, Point{61, 66}, 2.5), thickLine(Point{61, 66}, Point{67, 57}, 2.5)),
         Color::white());
  return s.image(n);
}
ImagePtr tickMark(const std::string& n, bool on) {
  Sketch s(Size{30, 30});
  // Both states draw the same disc in the same place, so switching between them changes the colour
  // and the tick but not the position.
  s.fill(circle(Point{15, 15}, 13), on ? Color::rgb255(46, 127, 255) : Color::white(0.6));
  if (on) {
    s.fill(either(thickLine(Point{9, 15}, Point{13, 20}, 3), thickLine(Point{13, 20}, Point{22, 10}, 3)),
           Color::white());
  }
  return s.image(n);
}

// The voice mode chooser's pictures: a short clip (one wave), long voice
// (three waves), and the line between them.
ImagePtr audioModeIcon(const std::string& n, int waves) {
  Sketch s(Size{19, 38});
  s.fill(circle(Point{4, 19}, 2.5), Color::white());
  for (int i = 0; i < waves; ++i) {
    // Radii are 6, 11 and 16 for the first three waves, each band 2.4 thick around the dot's
    // centre. The test x > 6 keeps only the part to the right of the dot.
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

// A red round mark: a minus to remove a member, an exclamation for a
// failed send, a cross to delete.
ImagePtr redRound(const std::string& n, double side, char glyph, Color c) {
  Sketch s(Size{side, side});
  // The glyphs are laid out on a 20 point grid and k scales them to the side: at side 22, k is 1.1
  // and the minus runs from x 5.5 to 16.5. A glyph other than '-', '!' or 'x' leaves a plain disc.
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
  // The shapes below are described once, opening to the right. For own clips x is mirrored, so a
  // pixel at 17 is tested as 3 and the picture opens to the left.
  auto toRight = [own](double x) { return own ? 20 - x : x; };
  // A wedge with its point at (3, 10), growing to 2.7 above and below the middle at x 6.
  s.fill([toRight](double x, double y) { x = toRight(x); return x >= 3 && std::abs(y - 10) <= (x - 3) * 0.9 && x <= 6; }, c);
  // The wedge counts as the first wave, so the loop starts at 1: three waves add arcs at radii 4.5
  // and 9, and one wave adds none.
  for (int i = 1; i < waves; ++i) {
    const double r = 4.5 * i;
    s.fill([toRight, r](double x, double y) {
      x = toRight(x);
      const double d = std::hypot(x - 3, y - 10);
      // The last condition keeps each arc within 45 degrees of the horizontal through the wedge's
      // point.
      return x > 6 && d >= r && d <= r + 1.6 && std::abs(y - 10) < (x - 3);
    }, c);
  }
  return s.image(n);
}
// The earpiece mode's ear and the close cross of its banner.
ImagePtr earMark(const std::string& n) {
  Sketch s(Size{20, 20});
  // The ring goes without its lower left quarter (y grows downwards), which leaves the open curve
  // of an ear.
  s.fill(but(ring(Point{10, 8}, 3, 5.2), [](double x, double y) { return x < 10 && y > 8; }), Color::white());
  // This stroke starts about 5.1 from the ring's centre, inside its band of 3 to 5.2, so it joins
  // the ring and carries the ear down to the lobe.
  s.fill(thickLine(Point{15, 9}, Point{10, 17}, 2.2), Color::white());
  return s.image(n);
}
ImagePtr closeCross(const std::string& n, Size size, Color c) {
  Sketch s(size);
  // The margin is 30% of the shorter side: a 20 x 20 picture gets 6, so the strokes run from 6 to
  // 14. In a picture that is not square the strokes are not at 45 degrees.
  const double w = size.width, h = size.height, m = std::min(w, h) * 0.3;
  s.fill(either(thickLine(Point{m, m}, Point{w - m, h - m}, 1.8), thickLine(Point{w - m, m}, Point{m, h - m}, 1.8)), c);
  return s.image(n);
}

}  // namespace

// An emoticon: a yellow face.
ImagePtr face(const std::string& name) {
  // Unlike the painters above, this one stands outside the unnamed namespace, so it has external
  // linkage, and addChatPictures() does not enter it in the table.
  Sketch s(Size{24, 24});
  s.fill(circle(Point{12, 12}, 11.5), Color::rgb255(255, 204, 51));
  s.fill(ellipse(Rect(7, 7, 3, 4.5)), Color::rgb255(90, 60, 20));
  s.fill(ellipse(Rect(14, 7, 3, 4.5)), Color::rgb255(90, 60, 20));
  // The mouth is the low part of a ring around the face's centre; y > 13 instead of 12 cuts its
  // ends a little short of half a circle.
  s.fill([](double x, double y) {
    double d = std::hypot(x - 12, y - 12);
    return y > 13 && d >= 5.2 && d <= 6.8;
  }, Color::rgb255(90, 60, 20));
  return s.image(name);
}

// Painters that need only a name are entered directly; the others are wrapped in a lambda that
// fixes size, colour or variant and passes the name on. Several keys can therefore share one
// painter, as the four bubbles do, and a change to that painter shows in all of them.
void addChatPictures(PainterTable& table) {
  table.insert({
    {"bubble", [](const std::string& n) { return bubble(n, false, false); }},
    {"bubbleDown", [](const std::string& n) { return bubble(n, false, true); }},
    {"bubbleSelf", [](const std::string& n) { return bubble(n, true, false); }},
    {"bubbleSelfDown", [](const std::string& n) { return bubble(n, true, true); }},
    {"new_msg_icon", [](const std::string& n) { return badge(n, 18); }},
    // Wide enough for the caps the badges stretch it by (9 points a side).
    {"app_new_push", [](const std::string& n) { return badge(n, 20); }},
    {"dot_little_red", [](const std::string& n) { return badge(n, 5); }},
    {"broadcast_new", [](const std::string& n) { return badge(n, 10); }},
    {"redDot_short", [](const std::string& n) { return badge(n, 15); }},
    {"redDot_long", redPill},
    {"send_fail", sendFailed},
    {"date_bg", datePill},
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
    {"short_audio_icon", [](const std::string& n) { return audioModeIcon(n, 1); }},
    {"long_audio_icon", [](const std::string& n) { return audioModeIcon(n, 3); }},
    {"long_audio_line", audioModeLine},
    {"member_delete_img", [](const std::string& n) { return redRound(n, 20, 'x', Color::rgb255(230, 30, 30)); }},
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
    {"listen_mode_close", [](const std::string& n) { return closeCross(n, Size{20, 20}, Color::white()); }},
  });
}

}  // namespace platform::ui::drawing
