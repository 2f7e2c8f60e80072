#include "platform/ui/label.h"

#include <cmath>

#include "platform/ui/utf16.h"

namespace platform::ui {

Label::Label() { userInteractionEnabled = false; }
Label::Label(Rect frame) : View(frame) { userInteractionEnabled = false; }

Font Label::effectiveFont() const {
  if (!adjustsFontSizeToFitWidth || numberOfLines != 1 || frame().width() <= 0) return font;
  const auto& m = TextMeasurer::current();
  double w = m.width(toUtf16(text), font);
  if (w <= frame().width() || w <= 0) return font;
  Font f = font;
  double minSize = minimumScaleFactor > 0 ? font.pointSize * minimumScaleFactor : 0;
  f.pointSize = std::max(minSize, font.pointSize * frame().width() / w);
  return f;
}

Rect Label::textRectForBoundsLimitedToNumberOfLines(Rect b, int lines) const {
  Font f = effectiveFont();
  Size s = TextMeasurer::current().boundingSize(text, f, Size{b.width(), 0}, lineBreakMode, lines);
  return Rect(b.origin, s);
}

void Label::drawTextInRect(Rect rect) {
  Rect t = textRectForBoundsLimitedToNumberOfLines(rect, numberOfLines);
  double x = rect.minX();
  if (textAlignment == TextAlignment::Center) x += (rect.width() - t.width()) / 2;
  if (textAlignment == TextAlignment::Right) x += rect.width() - t.width();
  drawn_ = Rect(x, rect.minY() + (rect.height() - t.height()) / 2, t.width(), t.height());
}

std::vector<TextLine> Label::visibleLines() const {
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
  return TextMeasurer::current().boundingSize(text, font, Size{numberOfLines == 1 ? 0 : width, 0},
                                              lineBreakMode, numberOfLines);
}

}  // namespace platform::ui
