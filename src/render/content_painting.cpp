// Each kind of view's own drawing: what the view layer keeps as state
// (texts, images, on/off, separators, accessories) turned into pixels.
#include <algorithm>
#include <cmath>

#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "platform/ui/utf16.h"
#include "platform/ui/web_view.h"
#include "render/display_list_replay.h"
#include "render/view_renderer.h"

namespace render {

using namespace platform::ui;

namespace {

// Stands in for the field's own text colour in drawTextField while the field holds no text.
const Color kPlaceholderColor = Color::rgb255(199, 199, 205);
const Color kSelectedCellColor = Color::rgb255(217, 217, 217);
const Color kChevronColor = Color::rgb255(199, 199, 204);

// The label has already broken its text into lines, so this only places them: line i sits i line
// heights below the first, moved sideways by its own width. Without lines it returns before
// anything is measured.
void drawLabel(Painter& p, Label& l, Rect b) {
  Font font = l.effectiveFont();
  std::vector<TextLine> lines = l.visibleLines();
  if (lines.empty()) return;
  double lh = p.measurer().lineHeight(font);
  // The text block sits where the label's own drawing puts it: at the top
  // for top-aligned content, else centred vertically in the bounds; each
  // line takes the alignment.
  Rect t = l.textRectForBoundsLimitedToNumberOfLines(b, l.numberOfLines);
  // In bounds 100 high, a text 40 high starts 30 below the top edge. A text taller than the bounds
  // gives a negative offset and sticks out equally above and below.
  double top = l.contentMode == ContentMode::Top ? b.minY() : b.minY() + (b.height() - t.height()) / 2;
  Color color = l.highlighted ? l.highlightedTextColor : l.textColor;
  // Pass 0 lays down the shadows of the whole block and pass 1 the letters, so a shadow can't fall
  // over the letters of a neighbouring line. A shadow colour with no alpha skips the first pass.
  for (int pass = 0; pass < 2; ++pass) {
    bool shadow = pass == 0;
    if (shadow && l.shadowColor.alpha <= 0) continue;
    Color c = shadow ? l.shadowColor : color;
    double dx = shadow ? l.shadowOffset.width : 0, dy = shadow ? l.shadowOffset.height : 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      double x = b.minX();
      // The offset uses this line's width, not the block's, so lines of different length are
      // centred or right-aligned one by one. Other alignments keep the left edge.
      if (l.textAlignment == TextAlignment::Center) x += (b.width() - lines[i].width) / 2;
      if (l.textAlignment == TextAlignment::Right) x += b.width() - lines[i].width;
      p.drawTextLine(lines[i].shown, font, c, x + dx, top + lh * static_cast<double>(i) + dy, lh,
                     lines[i].width);
    }
  }
}

// What a field shows of its text: bullets for a secret.
std::u16string shownText(const TextField& f) {
  std::u16string text = toUtf16(f.text());
  if (!f.secureTextEntry) return text;
  std::u16string bullets;
  for (char16_t c : text) {
    // The second half of a surrogate pair adds no bullet, so a character outside the basic plane
    // counts once: "a" and an emoji are three UTF-16 units but give two bullets.
    if (c < 0xDC00 || c > 0xDFFF) bullets.push_back(0x2022);
  }
  return bullets;
}

// The ring has its centre at (x + 5, midY - 1) and a radius of 4.5. Its edge at 45 degrees lies
// about 3.2 right of and below the centre, which is where the handle starts.
void drawMagnifier(Painter& p, double x, double midY, Color c) {
  cairo_t* cr = p.cr();
  p.setColor(c);
  cairo_set_line_width(cr, 1.5);
  cairo_new_path(cr);
  cairo_arc(cr, x + 5, midY - 1, 4.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, x + 8.2, midY + 2.2);
  cairo_line_to(cr, x + 12, midY + 6);
  cairo_stroke(cr);
}

// The clear button: a grey disc with a white cross.
void drawClearButton(Painter& p, Rect c) {
  cairo_t* cr = p.cr();
  p.setColor(Color::rgb255(179, 179, 184));
  cairo_new_path(cr);
  cairo_arc(cr, c.midX(), c.midY(), c.width() / 2, 0, 2 * M_PI);
  cairo_fill(cr);
  p.setColor(Color::white());
  cairo_set_line_width(cr, 1.5);
  // Half the cross's extent: a disc 14 wide gives 2.8, so the arms span 5.6 and stay well inside
  // the disc.
  double d = c.width() * 0.2;
  cairo_move_to(cr, c.midX() - d, c.midY() - d);
  cairo_line_to(cr, c.midX() + d, c.midY() + d);
  cairo_move_to(cr, c.midX() + d, c.midY() - d);
  cairo_line_to(cr, c.midX() - d, c.midY() + d);
  cairo_stroke(cr);
}

// Paints from the outside in: border, side views, clear button, then text and caret. Each part
// takes its share off the area left for the text, so the order of these steps decides where the
// text may go. The renderer is passed in, not just its painter, because the side views are views
// drawn through drawView.
void drawTextField(ViewRenderer& r, TextField& f, Rect b) {
  Painter& p = r.painter();
  switch (f.borderStyle) {
    case TextBorderStyle::RoundedRect:
      p.fillRect(b, Color::white(), 5);
      p.strokeRect(b, Color::rgb255(204, 204, 204), 0.5, 5);
      break;
    case TextBorderStyle::Line:
      p.strokeRect(b, Color::black(), 1);
      break;
    case TextBorderStyle::Bezel:
      p.fillRect(b, Color::white());
      p.strokeRect(b, Color::gray(), 1);
      break;
    case TextBorderStyle::None:
      break;
  }
  Rect area = b;
  if (f.leftView) {
    // Just the size of the side view's frame counts. Its position comes from the field: flush with
    // the edge and centred vertically, whatever origin the frame holds.
    Size s = f.leftView->frame().size;
    r.drawView(*f.leftView, Point{b.minX(), b.minY() + (b.height() - s.height) / 2});
    area = Rect(area.minX() + s.width, area.minY(), area.width() - s.width, area.height());
  }
  if (f.rightView) {
    Size s = f.rightView->frame().size;
    r.drawView(*f.rightView, Point{b.maxX() - s.width, b.minY() + (b.height() - s.height) / 2});
    area.size.width -= s.width;
  }
  if (f.showsClearButton()) {
    // The rect is given in the field's own bounds, so it is shifted by the difference between
    // those bounds and the place being drawn to.
    Rect c = f.clearButtonRect().offsetBy(b.minX() - f.bounds().minX(), b.minY() - f.bounds().minY());
    drawClearButton(p, c);
    // The text ends 4 points before the button. The lower limit of 0 covers a field so narrow that
    // the left view already reaches past that point.
    area.size.width = std::max(0.0, c.minX() - 4 - area.minX());
  }
  if (f.borderStyle != TextBorderStyle::None) area = area.insetBy(7, 0);
  // A search bar's field shows the bar's magnifier and placeholder.
  std::string placeholder = f.placeholder;
  // A field counts as a search bar's when the bar is exactly two levels up. With no such ancestor
  // the pointer is null, the cast gives null as well and the step is skipped.
  View* above = f.superview() ? f.superview()->superview() : nullptr;
  if (auto* bar = dynamic_cast<SearchBar*>(above)) {
    if (placeholder.empty()) placeholder = bar->placeholder;
    // The glyph runs from 1 point left of the area to 11 points into it; moving the text by 16
    // leaves a gap of about 5.
    drawMagnifier(p, area.minX() - 1, area.midY(), Color::rgb255(142, 142, 147));
    area = Rect(area.minX() + 16, area.minY(), area.width() - 16, area.height());
  }
  if (area.isEmpty()) return;
  std::u16string text = shownText(f);
  bool empty = text.empty();
  // The swap comes after shownText, so a secure field still shows its placeholder in readable
  // form. The flag keeps the two cases apart for the colour, the scrolling and the caret below.
  if (empty) text = toUtf16(placeholder);
  const TextMeasurer& m = p.measurer();
  double lh = m.lineHeight(f.font);
  double width = m.width(text, f.font);
  double x = area.minX();
  // Alignment applies just to text that fits. A longer one starts at the left edge, unless it is
  // being edited: 130 points of text in an area from 10 to 110 then start at -20, so that the end
  // lands on 110 and the beginning is clipped.
  if (width < area.width()) {
    if (f.textAlignment == TextAlignment::Center) x += (area.width() - width) / 2;
    if (f.textAlignment == TextAlignment::Right) x += area.width() - width;
  } else if (f.isEditing() && !empty) {
    x = area.maxX() - width;  // typing keeps the end of the text in sight
  }
  // Keeps overlong text off the side views and the clear button. The 2 extra points make room for
  // the caret, which stands just behind the text even when that ends at the area's right edge.
  cairo_save(p.cr());
  cairo_rectangle(p.cr(), area.minX(), area.minY(), area.width() + 2, area.height());
  cairo_clip(p.cr());
  double top = area.midY() - lh / 2;
  if (f.contentVerticalAlignment == ContentVerticalAlignment::Top) top = area.minY();
  if (f.contentVerticalAlignment == ContentVerticalAlignment::Bottom) top = area.maxY() - lh;
  p.drawTextLine(text, f.font, empty ? kPlaceholderColor : f.textColor, x, top, lh, width);
  if (f.isFirstResponder()) {
    // In an empty field the width belongs to the placeholder, so the caret goes to its start
    // instead of its end. With centred text it goes to the middle, where the first typed letter
    // will appear.
    double caret = empty ? x : x + width;
    if (empty && f.textAlignment == TextAlignment::Center) caret = area.midX();
    p.fillRect(Rect(caret + 0.5, top + 1, 2, lh - 2), f.tintColor);
  }
  cairo_restore(p.cr());
}

// Unlike the other helpers this one takes no target rect: it places everything from the insets and
// the line padding, in the text view's own coordinates.
void drawTextView(Painter& p, TextView& t) {
  const TextMeasurer& m = p.measurer();
  const EdgeInsets& in = t.textContainerInset;
  double pad = TextView::kLineFragmentPaddingPoints;
  // The padding comes off both sides: a view 320 wide without side insets and with a padding of 5
  // wraps at 310. The height is the larger of content and bounds, so a long text gets an area as
  // tall as its content.
  Rect area(in.left + pad, in.top, t.bounds().width() - in.left - in.right - 2 * pad,
            std::max(t.contentSize().height, t.bounds().height()));
  double h = p.drawText(toUtf16(t.text()), t.font, t.textColor, area, t.textAlignment,
                        LineBreakMode::WordWrap, 0, false);
  if (t.isFirstResponder()) {
    // Laid out again with the width and wrap mode of the drawText call, because the caret needs
    // the last line. These arguments have to change together, or the caret leaves the text.
    auto lines = m.layout(toUtf16(t.text()), t.font, area.width(), LineBreakMode::WordWrap);
    double lh = m.lineHeight(t.font);
    double x = area.minX() + (lines.empty() ? 0 : lines.back().width);
    // The top of the last line: a text 60 high with lines of 20 puts the caret at 40. For a text
    // of no height the limit keeps it on the first line.
    double y = area.minY() + std::max(0.0, h - lh);
    p.fillRect(Rect(x + 0.5, y + 1, 2, lh - 2), t.tintColor);
  }
}

// The control has a fixed size: it starts at the left edge of the bounds and is centred
// vertically, and larger bounds do not stretch it.
void drawSwitch(Painter& p, Switch& s, Rect b) {
  Rect track(b.minX(), b.midY() - Switch::kHeightPoints / 2, Switch::kWidthPoints, Switch::kHeightPoints);
  double radius = track.height() / 2;
  if (s.isOn()) {
    p.fillRect(track, s.onTintColor, radius);
  } else {
    p.fillRect(track, Color::white(), radius);
    p.strokeRect(track, Color::rgb255(229, 229, 229), 1.5, radius);
  }
  // The knob keeps 1.5 points from the track's edge all round, so a track 31 high holds a knob 28
  // across.
  double knob = track.height() - 3;
  double x = s.isOn() ? track.maxX() - knob - 1.5 : track.minX() + 1.5;
  Rect k(x, track.minY() + 1.5, knob, knob);
  // Painted before the knob and one point lower, so that just a thin rim of it shows beneath.
  p.fillRect(k.offsetBy(0, 1), Color::black(0.12), knob / 2);
  p.fillRect(k, Color::white(), knob / 2);
  p.strokeRect(k, Color::black(0.08), 0.5, knob / 2);
}

// Draws one still picture of twelve spokes. With a side of 20 they run from about 4.4 to 9 points
// from the centre and are about 1.8 thick.
void drawActivityIndicator(Painter& p, ActivityIndicatorView& a, Rect b) {
  cairo_t* cr = p.cr();
  double side = std::min(b.width(), b.height());
  double outer = side / 2, inner = side / 4.5;
  cairo_set_line_width(cr, std::max(1.5, side / 11));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 12; ++i) {
    // Starts at the top and goes 30 degrees clockwise per spoke, as y grows downwards.
    double angle = -M_PI / 2 + i * M_PI / 6;
    // Fades from the full alpha at the first spoke to 0.3125 of it at the last, since 0.25 + 0.75
    // / 12 = 0.3125.
    p.setColor(a.color.withAlpha(a.color.alpha * (0.25 + 0.75 * (12 - i) / 12.0)));
    cairo_move_to(cr, b.midX() + inner * std::cos(angle), b.midY() + inner * std::sin(angle));
    cairo_line_to(cr, b.midX() + (outer - 1) * std::cos(angle), b.midY() + (outer - 1) * std::sin(angle));
    cairo_stroke(cr);
  }
  // The cap stays set on the shared context, so without this the ends of later strokes, such as
  // the chevron's, would come out round.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void drawPageControl(Painter& p, PageControl& pc, Rect b) {
  int n = pc.numberOfPages();
  if (n <= 0 || (n == 1 && pc.hidesForSinglePage)) return;
  const double dot = 7, step = 16;
  // Centres the row: three pages take 2 * 16 + 7 = 39 points, so the first dot starts 19.5 left of
  // the middle.
  double x = b.midX() - (step * (n - 1) + dot) / 2;
  for (int i = 0; i < n; ++i) {
    Color c = i == pc.displayedPage() ? pc.currentPageIndicatorTintColor : pc.pageIndicatorTintColor;
    p.fillRect(Rect(x + i * step, b.midY() - dot / 2, dot, dot), c, dot / 2);
  }
}

void drawAccessory(Painter& p, TableViewCell& cell, Rect b) {
  // A custom accessory view takes precedence over the type, so no built-in mark is drawn along
  // with it.
  if (cell.accessoryView || cell.accessoryType == TableViewCellAccessoryType::None) return;
  cairo_t* cr = p.cr();
  // The marks below are laid out around this point, 4 points inside the cell's right margin.
  double cx = b.maxX() - TableViewCell::kMarginPoints - 4, cy = b.midY();
  switch (cell.accessoryType) {
    case TableViewCellAccessoryType::DisclosureIndicator:
      p.setColor(kChevronColor);
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, cx - 4, cy - 7);
      cairo_line_to(cr, cx + 3, cy);
      cairo_line_to(cr, cx - 4, cy + 7);
      cairo_stroke(cr);
      break;
    case TableViewCellAccessoryType::Checkmark:
      p.setColor(cell.tintColor);
      cairo_set_line_width(cr, 2);
      cairo_move_to(cr, cx - 9, cy);
      cairo_line_to(cr, cx - 4, cy + 5);
      cairo_line_to(cr, cx + 4, cy - 6);
      cairo_stroke(cr);
      break;
    case TableViewCellAccessoryType::DetailDisclosureButton: {
      // A corner radius of 11 is half the side of 22, which turns the rounded rect into a circle.
      // The letter is centred on it by its measured width.
      Rect circle(cx - 8, cy - 11, 22, 22);
      p.strokeRect(circle, cell.tintColor, 1, 11);
      p.drawTextLine(u"i", Font::boldSystemFont(14), cell.tintColor,
                     circle.midX() - p.measurer().width(u"i", Font::boldSystemFont(14)) / 2,
                     circle.minY(), circle.height(), 0);
      break;
    }
    case TableViewCellAccessoryType::None:
      break;
  }
}

void drawSeparators(Painter& p, TableView& t) {
  // Serves as the mark for "not set": a cell whose inset equals this value takes the table's
  // inset, even if the value was assigned on purpose.
  const EdgeInsets defaultInset{0, 15, 0, 0};
  for (auto& sub : t.subviews()) {
    auto* cell = dynamic_cast<TableViewCell*>(sub.get());
    if (!cell || cell->hidden) continue;
    EdgeInsets in = cell->separatorInset == defaultInset ? t.separatorInset : cell->separatorInset;
    Rect f = cell->frame();
    // The line follows the cell's bottom edge. A cell from 0 to 320 with insets of 15 and 0 gets a
    // line from 15 to 320.
    p.hairline(f.minX() + in.left, f.maxX() - in.right, f.maxY(), t.separatorColor);
  }
}

// Covers the right end of the one row awaiting confirmation, and does nothing when there is none.
// The 30 extra points leave 15 on either side of the centred title.
void drawDeleteConfirmation(Painter& p, TableView& t) {
  auto ip = t.deleteConfirmationIndexPath();
  if (!ip) return;
  Rect row = t.rectForRowAtIndexPath(*ip);
  std::u16string title = toUtf16(t.deleteConfirmationTitle());
  Font font = Font::systemFont(17);
  double w = p.measurer().width(title, font) + 30;
  Rect button(row.maxX() - w, row.minY(), w, row.height());
  p.fillRect(button, t.deleteConfirmationColor());
  p.drawText(title, font, Color::white(), button, TextAlignment::Center, LineBreakMode::Clip, 1, true);
}

}  // namespace

// Picks the drawing by the view's dynamic type, and the first match wins, so a type derived from
// another listed one has to be tested before it. Views of other kinds paint nothing here.
void ViewRenderer::drawContent(View& v, Rect b) {
  // A view that records its own drawing shows that instead of its kind's.
  if (replayOwnDrawing(painter_, v)) return;
  if (auto* l = dynamic_cast<Label*>(&v)) {
    drawLabel(painter_, *l, b);
  } else if (auto* iv = dynamic_cast<ImageView*>(&v)) {
    // An animating view shows its first frame.
    ImagePtr img = iv->currentImage();
    if (!img && !iv->animationImages.empty()) img = iv->animationImages.front();
    if (img) painter_.drawImageInMode(*img, b, iv->contentMode);
  } else if (auto* button = dynamic_cast<Button*>(&v)) {
    // Paints just the background image; without one, nothing is drawn for the button at this
    // point.
    if (auto img = button->currentBackgroundImage()) painter_.drawImage(*img, b);
  } else if (auto* f = dynamic_cast<TextField*>(&v)) {
    drawTextField(*this, *f, b);
  } else if (auto* sw = dynamic_cast<Switch*>(&v)) {
    drawSwitch(painter_, *sw, b);
  } else if (auto* a = dynamic_cast<ActivityIndicatorView*>(&v)) {
    drawActivityIndicator(painter_, *a, b);
  } else if (auto* pc = dynamic_cast<PageControl*>(&v)) {
    drawPageControl(painter_, *pc, b);
  } else if (auto* sb = dynamic_cast<SearchBar*>(&v)) {
    if (sb->backgroundImage) {
      painter_.drawImage(*sb->backgroundImage, b);
    } else {
      painter_.fillRect(b, sb->barTintColor);
    }
  } else if (auto* tv = dynamic_cast<TextView*>(&v)) {
    drawTextView(painter_, *tv);
  } else if (auto* t = dynamic_cast<TableView*>(&v)) {
    if (t->backgroundView) drawView(*t->backgroundView, b.origin);
  } else if (auto* cell = dynamic_cast<TableViewCell*>(&v)) {
    bool lit = cell->isSelected() || cell->isHighlighted();
    // The grey is a fallback: a cell with its own selected background view, or with the style
    // None, gets no fill here.
    if (lit && cell->selectionStyle != TableViewCellSelectionStyle::None && !cell->selectedBackgroundView) {
      painter_.fillRect(b, kSelectedCellColor);
    }
  } else if (dynamic_cast<WebView*>(&v)) {
    // A page draws as its rows (text blocks, links, fields), which are subviews.
    painter_.fillRect(b, Color::white());
  }
}

// Holds the marks that belong on top of the content. It does not ask for a recorded drawing as
// drawContent does, so a table or cell that draws itself still gets them. The delete button comes
// after the separators and thus covers any it meets.
void ViewRenderer::drawContentAfter(View& v, Rect b) {
  if (auto* t = dynamic_cast<TableView*>(&v)) {
    if (t->separatorStyle != TableViewCellSeparatorStyle::None) drawSeparators(painter_, *t);
    drawDeleteConfirmation(painter_, *t);
  } else if (auto* cell = dynamic_cast<TableViewCell*>(&v)) {
    drawAccessory(painter_, *cell, b);
  }
}

}  // namespace render
