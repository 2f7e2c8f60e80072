/*
 * Drawing walks the runs with one pen position (x, y) that carries over from run to run, so text
 * and faces share lines. Text is collected from a segment start and drawn in one piece when a line
 * break, the width limit or the end of the run closes the segment. The last character of a run has
 * its own fitting test, apart from that of the units before it.
 */
#include "Conv/render/text_message_view.h"

#include "Conv/render/face_tokens.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

namespace conv {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::GraphicsContext;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// True for the second half of a surrogate pair, which must stay on the line of its first half.
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

TextMessageView::TextMessageView() {
  opaque = true;
  backgroundColor = Color::clear();
}

TextMessageView::TextMessageView(Rect frame) : View(frame) {
  opaque = true;
  backgroundColor = Color::clear();
}

void TextMessageView::setMessage(std::vector<std::string> runs) {
  message_ = std::move(runs);
  setNeedsDisplay();
}

void TextMessageView::setMaxWidth(double width) {
  // The width starts at 0, at which each unit wraps, so it has to be set before the text is drawn.
  max_width_ = width;
  setNeedsDisplay();
}

void TextMessageView::drawRect(GraphicsContext& context, Rect) {
  auto measurer = platform::ui::TextMeasurer::current();
  const Font font = Font::systemFont(renderServices().chatFontSize());
  const Color ink = Color::black();
  const double line = measurer.sizeOfLine("我", font).height;
  double x = 0;
  double y = 0;
  // y is captured by reference, so a segment must be drawn before y moves to the next line.
  auto drawUnits = [&](std::u16string_view units, double at) {
    if (!units.empty()) context.drawString(platform::ui::toUtf8(units), Point{at, y}, font, ink);
  };
  for (const auto& run : message_) {
    if (isFaceRun(run)) {
      if (x + line > max_width_) {
        y += line;
        x = 0;
      }
      const std::string picture = facePictureName(faceCodeOfRun(run));
      // A face without a picture keeps its square, empty.
      if (auto image = picture.empty() ? nullptr : renderServices().bundleImage(picture)) {
        context.drawImage(image, Rect(x, y, line, line));
      }
      x += line;
      continue;
    }
    const std::u16string units = platform::ui::toUtf16(run);
    const size_t n = units.size();
    // The last unit is the last character, both halves of a surrogate pair.
    const size_t lastStart = n >= 2 && isLowSurrogate(units[n - 1]) ? n - 2 : (n > 0 ? n - 1 : 0);
    // w is the pen's place after the units seen so far, while x stays at the start of the segment
    // not yet drawn, which begins at s.
    double w = x;
    size_t s = 0;
    for (size_t i = 0; i < n; ++i) {
      const char16_t unit = units[i];
      if (unit == u'\n' || unit == u'\r') {
        drawUnits(std::u16string_view(units).substr(s, i - s), x);
        s = i + 1;
        y += line;
        x = 0;
        w = 0;
        if (i >= lastStart) break;
        continue;
      }
      const double c = measurer.advance(unit, font);
      w += c;
      if (i < lastStart) {
        // The unit that overflows opens the next line. At width 100 with units 10 wide, the tenth
        // reaches 100 and stays; an eleventh that is not the run's last makes 110 and wraps,
        // leaving w at 10.
        if (w > max_width_ && !isLowSurrogate(unit)) {
          drawUnits(std::u16string_view(units).substr(s, i - s), x);
          s = i;
          y += line;
          x = 0;
          w = c;
        }
        continue;
      }
      if (i + 1 < n) continue;  // the high half of a last pair
      const std::u16string_view rest = std::u16string_view(units).substr(s);
      const double r = measurer.width(rest, font);
      // An exact fit does not pass here, unlike above: ten units 10 wide at width 100 draw nine on
      // this line and the tenth on the next, leaving x at 10 for the following run.
      if (x + r < max_width_) {
        drawUnits(rest, x);
        x += r;
      } else {
        const size_t keep = lastStart > s ? lastStart - s : 0;
        drawUnits(rest.substr(0, keep), x);
        y += line;
        const std::u16string_view last = rest.substr(keep);
        drawUnits(last, 0);
        x = measurer.width(last, font);
      }
    }
  }
}

std::string TextMessageView::consoleDescription() const {
  std::string out;
  for (const auto& run : message_) {
    if (!isFaceRun(run)) {
      out += run;
      continue;
    }
    const std::string picture = facePictureName(faceCodeOfRun(run));
    // A face code without a picture name is written as "[img: picture]".
    out += "[img: " + (picture.empty() ? std::string("picture") : picture) + "]";
  }
  return out;
}

}  // namespace conv
