/*
 * Measures, places and draws a label's text. Plain text is measured by the TextMeasurer and
 * attributed text by a TextLayout, while painting uses a TextLayout of shownText() for both.
 * drawTextInRect decides where the text lands: it records the place in drawn_ and paints only
 * while drawRect has lent it a context. drawnTextFrame and hit testing run that same placement
 * without a context, so a subclass that overrides it moves them along.
 */
#include "platform/ui/label.h"

#include <cmath>

#include "platform/ui/graphics_context.h"
#include "platform/ui/utf16.h"

namespace platform::ui {

Label::Label() { userInteractionEnabled = false; }
Label::Label(Rect frame) : View(frame) { userInteractionEnabled = false; }

Font Label::effectiveFont() const {
  if (!adjustsFontSizeToFitWidth || numberOfLines != 1 || frame().width() <= 0) return font;
  auto m = TextMeasurer::current();
  double w = m.width(toUtf16(text), font);
  if (w <= frame().width() || w <= 0) return font;
  Font f = font;
  double minSize = minimumScaleFactor > 0 ? font.pointSize * minimumScaleFactor : 0;
  // Shrinks in proportion to the overflow: at 17 points, text 200 wide in a label 100 wide gets
  // 8.5. With a minimum scale of 0.8 it stops at 13.6, and the text is then still too wide.
  f.pointSize = std::max(minSize, font.pointSize * frame().width() / w);
  return f;
}

AttributedString Label::shownText() const {
  AttributedString s = attributedText ? *attributedText : AttributedString(text);
  // Attributed text doesn't shrink to fit: its fallback is the label's font as set.
  s.defaultFont = attributedText ? font : effectiveFont();
  s.defaultColor = highlighted ? highlightedTextColor : textColor;
  s.paragraph.alignment = textAlignment;
  s.paragraph.lineBreakMode = lineBreakMode;
  return s;
}

TextLayout Label::textLayout() const {
  return TextLayout(shownText(), Size{bounds().width(), 0}, numberOfLines);
}

Rect Label::textRectForBoundsLimitedToNumberOfLines(Rect b, int lines) const {
  if (attributedText) {
    TextLayout layout(shownText(), Size{b.width(), 0}, lines);
    Size s = layout.fittingSize();
    // Holds the box within a positive width, so the centring and right-aligning offsets in
    // drawTextInRect can't turn negative.
    if (b.width() > 0) s.width = std::min(s.width, b.width());
    return Rect(b.origin, s);
  }
  Font f = effectiveFont();
  Size s = TextMeasurer::current().boundingSize(text, f, Size{b.width(), 0}, lineBreakMode, lines);
  return Rect(b.origin, s);
}

void Label::drawTextInRect(Rect rect) {
  Rect t = textRectForBoundsLimitedToNumberOfLines(rect, numberOfLines);
  double x = rect.minX();
  if (textAlignment == TextAlignment::Center) x += (rect.width() - t.width()) / 2;
  if (textAlignment == TextAlignment::Right) x += rect.width() - t.width();
  // Top-aligned content starts at the rectangle's top; any other mode
  // centres the text vertically.
  const double y = contentMode == ContentMode::Top ? rect.minY() : rect.minY() + (rect.height() - t.height()) / 2;
  drawn_ = Rect(x, y, t.width(), t.height());
  if (context_) {
    // The lines are aligned within the rectangle's width by the layout.
    TextLayout layout(shownText(), Size{rect.width(), 0}, numberOfLines);
    if (shadowColor.alpha > 0) {
      AttributedString shadow = shownText();
      // Ranges with a colour of their own ignore the default colour, so the shadow colour has to
      // be written over the whole text as well.
      shadow.modify(shadow.all(), [&](TextAttributes& a) { a.color = shadowColor; });
      shadow.defaultColor = shadowColor;
      context_->drawTextLayout(TextLayout(shadow, Size{rect.width(), 0}, numberOfLines),
                               Point{rect.minX() + shadowOffset.width, drawn_.minY() + shadowOffset.height});
    }
    // Starts at the rectangle's left edge, not at that of drawn_, which would shift centred or
    // right-aligned text a second time.
    context_->drawTextLayout(layout, Point{rect.minX(), drawn_.minY()});
  }
}

Rect Label::drawnTextFrame() const {
  // Drawing only places the text, so placing it again answers from the
  // label's present state instead of whatever the last drawing saw.
  auto* self = const_cast<Label*>(this);
  // Without a context the placement can't paint, even when this is called while drawRect runs; the
  // context is put back afterwards for the rest of that drawing.
  GraphicsContext* context = self->context_;
  self->context_ = nullptr;
  self->display();
  self->context_ = context;
  return drawn_;
}

std::optional<size_t> Label::characterIndexAtPoint(Point p) const {
  Rect drawn = drawnTextFrame();
  Rect b = bounds();
  // The layout spans the full width of the bounds, so across only their origin comes off; down,
  // the text begins where drawing put it.
  return textLayout().characterIndexAtPoint(Point{p.x - b.minX(), p.y - drawn.minY()});
}

void Label::drawRect(GraphicsContext& context, Rect rect) {
  context_ = &context;
  drawTextInRect(rect);
  context_ = nullptr;
}

std::vector<TextLine> Label::visibleLines() const {
  if (attributedText) {
    std::vector<TextLine> out;
    TextLayout layout = textLayout();
    for (const auto& line : layout.lines()) {
      TextLine l;
      l.start = line.range.location;
      l.length = line.range.length;
      for (const auto& r : line.runs) l.shown += r.shown;
      l.width = line.frame.width();
      out.push_back(std::move(l));
    }
    return out;
  }
  return TextMeasurer::current().layout(toUtf16(text), effectiveFont(), bounds().width(),
                                        lineBreakMode, numberOfLines);
}

std::string Label::visibleText() const {
  std::string out;
  for (const auto& l : visibleLines()) {
    if (!out.empty()) out += "\n";
    out += toUtf8(l.shown);
  }
  return out;
}

Size Label::sizeThatFits(Size size) const {
  double width = size.width > 0 ? size.width : preferredMaxLayoutWidth;
  if (attributedText) {
    return TextLayout(shownText(), Size{numberOfLines == 1 ? 0 : width, 0}, numberOfLines).fittingSize();
  }
  // Measures with the font as set, not effectiveFont(): that one depends on the present frame,
  // which would let an already narrow label ask for too little.
  return TextMeasurer::current().boundingSize(text, font, Size{numberOfLines == 1 ? 0 : width, 0},
                                              lineBreakMode, numberOfLines);
}

}  // namespace platform::ui
