// What shows over the window: the keyboard, the edit menu, and the alerts
// and action sheets (each dims what lies below it).
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/ui/alert_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/utf16.h"
#include "platform/ui/window.h"
#include <functional>

#include "render/keyboard_layout.h"
#include "render/view_renderer.h"

namespace render {

using namespace platform::ui;

namespace {

const Color kDimColor = Color::black(0.4);
const Color kPanelColor = Color::rgb255(247, 247, 247);
const Color kPanelLineColor = Color::rgb255(200, 200, 204);
const Color kButtonColor = Color::rgb255(0, 122, 255);
const Color kDestructiveColor = Color::rgb255(255, 59, 48);
const Color kKeyboardColor = Color::rgb255(209, 213, 219);
const Color kKeyShadowColor = Color::rgb255(137, 139, 143);
const Color kMenuColor = Color::black(0.85);

constexpr double kAlertWidthPoints = 270;
constexpr double kAlertButtonHeightPoints = 44;
constexpr double kSheetButtonHeightPoints = 57;

// The shadow goes first, one point lower, so only a thin strip of it shows below the face.
void drawKey(Painter& p, Rect key, std::u16string_view label, double size, Color face = Color::white()) {
  p.fillRect(key.offsetBy(0, 1), kKeyShadowColor, 5);
  p.fillRect(key, face, 5);
  if (label.empty()) return;
  Font f = Font::systemFont(size);
  double w = p.measurer().width(label, f);
  p.drawTextLine(label, f, Color::black(), key.midX() - w / 2, key.minY(), key.height(), w);
}

// The text of a panel laid out over a width: answers the height it takes.
double textHeight(Painter& p, const std::string& text, const Font& font, double width) {
  // Zero also tells the callers to leave out the block and the gap before it.
  if (text.empty()) return 0;
  // The wrapping mode, font and width must match those of the later drawText call, or the reserved
  // height would not fit the drawn lines.
  auto lines = p.measurer().layout(toUtf16(text), font, width, LineBreakMode::WordWrap);
  return p.measurer().lineHeight(font) * static_cast<double>(lines.size());
}

void drawButtonTitle(Painter& p, const std::string& title, Rect r, bool bold, Color c, double size) {
  Font f = bold ? Font::boldSystemFont(size) : Font::systemFont(size);
  p.drawText(toUtf16(title), f, c, r.insetBy(8, 0), TextAlignment::Center, LineBreakMode::TruncateMiddle, 1, true);
}

// The alert's content view, drawn with its top-left corner at the point.
using ContentDrawer = std::function<void(View&, Point)>;

// Works in two passes: the heights are summed first so that the box can be centred, then y walks
// down through the same amounts while drawing. A gap changed in one pass must change in the other,
// or the content and the buttons drift apart.
void drawAlert(Painter& p, AlertView& alert, Rect screen, const ContentDrawer& drawContent) {
  const double pad = 16, width = kAlertWidthPoints, inner = width - 2 * pad;
  Font titleFont = Font::boldSystemFont(17), messageFont = Font::systemFont(13);
  double titleH = textHeight(p, alert.title, titleFont, inner);
  double messageH = textHeight(p, alert.message, messageFont, inner);
  std::vector<TextField*> fields;
  // The fields are collected up to the first null, so their indexes must run without holes.
  for (int i = 0; TextField* f = alert.textFieldAtIndex(i); ++i) fields.push_back(f);
  int n = alert.numberOfButtons();
  bool sideBySide = n == 2;
  // Two buttons share one row of 44 points; three are stacked and take 132.
  double buttonsH = n == 0 ? 0 : (sideBySide ? 1 : n) * kAlertButtonHeightPoints;
  const double contentH = alert.contentView ? 8 + alert.contentView->frame().height() : 0;
  // With a title 20 high, no message, two fields and no content view this is 20 + 20 + 12 + 56 +
  // 20 = 128; a pair of buttons makes the box 172 high.
  double bodyH = 20 + titleH + (messageH > 0 ? 4 + messageH : 0) +
                 (fields.empty() ? 0 : 12 + 28 * static_cast<double>(fields.size())) + contentH + 20;
  Rect box(screen.midX() - width / 2, screen.midY() - (bodyH + buttonsH) / 2, width, bodyH + buttonsH);
  p.fillRect(box, kPanelColor, 7);
  double y = box.minY() + 20;
  if (titleH > 0) {
    p.drawText(toUtf16(alert.title), titleFont, Color::black(), Rect(box.minX() + pad, y, inner, titleH),
               TextAlignment::Center, LineBreakMode::WordWrap, 0, false);
    y += titleH;
  }
  if (messageH > 0) {
    y += 4;
    p.drawText(toUtf16(alert.message), messageFont, Color::black(), Rect(box.minX() + pad, y, inner, messageH),
               TextAlignment::Center, LineBreakMode::WordWrap, 0, false);
    // The image is laid over the message's own room and adds no height: y does not advance for it,
    // and the message's height limits it, up to 120 points.
    if (alert.accessoryImage) {
      constexpr double kSide = 120;
      p.drawImageInMode(*alert.accessoryImage, Rect(box.midX() - kSide / 2, y, kSide, std::min(kSide, messageH)),
                        ContentMode::ScaleAspectFit);
    }
    y += messageH;
  }
  if (alert.contentView) {
    y += 8;
    // The content view keeps its own width and is centred in the box; its height was already
    // counted in contentH.
    drawContent(*alert.contentView, Point{box.midX() - alert.contentView->frame().width() / 2, y});
    y += alert.contentView->frame().height();
  }
  if (!fields.empty()) y += 12;
  for (TextField* f : fields) {
    // Each field is 24 high in a step of 28, which leaves 4 points between fields.
    Rect r(box.minX() + pad, y, inner, 24);
    p.fillRect(r, Color::white());
    p.strokeRect(r, kPanelLineColor, 0.5);
    std::u16string text = toUtf16(f->text());
    // The bullets replace the text before it is measured or drawn, one for each UTF-16 unit. An
    // empty field stays empty and so still shows its placeholder.
    if (f->secureTextEntry) text.assign(text.size(), 0x2022);
    bool empty = text.empty();
    Font font = Font::systemFont(13);
    double lh = p.measurer().lineHeight(font);
    std::u16string shown = empty ? toUtf16(f->placeholder) : text;
    p.drawTextLine(shown, font, empty ? Color::rgb255(199, 199, 205) : Color::black(), r.minX() + 5,
                   r.midY() - lh / 2, lh, p.measurer().width(shown, font));
    y += 28;
  }
  // Buttons: two side by side (cancel on the left), more stacked with the
  // cancel button last.
  double top = box.minY() + bodyH;
  // Holds button indexes in drawing order. Four buttons with cancel at 0 give 1, 2, 3, 0; two
  // buttons with cancel at 1 give 1, 0.
  std::vector<int> order;
  for (int i = 0; i < n; ++i) {
    if (i != alert.cancelButtonIndex) order.push_back(i);
  }
  // A cancel index outside the range adds nothing here, and the loop above has then already listed
  // every button.
  if (alert.cancelButtonIndex >= 0 && alert.cancelButtonIndex < n) {
    if (sideBySide) {
      order.insert(order.begin(), alert.cancelButtonIndex);
    } else {
      order.push_back(alert.cancelButtonIndex);
    }
  }
  for (size_t k = 0; k < order.size(); ++k) {
    // The place on screen comes from k, while the title and the bold face come from the button's
    // own index i.
    int i = order[k];
    Rect r = sideBySide ? Rect(box.minX() + width / 2 * static_cast<double>(k), top, width / 2, kAlertButtonHeightPoints)
                        : Rect(box.minX(), top + kAlertButtonHeightPoints * static_cast<double>(k), width,
                               kAlertButtonHeightPoints);
    p.hairline(r.minX(), r.maxX(), r.minY() + 0.5, kPanelLineColor);
    if (sideBySide && k == 1) p.fillRect(Rect(r.minX(), r.minY(), 0.5, r.height()), kPanelLineColor);
    drawButtonTitle(p, alert.buttonTitleAtIndex(i), r, i == alert.cancelButtonIndex, kButtonColor, 17);
  }
}

// The frames come from the sheet's own layout, while the buttons here step down by
// kSheetButtonHeightPoints. That step has to agree with the height the layout gives the group, or
// the rows would miss its bottom edge.
void drawSheet(Painter& p, ActionSheet& sheet, Rect screen) {
  Font titleFont = Font::systemFont(ActionSheet::kTitleFontPoints);
  int n = sheet.numberOfButtons();
  // Any index out of range becomes -1, which matches no button in the loop below.
  int cancel = sheet.cancelButtonIndex >= 0 && sheet.cancelButtonIndex < n ? sheet.cancelButtonIndex : -1;
  const ActionSheet::Layout layout = sheet.layoutInScreen(screen);
  const double titleH = layout.titleHeight, width = layout.group.width();
  if (cancel >= 0) {
    Rect c = layout.cancel;
    p.fillRect(c, Color::white(), 4);
    drawButtonTitle(p, sheet.buttonTitleAtIndex(cancel), c, true, kButtonColor, 20);
  }
  Rect group = layout.group;
  p.fillRect(group, sheet.backgroundColor.value_or(kPanelColor), 4);
  double y = group.minY();
  if (titleH > 0) {
    p.drawText(toUtf16(sheet.title), titleFont, Color::rgb255(143, 143, 143),
               Rect(group.minX() + 16, y, width - 32, titleH), TextAlignment::Center,
               LineBreakMode::WordWrap, 0, true);
    y += titleH;
  }
  // Without a title the first button touches the group's top edge, so it gets no line above it.
  bool first = titleH <= 0;
  for (int i = 0; i < n; ++i) {
    // The cancel button has its own box; skipping it must not advance y, or a hole would show in
    // the group.
    if (i == cancel) continue;
    Rect r(group.minX(), y, width, kSheetButtonHeightPoints);
    if (!first) p.hairline(r.minX(), r.maxX(), r.minY() + 0.5, kPanelLineColor);
    first = false;
    drawButtonTitle(p, sheet.buttonTitleAtIndex(i), r, false,
                    i == sheet.destructiveButtonIndex ? kDestructiveColor : kButtonColor, 20);
    y += kSheetButtonHeightPoints;
  }
}

}  // namespace

void ViewRenderer::drawKeyboard() {
  if (!Keyboard::shared().isVisible()) return;
  Rect k = Keyboard::shownFrame();
  painter_.fillRect(k, kKeyboardColor);
  // The field being edited says which keys show and what the return key reads.
  KeyboardType type = KeyboardType::Default;
  const char* ret = "return";
  // With no first responder, or one of another class, both casts give null and the defaults stay.
  if (auto* f = dynamic_cast<TextField*>(window_.firstResponder())) {
    type = f->keyboardType;
    ret = returnKeyTitle(f->returnKeyType);
  }
  if (auto* t = dynamic_cast<TextView*>(window_.firstResponder())) {
    type = t->keyboardType;
    ret = returnKeyTitle(t->returnKeyType);
  }
  const Color dark = Color::rgb255(172, 179, 188);
  for (const DrawnKey& key : keyboardKeys(type, k, toUtf16(ret))) {
    drawKey(painter_, key.frame, key.label, key.fontSize, key.dark ? dark : Color::white());
  }
}

void ViewRenderer::drawMenu() {
  MenuController& menu = MenuController::shared();
  const std::vector<MenuItem>& items = menu.visibleMenuItems();
  if (!menu.isMenuVisible() || items.empty()) return;
  Rect target = menu.targetView() ? menu.targetView()->convertRectToView(menu.targetRect(), nullptr)
                                  : menu.targetRect();
  Font font = Font::systemFont(14);
  const double padX = 11, h = 36, arrow = 8;
  double total = 0;
  std::vector<double> widths;
  for (const auto& item : items) {
    // Each width includes the padding on both sides; the drawing loop takes it off again to get
    // the text's own width.
    widths.push_back(painter_.measurer().width(toUtf16(item.title), font) + 2 * padX);
    total += widths.back();
  }
  Rect screen = window_.bounds();
  // Only the box is capped, not the items: on a 320-point screen it is at most 312 wide, and the
  // clip below cuts off what runs past it.
  total = std::min(total, screen.width() - 8);
  // The cap above also keeps the lower bound from exceeding the upper one, which std::clamp
  // requires.
  double x = std::clamp(target.midX() - total / 2, screen.minX() + 4, screen.maxX() - 4 - total);
  // Above the target when there is room below the status bar, else below.
  bool above = target.minY() - h - arrow >= 20;
  double y = above ? target.minY() - h - arrow : target.maxY() + arrow;
  Rect box(x, y, total, h);
  painter_.fillRect(box, kMenuColor, 7);
  // The arrow points at the target's middle but stays 12 points inside the box, so its base, 8 to
  // each side, keeps 4 points from the box's edge.
  double ax = std::clamp(target.midX(), box.minX() + 12, box.maxX() - 12);
  // The triangle only touches the box's edge. An overlap would show darker, since the colour is
  // translucent.
  painter_.setColor(kMenuColor);
  if (above) {
    cairo_move_to(cr_, ax - arrow, box.maxY());
    cairo_line_to(cr_, ax, box.maxY() + arrow);
    cairo_line_to(cr_, ax + arrow, box.maxY());
  } else {
    cairo_move_to(cr_, ax - arrow, box.minY());
    cairo_line_to(cr_, ax, box.minY() - arrow);
    cairo_line_to(cr_, ax + arrow, box.minY());
  }
  cairo_close_path(cr_);
  cairo_fill(cr_);
  double ix = box.minX();
  double lh = painter_.measurer().lineHeight(font);
  // The clip would stay on the shared context for later drawing without this save and its restore.
  cairo_save(cr_);
  cairo_rectangle(cr_, box.minX(), box.minY(), box.width(), box.height());
  cairo_clip(cr_);
  for (size_t i = 0; i < items.size(); ++i) {
    std::u16string t = toUtf16(items[i].title);
    if (i > 0) painter_.fillRect(Rect(ix, box.minY(), 0.5, h), Color::white(0.35));
    painter_.drawTextLine(t, font, Color::white(), ix + padX, box.minY() + (h - lh) / 2, lh,
                          widths[i] - 2 * padX);
    ix += widths[i];
  }
  cairo_restore(cr_);
}

// Panels are painted in the order of the list, and each dims the whole window first, so a later
// panel also darkens the earlier ones.
void ViewRenderer::drawPanels() {
  Rect screen = window_.bounds();
  for (auto& panel : ModalPanel::visiblePanels()) {
    painter_.fillRect(screen, kDimColor);
    if (auto* sheet = dynamic_cast<ActionSheet*>(panel.get())) {
      drawSheet(painter_, *sheet, screen);
      // The views the sheet's owner put on it, over its title's room.
      if (sheet->hasContent()) {
        // The host is drawn after the sheet, since the sheet's filled background would cover it
        // otherwise.
        View& host = sheet->contentHost(screen);
        drawView(host, host.frame().origin);
      }
    } else if (auto* alert = dynamic_cast<AlertView*>(panel.get())) {
      // The lambda lets drawAlert, a free function, draw a view tree through this renderer.
      drawAlert(painter_, *alert, screen, [this](View& v, Point origin) { drawView(v, origin); });
    }
  }
}

}  // namespace render
