/*
 * Draws a fixed-size chip that shows its message either as a comparison ("<6人") or, for "全部", as
 * the bare word, and reports taps to its delegate. The factory stores the message and hooks up the
 * tap; the setters change the state and ask for a redraw, and drawing reads that state afresh. A
 * tap leaves the chip's own look alone: whoever receives it has to call setSelected.
 */
#include "office/meeting/qz_label.h"

#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/graphics_context.h"

namespace {

using platform::ui::Color;
using platform::ui::Rect;

const Color kSeatChipSelectedGround = Color::rgb255(38, 133, 218);
const Color kSeatChipGround = Color::rgb255(236, 239, 241);
const Color kSeatChipText = Color::rgb255(147, 156, 165);
const char* const kSeatChipAll = "全部";
const char* const kSeatChipMarkFace = "Euphemia UCAS";

// Characters of a UTF-8 text.
size_t seatChipLength(const std::string& text) {
  size_t n = 0;
  // Bytes of the form 10xxxxxx continue a character, so counting the others counts characters:
  // "12" gives 2, and "全部" gives 2 from six bytes.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

QZLabel::QZLabel() : View(Rect(0, 0, kWidthPoints, kHeightPoints)) {}

std::shared_ptr<QZLabel> QZLabel::initWithMessage(const std::string& message) {
  auto chip = std::make_shared<QZLabel>();
  chip->defaultMessage_ = message;
  chip->setBounds(Rect(0, 0, kWidthPoints, kHeightPoints));
  chip->backgroundColor = kSeatChipGround;
  chip->accessibilityLabel = message;
  // The recognizer is handed to the chip, so a strong capture in its handler would form a cycle
  // and keep the chip alive.
  std::weak_ptr<QZLabel> weak = chip;
  chip->addGestureRecognizer(std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    auto self = weak.lock();
    if (self && self->delegate) self->delegate->QZLabelTappedWithMessage(*self, self->defaultMessage_);
  }));
  return chip;
}

void QZLabel::setSelected(bool selected) {
  _selected = selected;
  backgroundColor = selected ? kSeatChipSelectedGround : kSeatChipGround;
  setNeedsDisplay();
}

void QZLabel::setIsGreaterThan(bool greater) {
  isGreaterThan_ = greater;
  setNeedsDisplay();
}

std::string QZLabel::shownText() const {
  if (defaultMessage_ == kSeatChipAll) return defaultMessage_;
  return std::string(isGreaterThan_ ? ">" : "<") + defaultMessage_ + "人";
}

std::string QZLabel::consoleDescription() const { return "(" + shownText() + (_selected ? " *)" : ")"); }

void QZLabel::drawRect(platform::ui::GraphicsContext& context, Rect) {
  const Color text = _selected ? Color::white() : kSeatChipText;
  if (defaultMessage_ == kSeatChipAll) {
    context.drawStringInRect(defaultMessage_, Rect(9, 6, 26, 13.5), platform::ui::Font::systemFont(12), text);
    return;
  }
  context.drawStringInRect(isGreaterThan_ ? ">" : "<", Rect(7.5, 4, 5, 13),
                           platform::ui::Font::fontWithName(kSeatChipMarkFace, 11), text);
  // A two-character number starts further left, at 13 instead of 17, so that it stays clear of the
  // "人" at 26.
  const double x = seatChipLength(defaultMessage_) == 2 ? 13 : 17;
  context.drawStringInRect(defaultMessage_, Rect(x, 5, 14, 13.5), platform::ui::Font::systemFont(12), text);
  context.drawStringInRect("人", Rect(26, 8, 8, 9.5), platform::ui::Font::systemFont(8), text);
}
