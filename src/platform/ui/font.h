// A font is a point size and a weight; the text measurer turns it into widths.
#pragma once

namespace platform::ui {

struct Font {
  double pointSize = 17;
  bool bold = false;

  static Font systemFont(double size) { return Font{size, false}; }
  static Font boldSystemFont(double size) { return Font{size, true}; }
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

}  // namespace platform::ui
