/*
 * Measures each UTF-16 unit of an attributed string once, then turns those advances into lines,
 * runs and frames. The constructor fills advances_ and calls build, which breaks the text, cuts
 * the last line if needed, stacks the lines by their metrics and then aligns them. A bounded
 * height can make it call build a second time with a smaller line limit. The const methods
 * afterwards read the stored lines_ and advances_, so lookups and drawing share the same widths.
 * Ranges and advances_ are both indexed by UTF-16 unit; text becomes UTF-8 on the way out.
 */
#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace platform::ui {

namespace {

constexpr char16_t kLayoutEllipsis = 0x2026;

bool isLayoutBreakSpace(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }
bool isLayoutLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool isTruncating(LineBreakMode m) {
  return m == LineBreakMode::TruncateTail || m == LineBreakMode::TruncateHead ||
         m == LineBreakMode::TruncateMiddle;
}
double ceilLayoutPoints(double v) { return std::ceil(v - 1e-9); }

// A run's drawing fragment of `text` in `frame` (the layout's own place),
// moved by `origin`.
TextFragment fragmentOf(const LaidOutRun& r, std::string text, Rect frame, Point origin) {
  TextFragment f;
  f.text = std::move(text);
  f.frame = frame.offsetBy(origin.x, origin.y);
  f.baseline = r.baseline + origin.y;
  f.font = r.font;
  f.color = r.color;
  f.underline = r.attributes.underline > 0;
  f.underlineColor = r.attributes.underlineColor.value_or(r.color);
  f.strokeWidth = r.attributes.strokeWidth;
  f.strokeColor = r.attributes.strokeColor.value_or(r.color);
  f.link = r.attributes.link;
  return f;
}

}  // namespace

TextLayout::TextLayout(const AttributedString& text, Size bound, int maxLines) : text_(text) {
  auto m = TextMeasurer::current();
  const auto& units = text_.units();
  advances_.resize(units.size());
  for (const auto& run : text_.runs()) {
    Font f = run.attributes.font.value_or(text_.defaultFont);
    for (size_t i = run.start; i < run.start + run.length; ++i) {
      // A box's width takes the place of its character's advance, so line breaking and the lookups
      // need no case of their own for boxes.
      advances_[i] = run.attributes.box ? run.attributes.box->width : m.advance(units[i], f);
      // The kerning goes after the character (a pair's low half has none).
      if (run.attributes.kern != 0 && !isLayoutLowSurrogate(units[i])) advances_[i] += run.attributes.kern;
    }
  }
  build(bound, maxLines);
  if (bound.height > 0 && lines_.size() > 1) {
    // Keep the lines that fit whole, then lay out again so that the last
    // one kept is cut the way the break mode says.
    size_t fit = 0;
    while (fit < lines_.size() && lines_[fit].frame.maxY() <= bound.height + 1e-9) ++fit;
    // Keeps one line even when the first is taller than the bound. With a height of 50 and three
    // lines of 20, the bottoms are 20, 40 and 60, so fit is 2 and build runs again with that
    // limit.
    fit = std::max<size_t>(fit, 1);
    if (fit < lines_.size()) build(bound, static_cast<int>(fit));
  }
}

void TextLayout::build(Size bound, int maxLines) {
  // build can run twice on one object, so it starts from nothing; empty text then leaves no lines
  // and a zero size.
  lines_.clear();
  size_ = Size{};
  const auto& units = text_.units();
  const auto& style = text_.paragraph;
  const LineBreakMode mode = style.lineBreakMode;
  const double maxWidth = bound.width;
  if (units.empty()) return;
  auto m = TextMeasurer::current();
  // A single line in a truncating mode is not wrapped, so it is cut by width and not at a break.
  // Word and character wrapping still break when maxLines is 1.
  bool wraps = maxWidth > 0 && mode != LineBreakMode::Clip &&
               !(maxLines == 1 && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap);
  const size_t n = units.size();
  // A paragraph's first line starts at its first character's indent.
  auto indentAt = [&](size_t p) {
    // Text that ends in a line break has an empty last line starting at n, where there is no
    // character to ask for an indent.
    if (p >= n) return 0.0;
    const auto indent = text_.attributesAt(p).firstLineHeadIndent;
    return indent ? std::max(0.0, *indent) : 0.0;
  };
  auto startsParagraph = [&](size_t p) { return p == 0 || units[p - 1] == u'\n' || units[p - 1] == u'\r'; };
  LineBreaks broken = breakLines(units, advances_, maxWidth, wraps, mode, maxLines, indentAt);

  // Where a line's paragraph ends.
  auto paragraphEnd = [&](size_t from) {
    while (from < n && units[from] != u'\n' && units[from] != u'\r') ++from;
    return from;
  };
  auto widthOf = [&](size_t from, size_t to) {
    double w = 0;
    for (size_t j = from; j < to; ++j) w += advances_[j];
    return w;
  };

  // The last line may need cutting: truncated by the line limit, or a line
  // that does not wrap running past the width.
  size_t cutLine = broken.lines.size();
  bool addEllipsis = false;
  if (!broken.lines.empty() && mode != LineBreakMode::WordWrap && mode != LineBreakMode::CharWrap) {
    TextLine& last = broken.lines.back();
    // The cut is measured against the rest of the paragraph, not the line as broken, so a
    // truncated last line can take in part of a word that wrapping had moved down.
    size_t end = paragraphEnd(last.start);
    bool over = maxWidth > 0 && widthOf(last.start, end) > maxWidth + 1e-9;
    if (broken.truncated || over || (!wraps && last.start + last.length < n)) {
      cutLine = broken.lines.size() - 1;
      if (mode == LineBreakMode::Clip || maxWidth <= 0) {
        size_t i = last.start;
        double w = 0;
        while (i < end && (maxWidth <= 0 || w + advances_[i] <= maxWidth + 1e-9)) w += advances_[i++];
        if (maxWidth <= 0) i = last.start + last.length;
        last.length = i - last.start;
        last.width = widthOf(last.start, i);
      } else if (isTruncating(mode) && (broken.truncated || over)) {
        Font f = text_.fontAt(end > last.start ? end - 1 : last.start);
        // Room for the ellipsis is set aside first. With a width of 100, an ellipsis of 10 and
        // units of 20, the budget is 90 and four units stay.
        double budget = maxWidth - m.advance(kLayoutEllipsis, f);
        size_t i = last.start;
        double w = 0;
        while (i < end && w + advances_[i] <= budget + 1e-9) w += advances_[i++];
        // If the first unit left out is the low half of a pair, its high half goes too; half a
        // pair could not be turned into valid UTF-8.
        if (i > last.start && i < end && isLayoutLowSurrogate(units[i])) --i;
        while (i > last.start && isLayoutBreakSpace(units[i - 1])) --i;
        // Blanks before the cut are already dropped, so "Hello " gives "Hello…". The length can be
        // 0, and the line then shows the ellipsis alone.
        last.length = i - last.start;
        last.width = widthOf(last.start, i);
        addEllipsis = true;
      }
    }
  }

  double top = 0;
  double widest = 0;
  const auto& runs = text_.runs();
  for (size_t li = 0; li < broken.lines.size(); ++li) {
    const TextLine& bl = broken.lines[li];
    LaidOutLine line;
    line.range = TextRange{bl.start, bl.length};
    line.truncated = li == cutLine && addEllipsis;
    // The pieces of attribute runs on the line.
    double x = startsParagraph(bl.start) ? indentAt(bl.start) : 0;
    size_t lineEnd = bl.start + bl.length;
    for (const auto& run : runs) {
      // The run is clipped to the line: units 3 to 10 on a line of 5 to 20 give 5 to 10. x grows
      // in the order of the runs, so they must come in text order.
      size_t s = std::max(run.start, bl.start);
      size_t e = std::min(run.start + run.length, lineEnd);
      if (s >= e) continue;
      LaidOutRun r;
      r.range = TextRange{s, e - s};
      r.shown = units.substr(s, e - s);
      r.attributes = run.attributes;
      r.font = run.attributes.font.value_or(text_.defaultFont);
      r.color = run.attributes.color.value_or(text_.defaultColor);
      double w = widthOf(s, e);
      // Only x and width are known here; the vertical part waits until the whole line has given
      // its baseline.
      r.frame = Rect(x, 0, w, 0);
      x += w;
      line.runs.push_back(std::move(r));
    }
    if (line.truncated) {
      // The ellipsis looks like the last unit kept, or like the line's first when none was.
      size_t at = lineEnd > bl.start ? lineEnd - 1 : bl.start;
      LaidOutRun r;
      r.range = TextRange{lineEnd, 0};
      r.shown = std::u16string(1, kLayoutEllipsis);
      r.attributes = text_.attributesAt(at);
      // Without this, an ellipsis after an inline box would count as a box itself, and fragments
      // would leave it out.
      r.attributes.box.reset();
      r.font = r.attributes.font.value_or(text_.defaultFont);
      r.color = r.attributes.color.value_or(text_.defaultColor);
      double w = m.advance(kLayoutEllipsis, r.font);
      r.frame = Rect(x, 0, w, 0);
      x += w;
      line.runs.push_back(std::move(r));
    }
    // Metrics: the tallest ascent and the deepest descent on the line; an
    // empty line takes its font's.
    double ascent = 0, descent = 0;
    if (line.runs.empty()) {
      // The clamp serves the empty line after a final line break, which starts at n, one past the
      // last unit.
      Font f = text_.fontAt(std::min(bl.start, n - 1));
      ascent = m.ascent(f);
      descent = m.descent(f);
    }
    for (const auto& r : line.runs) {
      double a = r.isBox() ? r.attributes.box->ascent : m.ascent(r.font);
      double d = r.isBox() ? r.attributes.box->descent : m.descent(r.font);
      ascent = std::max(ascent, a);
      descent = std::max(descent, d);
    }
    double height = ascent + descent;
    if (style.minimumLineHeight > 0 && height < style.minimumLineHeight) {
      // The extra height goes above the text. Ascent 12 and descent 4 with a minimum of 20 give an
      // ascent of 16, so the baseline moves down by 4.
      ascent += style.minimumLineHeight - height;
      height = style.minimumLineHeight;
    }
    if (style.maximumLineHeight > 0 && height > style.maximumLineHeight) {
      // The excess comes off the ascent too, while runs keep their own. Ascent 12 and descent 4
      // with a maximum of 14 put the baseline 10 below the top, so that run's frame begins 2 above
      // the line's.
      ascent -= height - style.maximumLineHeight;
      height = style.maximumLineHeight;
    }
    line.ascent = ascent;
    line.descent = descent;
    line.baseline = top + ascent;
    line.frame = Rect(0, top, x, height);
    for (auto& r : line.runs) {
      double a = r.isBox() ? r.attributes.box->ascent : m.ascent(r.font);
      double d = r.isBox() ? r.attributes.box->descent : m.descent(r.font);
      r.baseline = line.baseline;
      r.frame = Rect(r.frame.minX(), line.baseline - a, r.frame.width(), a + d);
    }
    widest = std::max(widest, x);
    top += height;
    if (li + 1 < broken.lines.size()) {
      // Spacing goes between lines only, so the total height ends at the bottom of the last one.
      top += style.lineSpacing;
      // The next line starts a new paragraph: the paragraph's spacing too.
      if (startsParagraph(broken.lines[li + 1].start)) top += style.paragraphSpacing;
    }
    lines_.push_back(std::move(line));
  }
  // Alignment within the bound's width, or within the widest line.
  double box = maxWidth > 0 ? maxWidth : widest;
  // Alignment needs a second pass because, with no width given, the box is the widest line, known
  // only once all are laid out.
  for (auto& line : lines_) {
    TextAlignment alignment = style.alignment;
    if (line.range.location < text_.length()) {
      if (auto own = text_.attributesAt(line.range.location).alignment) alignment = *own;
    }
    double dx = 0;
    // In a box of 100, a line of 60 moves by 20 when centred and by 40 when set right.
    if (alignment == TextAlignment::Center) dx = (box - line.frame.width()) / 2;
    if (alignment == TextAlignment::Right) dx = box - line.frame.width();
    if (dx == 0) continue;
    line.frame = line.frame.offsetBy(dx, 0);
    for (auto& r : line.runs) r.frame = r.frame.offsetBy(dx, 0);
  }
  size_ = Size{maxWidth > 0 ? std::min(widest, maxWidth) : widest, top};
}

Size TextLayout::fittingSize() const { return Size{ceilLayoutPoints(size_.width), ceilLayoutPoints(size_.height)}; }

TextRange TextLayout::visibleRange() const {
  if (lines_.empty()) return TextRange{};
  const auto& last = lines_.back();
  return TextRange{0, last.range.location + last.range.length};
}

bool TextLayout::isTruncated() const {
  if (lines_.empty()) return false;
  if (lines_.back().truncated) return true;
  // Text left over that is more than blanks and line breaks.
  size_t shown = visibleRange().length;
  // Word and character wrapping drop lines without an ellipsis, so leftover text is looked for
  // here. A trailing line break or blanks alone do not count as truncation.
  return text_.units().find_first_not_of(u" \t\r\n", shown) != std::u16string::npos;
}

std::string TextLayout::visibleText() const {
  std::u16string out;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) out += u'\n';
    for (const auto& r : lines_[i].runs) out += r.shown;
  }
  return toUtf8(out);
}

std::vector<PlacedBox> TextLayout::boxes() const {
  std::vector<PlacedBox> out;
  for (size_t li = 0; li < lines_.size(); ++li) {
    for (const auto& r : lines_[li].runs) {
      if (r.isBox()) out.push_back(PlacedBox{r.range.location, *r.attributes.box, r.frame, li});
    }
  }
  return out;
}

std::optional<size_t> TextLayout::lineAtY(double y) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    double top = lines_[i].frame.minY();
    // Spacing belongs to the line above it: with lines at 0 to 20 and 25 to 45, y 22 finds the
    // first. The bottom is exclusive, so y 45 finds nothing.
    double bottom = i + 1 < lines_.size() ? lines_[i + 1].frame.minY() : lines_[i].frame.maxY();
    if (y >= top && y < bottom) return i;
  }
  return std::nullopt;
}

std::optional<size_t> TextLayout::characterIndexAtPoint(Point p) const {
  auto li = lineAtY(p.y);
  if (!li) return std::nullopt;
  const auto& line = lines_[*li];
  double x = line.frame.minX();
  for (size_t i = line.range.location; i < line.range.location + line.range.length; ++i) {
    // A unit with no advance can't satisfy both tests, so a point on a surrogate pair gives the
    // index of its high half.
    if (p.x >= x && p.x < x + advances_[i]) return i;
    x += advances_[i];
  }
  return std::nullopt;
}

size_t TextLayout::indexForPosition(size_t li, double px) const {
  if (li >= lines_.size()) return text_.length();
  const auto& line = lines_[li];
  double x = line.frame.minX();
  size_t end = line.range.location + line.range.length;
  for (size_t i = line.range.location; i < end; ++i) {
    if (advances_[i] == 0) continue;  // the low half of a pair goes with the high one
    // Skipping units of no width keeps the caret out of a pair: for an emoji 20 wide at units 0
    // and 1 followed by a letter, x 15 gives 2, not 1.
    if (px < x + advances_[i] / 2) return i;
    x += advances_[i];
  }
  return end;
}

double TextLayout::offsetForIndex(size_t li, size_t index) const {
  if (li >= lines_.size()) return 0;
  const auto& line = lines_[li];
  double x = line.frame.minX();
  // An index past the line's end is held to the end; one before its start adds nothing and gives
  // the line's left edge.
  size_t end = std::min(index, line.range.location + line.range.length);
  for (size_t i = line.range.location; i < end; ++i) x += advances_[i];
  return x;
}

std::vector<Rect> TextLayout::rectsForRange(TextRange range) const {
  std::vector<Rect> out;
  size_t rs = range.location, re = range.location + range.length;
  for (size_t li = 0; li < lines_.size(); ++li) {
    const auto& line = lines_[li];
    size_t s = std::max(rs, line.range.location);
    size_t e = std::min(re, line.range.location + line.range.length);
    // Lines the range does not touch are skipped, so an empty range gives no boxes.
    if (s >= e) continue;
    double x0 = offsetForIndex(li, s), x1 = offsetForIndex(li, e);
    out.push_back(Rect(x0, line.frame.minY(), x1 - x0, line.frame.height()));
  }
  return out;
}

std::vector<TextFragment> TextLayout::fragments(Point origin) const {
  std::vector<TextFragment> out;
  for (const auto& line : lines_) {
    for (const auto& r : line.runs) {
      if (r.isBox() || r.shown.empty()) continue;
      if (r.attributes.kern != 0 && r.range.length > 1) {
        // Kerned text is drawn character by character, each at its place.
        double x = r.frame.minX();
        for (size_t i = r.range.location; i < r.range.location + r.range.length; ++i) {
          if (isLayoutLowSurrogate(text_.units()[i])) continue;
          // Both halves of a pair go into one fragment, since neither can be encoded alone.
          const size_t len = i + 1 < r.range.location + r.range.length && isLayoutLowSurrogate(text_.units()[i + 1]) ? 2 : 1;
          const double advance = advances_[i] + (len == 2 ? advances_[i + 1] : 0);
          // The frame leaves out the kerning but the step to the next character keeps it: an
          // advance of 12 with kerning 2 draws 10 wide and moves on by 12.
          out.push_back(fragmentOf(r, toUtf8(text_.units().substr(i, len)),
                                   Rect(x, r.frame.minY(), advance - r.attributes.kern, r.frame.height()), origin));
          x += advance;
        }
        continue;
      }
      out.push_back(fragmentOf(r, toUtf8(r.shown), r.frame, origin));
    }
  }
  return out;
}

}  // namespace platform::ui
