// A font is a point size, a weight, a slant and, for a face asked for by
// its name, that name; the text measurer turns it into widths. This platform measures
// and draws every face in its one font family (render/fonts.h), so a named
// face keeps its size and weight and differs from the system face only in
// the name it carries.
#pragma once

#include <string>

namespace platform::ui {

struct Font {
  double pointSize = 17;
  bool bold = false;
  std::string name;  // "" for the system face
  // The face's oblique: the same advances, the glyphs slanted to the right.
  bool italic = false;

  static Font systemFont(double size) { return Font{size, false, {}, false}; }
  static Font boldSystemFont(double size) { return Font{size, true, {}, false}; }
  static Font italicSystemFont(double size) { return Font{size, false, {}, true}; }
  // The face of that name at the size.
  static Font fontWithName(std::string faceName, double size) {
    return Font{size, false, std::move(faceName), false};
  }
  bool operator==(const Font&) const = default;
};

enum class TextAlignment { Left, Center, Right, Justified, Natural };

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };

}  // namespace platform::ui
