// Attributed text laid out into lines with the current text measurer: the
// line breaking of plain text (breakLines), per-line metrics, the frame of
// every run and inline box, and the lookups from a point to a character.
// Coordinates are the layout's own: (0, 0) is the top left of its box, y
// grows downward.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/display_list.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

struct LaidOutRun {
  // The string's units the run shows; `shown` may end in "…" where the
  // line was cut (the ellipsis is a run of its own, of no units, after the
  // last one kept).
  TextRange range;
  std::u16string shown;
  // x from the line's left edge in the layout; y from the run's own ascent
  // above the baseline to its descent below it.
  Rect frame;
  double baseline = 0;
  Font font;
  Color color;
  TextAttributes attributes;
  bool isBox() const { return attributes.box.has_value(); }
};

struct LaidOutLine {
  // The units on the line (break spaces at its end excluded).
  TextRange range;
  // x where the line starts after alignment, y its top; as wide as its runs
  // and as high as its tallest ascent plus its deepest descent.
  Rect frame;
  double baseline = 0;
  double ascent = 0;
  double descent = 0;
  bool truncated = false;
  std::vector<LaidOutRun> runs;
};

struct PlacedBox {
  size_t index = 0;  // the box's character
  InlineBox box;
  Rect frame;        // standing on its line's baseline
  size_t line = 0;
};

class TextLayout {
 public:
  TextLayout() = default;
  // Lays the text out in `bound`: a width <= 0 does not wrap; a height > 0
  // keeps only the lines that fit whole (at least one); maxLines 0 is no
  // limit. The paragraph style's break mode decides wrapping and where an
  // ellipsis goes: the truncating modes end the last line kept with "…"
  // when text is left over (head and middle truncation cut at the tail, as
  // attributed text mixes fonts).
  TextLayout(const AttributedString& text, Size bound, int maxLines = 0);

  const AttributedString& text() const { return text_; }
  const std::vector<LaidOutLine>& lines() const { return lines_; }
  // The exact size the lines take, and the same rounded up to whole points.
  Size size() const { return size_; }
  Size fittingSize() const;
  // The units from the start to the end of the last line shown.
  TextRange visibleRange() const;
  bool isTruncated() const;
  // The shown text, lines joined by line breaks (inline boxes as U+FFFC).
  std::string visibleText() const;
  // Every inline box on a shown line, in text order.
  std::vector<PlacedBox> boxes() const;

  // The line whose band holds y (a line's band reaches down to the next
  // line's top), or nothing above the first and below the last line.
  std::optional<size_t> lineAtY(double y) const;
  // The character under the point, or nothing where no character is (past
  // a line's end, between lines, outside the text).
  std::optional<size_t> characterIndexAtPoint(Point p) const;
  // The caret index nearest to x on the line: a position in the left half
  // of a character gives its index, in the right half the next one.
  size_t indexForPosition(size_t line, double x) const;
  // x of the caret before the unit index on the line (its end past it).
  double offsetForIndex(size_t line, size_t index) const;
  // The boxes the range covers, one per line it touches.
  std::vector<Rect> rectsForRange(TextRange range) const;

  // The runs as drawing fragments, moved by `origin` (inline boxes are not
  // text and are left out).
  std::vector<TextFragment> fragments(Point origin) const;

 private:
  void build(Size bound, int maxLines);

  AttributedString text_;
  std::vector<double> advances_;
  std::vector<LaidOutLine> lines_;
  Size size_;
};

}  // namespace platform::ui
