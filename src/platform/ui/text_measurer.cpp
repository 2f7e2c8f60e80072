/*
 * Measures plain text, breaks it into lines and holds the measurer shared by the whole process.
 * breakLines works from a list of advances and not from a font, so it serves layout here, with one
 * font, as well as text that mixes fonts. layout computes the advances, has the lines broken,
 * fills in their shown text and cuts the last one through truncate; boundingSize turns a height
 * into a line limit and sums up what layout returns. MetricTextMeasurer supplies advances from a
 * fixed table and fixed proportions, and becomes the current measurer when none is set.
 */
#include "platform/ui/text_measurer.h"

#include <cmath>
#include <mutex>

#include "platform/ui/utf16.h"

namespace platform::ui {

namespace {

// Widths of U+0020..U+007E in thousandths of an em.
constexpr int kAsciiMilliEm[95] = {
    278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // sp../
    556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @..O
    667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~

std::mutex g_measurer_mutex;
// Null until current() is first called or a measurer is set; read and written under the mutex.
std::shared_ptr<const TextMeasurer> g_current_measurer;

// The no-break space U+00A0 is not in this list, so a line does not break at it as at a blank.
bool isBreakSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

double ceilPoints(double v) { return std::ceil(v - 1e-9); }

// Closing punctuation never starts a line.
bool isNoLineStart(char16_t c) {
  switch (c) {
    case u')': case u']': case u'}': case u',': case u'.': case u':': case u';': case u'!': case u'?':
    case 0x00BB:  // »
    case 0x2019: case 0x201D:  // ’ ”
    case 0x2026:  // …
    case 0x3001: case 0x3002:  // 、 。
    case 0x3009: case 0x300B: case 0x300D: case 0x300F: case 0x3011:  // 〉 》 」 』 】
    case 0x3015: case 0x3017: case 0x3019: case 0x301B:  // 〕 〗 〙 〛
    case 0x30FB:  // ・
    case 0xFF01: case 0xFF09: case 0xFF0C: case 0xFF0E:  // ！ ） ， ．
    case 0xFF1A: case 0xFF1B: case 0xFF1F:  // ： ； ？
    case 0xFF3D: case 0xFF5D:  // ］ ｝
      return true;
    default:
      return false;
  }
}

// Opening punctuation never ends a line.
bool isNoLineEnd(char16_t c) {
  switch (c) {
    case u'(': case u'[': case u'{':
    case 0x00AB:  // «
    case 0x2018: case 0x201C:  // ‘ “
    case 0x3008: case 0x300A: case 0x300C: case 0x300E: case 0x3010:  // 〈 《 「 『 【
    case 0x3014: case 0x3016: case 0x3018: case 0x301A:  // 〔 〖 〘 〚
    case 0xFF08: case 0xFF3B: case 0xFF5B:  // （ ［ ｛
      return true;
    default:
      return false;
  }
}

constexpr char16_t kEllipsis = 0x2026;

// Shortens a line to fit maxWidth with an ellipsis at the mode's place.
TextLine truncate(const TextMeasurer& m, std::u16string_view whole, TextLine line,
                  const Font& font, double maxWidth, LineBreakMode mode) {
  // This runs to the end of the text, not of the line, so the truncating modes can keep characters
  // beyond line.length. Clipping reads the line's own units.
  std::u16string_view text = whole.substr(line.start);
  double ell = m.advance(kEllipsis, font);
  // Clipping adds no ellipsis. With no width to fit, every unit of the line is kept.
  if (mode == LineBreakMode::Clip || maxWidth <= 0) {
    std::u16string shown;
    double w = 0;
    for (char16_t c : whole.substr(line.start, line.length)) {
      double a = m.advance(c, font);
      if (maxWidth > 0 && w + a > maxWidth + 1e-9) break;
      shown.push_back(c);
      w += a;
    }
    line.shown = shown;
    line.width = w;
    return line;
  }
  double budget = maxWidth - ell;
  std::u16string shown;
  if (mode == LineBreakMode::TruncateHead) {
    // Fills from the end backwards: "abcdef" with units of 10 and a budget of 30 becomes "…def".
    double w = 0;
    size_t i = text.size();
    while (i > 0 && w + m.advance(text[i - 1], font) <= budget + 1e-9) w += m.advance(text[--i], font);
    // A low half whose high half did not fit is dropped as well.
    if (i > 0 && isLowSurrogate(text[i])) ++i;
    shown = std::u16string(1, kEllipsis) + std::u16string(text.substr(i));
  } else if (mode == LineBreakMode::TruncateMiddle) {
    // Takes units from the front and back in turn and stops at the first that does not fit:
    // "abcdef" with units of 10 and a budget of 30 becomes "ab…f".
    double w = 0;
    size_t head = 0, tail = text.size();
    bool turn = true;
    while (head < tail) {
      double a = turn ? m.advance(text[head], font) : m.advance(text[tail - 1], font);
      if (w + a > budget + 1e-9) break;
      w += a;
      if (turn) ++head; else --tail;
      turn = !turn;
    }
    shown = std::u16string(text.substr(0, head)) + kEllipsis + std::u16string(text.substr(tail));
  } else {
    double w = 0;
    size_t i = 0;
    while (i < text.size() && w + m.advance(text[i], font) <= budget + 1e-9) w += m.advance(text[i++], font);
    // Steps back over a high half whose low half was left out; blanks before the ellipsis go next,
    // so "ab cdef" with units of 10 and a budget of 30 becomes "ab…".
    if (i > 0 && i < text.size() && isLowSurrogate(text[i])) --i;
    while (i > 0 && isBreakSpace(text[i - 1])) --i;
    shown = std::u16string(text.substr(0, i)) + kEllipsis;
  }
  // Only the shown text and width change; start and length still describe the source text, so
  // length may differ from the size of shown.
  line.shown = shown;
  line.width = m.width(shown, font);
  return line;
}

}  // namespace

double TextMeasurer::width(std::u16string_view text, const Font& font) const {
  double w = 0;
  for (char16_t c : text) w += advance(c, font);
  return w;
}

Size TextMeasurer::sizeOfLine(std::string_view utf8, const Font& font) const {
  double w = 0;
  for (char16_t c : toUtf16(utf8)) {
    // Line breaks are skipped whatever advance the measurer gives them, as the text is taken as
    // one line.
    if (c != u'\n' && c != u'\r') w += advance(c, font);
  }
  return Size{ceilPoints(w), ceilPoints(lineHeight(font))};
}

bool canBreakLineBefore(std::u16string_view text, size_t pos) {
  // Neither end of the text is a break, which also keeps text[pos - 1] in range. Inside "(a)" no
  // position passes: one follows the opening mark, the other precedes the closing one.
  if (pos == 0 || pos >= text.size()) return false;
  return !isLowSurrogate(text[pos]) && !isNoLineStart(text[pos]) && !isNoLineEnd(text[pos - 1]);
}

LineBreaks breakLines(std::u16string_view text, const std::vector<double>& advances,
                      double maxWidth, bool wraps, LineBreakMode mode, int maxLines,
                      const std::function<double(size_t)>& firstLineIndent) {
  LineBreaks out;
  std::vector<TextLine>& lines = out.lines;
  bool& truncated = out.truncated;
  // There must be an advance for each unit; with fewer, no lines come back.
  if (text.empty() || advances.size() < text.size()) return out;
  auto widthOf = [&](size_t from, size_t to) {
    double w = 0;
    for (size_t j = from; j < to; ++j) w += advances[j];
    return w;
  };
  // Ideographs and inline boxes may break on either side.
  auto breaksAround = [](char16_t c) { return MetricTextMeasurer::isWide(c) || c == 0xFFFC; };
  size_t i = 0;
  const size_t n = text.size();
  // i may equal n, so that "a\n" gives a second, empty line starting at 2.
  while (i <= n) {
    if (maxLines > 0 && static_cast<int>(lines.size()) == maxLines) {
      // Reaching the limit between paragraphs counts as truncation only if text remains: "a\n"
      // with a limit of 1 does not.
      truncated = i < n;
      break;
    }
    // One paragraph runs to the next line break.
    size_t end = i;
    while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
    size_t start = i;
    while (true) {
      if (maxLines > 0 && static_cast<int>(lines.size()) == maxLines) {
        truncated = true;
        break;
      }
      TextLine line;
      line.start = start;
      // The indent narrows the first line of a paragraph only.
      const double limit = maxWidth - (start == i && firstLineIndent ? firstLineIndent(i) : 0);
      double w = 0;
      size_t k = start;
      size_t lastBreak = std::u16string_view::npos;  // first unit of the next line
      double widthAtBreak = 0;
      while (k < end) {
        char16_t c = text[k];
        double a = advances[k];
        // k > start lets each line take at least one unit, so a width smaller than a character
        // cannot stall the loop. Blanks may run past the limit, as they are trimmed later.
        if (wraps && k > start && !isLowSurrogate(c) && w + a > limit + 1e-9 &&
            !isBreakSpace(c)) {
          break;
        }
        if (mode == LineBreakMode::WordWrap) {
          if (isBreakSpace(c)) {
            // The next line starts after the blank, and the stored width leaves it out. For "ab
            // cd" with units of 10 and a width of 40, the d overflows, so the line becomes "ab",
            // 20 wide, and the next starts at 3.
            lastBreak = k + 1;
            widthAtBreak = w;
          } else if (breaksAround(c) && k > start && canBreakLineBefore(text, k)) {
            lastBreak = k;
            widthAtBreak = w;
          }
        }
        w += a;
        ++k;
        // Also allows a break after a wide character or box, so a Latin letter following one can
        // start the next line.
        if (mode == LineBreakMode::WordWrap && breaksAround(c) && k < end && canBreakLineBefore(text, k)) {
          lastBreak = k;
          widthAtBreak = w;
        }
      }
      size_t next = k;
      if (k < end && mode == LineBreakMode::WordWrap && lastBreak != std::u16string_view::npos &&
          lastBreak > start) {
        next = lastBreak;
        w = widthAtBreak;
        k = lastBreak;
      } else if (wraps && k < end && k > start + 1 && !isBreakSpace(text[k]) && !canBreakLineBefore(text, k)) {
        // A break inside a run of characters moves back to where closing
        // punctuation does not start the next line and opening punctuation
        // does not end this one; with no such place the line breaks where
        // it is full.
        size_t p = k - 1;
        while (p > start && !canBreakLineBefore(text, p)) --p;
        // With units of 10 and a width of 20, character wrapping would put the ")" of "ab)" on its
        // own line; moving back gives "a" and "b)".
        if (p > start) {
          k = next = p;
          w = widthOf(start, p);
        }
      }
      // Spaces at the break belong to no line.
      size_t visibleEnd = k;
      while (visibleEnd > start && isBreakSpace(text[visibleEnd - 1]) && wraps) {
        --visibleEnd;
      }
      // w may still count the trimmed blanks, so the width is summed again.
      if (wraps && visibleEnd != k) w = widthOf(start, visibleEnd);
      while (wraps && next < end && isBreakSpace(text[next])) ++next;
      line.length = visibleEnd - start;
      line.width = w;
      lines.push_back(line);
      start = next;
      // Tested after the line is added, so an empty paragraph still gives one line.
      if (start >= end) break;
    }
    if (truncated) break;
    if (end >= n) break;
    i = end + 1;
    // A carriage return and line feed together end one paragraph, not two.
    if (text[end] == u'\r' && i < n && text[i] == u'\n') ++i;
  }
  return out;
}

std::vector<TextLine> TextMeasurer::layout(std::u16string_view text, const Font& font,
                                           double maxWidth, LineBreakMode mode,
                                           int maxLines) const {
  if (text.empty()) return {};
  bool wraps = maxWidth > 0 && mode != LineBreakMode::Clip &&
               !(maxLines == 1 && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap);
  std::vector<double> advances(text.size());
  // Advances are taken unit by unit, so pairs of letters get no adjustment between them.
  for (size_t k = 0; k < text.size(); ++k) advances[k] = advance(text[k], font);
  LineBreaks broken = breakLines(text, advances, maxWidth, wraps, mode, maxLines);
  std::vector<TextLine>& lines = broken.lines;
  bool truncated = broken.truncated;
  const size_t n = text.size();
  for (auto& line : lines) line.shown = std::u16string(text.substr(line.start, line.length));
  if (!lines.empty() && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap) {
    TextLine& last = lines.back();
    bool over = maxWidth > 0 && width(text.substr(last.start, last.length), font) > maxWidth + 1e-9;
    if (truncated || over || (!wraps && last.start + last.length < n)) {
      // The last line takes the rest of its paragraph before it is cut.
      size_t end = last.start;
      while (end < n && text[end] != u'\n' && text[end] != u'\r') ++end;
      // The length now covers the rest of the paragraph and stays so after the cut; shown and
      // width tell what is drawn.
      last.length = end - last.start;
      if (mode == LineBreakMode::Clip) {
        last = truncate(*this, text, last, font, maxWidth, mode);
      } else if (truncated || width(text.substr(last.start, last.length), font) > maxWidth + 1e-9) {
        last = truncate(*this, text, last, font, maxWidth, mode);
      }
    }
  }
  return lines;
}

Size TextMeasurer::boundingSize(std::string_view utf8, const Font& font, Size bound,
                                LineBreakMode mode, int maxLines) const {
  std::u16string text = toUtf16(utf8);
  if (text.empty()) return Size{0, 0};
  double lh = lineHeight(font);
  int limit = maxLines;
  if (bound.height > 0) {
    // Counts whole lines, at least one: a height of 50 with lines of 20 gives 2. The slack keeps
    // an exact multiple from losing a line to rounding.
    int fit = std::max(1, static_cast<int>(std::floor(bound.height / lh + 1e-9)));
    limit = limit > 0 ? std::min(limit, fit) : fit;
  }
  auto lines = layout(text, font, bound.width, mode, limit);
  double w = 0;
  for (const auto& l : lines) w = std::max(w, l.width);
  // A single character wider than the bound still gets a line, so the width is capped here; the
  // height is not.
  if (bound.width > 0) w = std::min(w, bound.width);
  return Size{ceilPoints(w), ceilPoints(lh * static_cast<double>(lines.size()))};
}

double TextMeasurer::unboundedHeight(std::string_view utf8, const Font& font) const {
  if (utf8.empty()) return 0;
  size_t lines = 1;
  // Counting bytes is enough, because in UTF-8 these two values do not occur inside a longer
  // character. "a\r\nb\n" gives 3 lines.
  for (size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\n') {
      ++lines;
    } else if (utf8[i] == '\r') {
      ++lines;
      if (i + 1 < utf8.size() && utf8[i + 1] == '\n') ++i;
    }
  }
  return ceilPoints(lineHeight(font) * static_cast<double>(lines));
}

TextMeasurer::Ref TextMeasurer::current() {
  std::lock_guard<std::mutex> lock(g_measurer_mutex);
  // Created under the lock, so threads making the first call at once share one measurer.
  if (!g_current_measurer) g_current_measurer = std::make_shared<MetricTextMeasurer>();
  return Ref(g_current_measurer);
}

void TextMeasurer::setCurrent(std::shared_ptr<const TextMeasurer> measurer) {
  std::lock_guard<std::mutex> lock(g_measurer_mutex);
  // Setting null brings the default back at the next call to current(). A TextLayout already built
  // keeps the advances it stored.
  g_current_measurer = std::move(measurer);
}

bool MetricTextMeasurer::isWide(char16_t c) {
  // These ranges also decide where breakLines may break around a character, whichever measurer is
  // current. The half-width forms from U+FF61 up to U+FFDF are left out.
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6);
}

double MetricTextMeasurer::advance(char16_t c, const Font& font) const {
  double em = font.pointSize;
  // The table starts at the space, so "A" is entry 33, with 667: at 17 points it is 11.339 wide.
  if (c >= 0x20 && c <= 0x7E) return em * kAsciiMilliEm[c - 0x20] / 1000.0;
  if (c < 0x20 || c == 0x7F) return 0;
  if (isWide(c)) return em;
  // The high half carries the width of the whole pair and the low half has none, so a pair adds up
  // to one em.
  if (c >= 0xD800 && c <= 0xDBFF) return em;  // astral characters (emoji): one em
  if (isLowSurrogate(c)) return 0;
  if (c == 0x200B || c == 0xFEFF) return 0;
  return em * kOtherEm;
}

double MetricTextMeasurer::lineHeight(const Font& font) const {
  return font.pointSize * kLineHeightEm;
}

}  // namespace platform::ui
