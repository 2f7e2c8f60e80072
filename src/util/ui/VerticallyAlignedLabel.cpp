/*
 * Keeps the base label's text rectangle and replaces only its vertical origin. Drawing goes
 * through the same computation, so measured and drawn positions agree.
 */
#include "util/ui/VerticallyAlignedLabel.h"

using platform::ui::Rect;

void VerticallyAlignedLabel::setVerticalAlignment(int alignment) {
  vertical_alignment_ = alignment;
  setNeedsDisplay();
}

Rect VerticallyAlignedLabel::textRectForBoundsLimitedToNumberOfLines(Rect b, int lines) const {
  Rect r = Label::textRectForBoundsLimitedToNumberOfLines(b, lines);
  switch (vertical_alignment_) {
    case kTop:
      r.origin.y = b.minY();
      break;
    case kBottom:
      r.origin.y = b.minY() + b.height() - r.height();
      break;
    default:
      // For bounds at y 10, height 40, and text 20 high, this gives 20; bottom gives 30.
      r.origin.y = b.minY() + (b.height() - r.height()) / 2;
      break;
  }
  return r;
}

void VerticallyAlignedLabel::drawTextInRect(Rect rect) {
  Label::drawTextInRect(textRectForBoundsLimitedToNumberOfLines(rect, numberOfLines));
}
