// Attributed text: UTF-16 text whose ranges carry their own font, colour,
// underline, link and named attributes, and inline boxes of a given size
// (an emoticon or a picture inside the text) that stand for one character.
// TextLayout (text_layout.h) lays it out with the text measurer.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"
#include "platform/ui/utf16.h"

namespace platform::ui {

// A box that takes the place of one character: `width` wide, standing
// `ascent` above the baseline and reaching `descent` below it. `name` says
// what goes there (a picture's name), for whoever draws it.
struct InlineBox {
  double width = 0;
  double ascent = 0;
  double descent = 0;
  std::string name;
  static InlineBox ofSize(Size size, std::string name = {}) {
    return InlineBox{size.width, size.height, 0, std::move(name)};
  }
  bool operator==(const InlineBox&) const = default;
};

// What a range of text carries. Unset font and colour fall back to the
// string's defaults.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> color;
  // 0: none, 1: single, 2: double (drawn as single).
  int underline = 0;
  std::optional<Color> underlineColor;
  // The outline of the glyphs, its width a percentage of the font's point
  // size: positive draws the outline alone (hollow letters), negative fills
  // the letters and outlines them as well, 0 none. Without its own colour
  // the outline takes the text's.
  double strokeWidth = 0;
  std::optional<Color> strokeColor;
  // Filled behind the text (a pressed link).
  std::optional<Color> backgroundColor;
  // The address the text stands for; empty: no link.
  std::string link;
  // Named values screens attach (an image id, a user id).
  std::map<std::string, std::string> values;
  // Set only on an inline box's character.
  std::optional<InlineBox> box;
  // A paragraph's own alignment: a line whose first character carries it
  // is aligned so, in place of the paragraph style's alignment.
  std::optional<TextAlignment> alignment;
  // A paragraph's first-line head indent in points, read from its first
  // character like the alignment: the paragraph's first line starts that
  // far in (and has that much less room).
  std::optional<double> firstLineHeadIndent;
  // Extra space after each character, in points (negative draws the
  // characters closer together); 0 none.
  double kern = 0;
  bool operator==(const TextAttributes&) const = default;
};

// How the whole text is set.
struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreakMode = LineBreakMode::WordWrap;
  // Added below every line but the last.
  double lineSpacing = 0;
  // Added below the last line of every paragraph but the last (a paragraph
  // ends at a line break).
  double paragraphSpacing = 0;
  // Bounds on a line's height (0: none); extra height goes above the text.
  double minimumLineHeight = 0;
  double maximumLineHeight = 0;
  bool operator==(const ParagraphStyle&) const = default;
};

class AttributedString {
 public:
  // The character an inline box stands on (U+FFFC, the object replacement).
  static constexpr char16_t kBoxCharacter = 0xFFFC;

  struct Run {
    size_t start = 0;
    size_t length = 0;
    TextAttributes attributes;
    bool operator==(const Run&) const = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string_view utf8, TextAttributes attributes = {});

  Font defaultFont = Font::systemFont(17);
  Color defaultColor = Color::black();
  ParagraphStyle paragraph;

  const std::u16string& units() const { return text_; }
  std::string string() const { return toUtf8(text_); }
  size_t length() const { return text_.size(); }
  bool empty() const { return text_.empty(); }

  void append(std::string_view utf8, TextAttributes attributes = {});
  void append(const AttributedString& other);
  // Inserts at a unit index (clamped to the end).
  void insert(size_t index, std::string_view utf8, TextAttributes attributes = {});
  void insertBox(size_t index, InlineBox box, TextAttributes attributes = {});
  void appendBox(InlineBox box, TextAttributes attributes = {}) { insertBox(length(), std::move(box), std::move(attributes)); }
  // Removes the range (clipped to the text).
  void erase(TextRange range);

  // Attribute changes over a range, clipped to the text; every change is
  // applied to each run in the range.
  void modify(TextRange range, const std::function<void(TextAttributes&)>& change);
  void setFont(const Font& font, TextRange range);
  void setColor(const Color& color, TextRange range);
  void setUnderline(int style, TextRange range, std::optional<Color> color = std::nullopt);
  void setStroke(double width, std::optional<Color> color, TextRange range);
  void setLink(const std::string& link, TextRange range);
  void setBackgroundColor(std::optional<Color> color, TextRange range);
  void setValue(const std::string& name, const std::string& value, TextRange range);
  TextRange all() const { return TextRange{0, length()}; }

  // Runs of equal attributes covering the text in order; every inline box
  // is a run of its own.
  const std::vector<Run>& runs() const { return runs_; }
  // Attributes at a unit index (none past the end).
  TextAttributes attributesAt(size_t index) const;
  Font fontAt(size_t index) const;
  Color colorAt(size_t index) const;
  // The box at the index, if an inline box stands there.
  std::optional<InlineBox> boxAt(size_t index) const;
  // The text of a range as UTF-8 (clipped to the text).
  std::string substring(TextRange range) const;
  // The ranges that carry a named value, in order, with the value.
  std::vector<std::pair<TextRange, std::string>> rangesWithValue(const std::string& name) const;

  bool operator==(const AttributedString&) const = default;

 private:
  size_t splitAt(size_t index);  // the run that starts at the index afterwards
  void normalize();

  std::u16string text_;
  std::vector<Run> runs_;
};

}  // namespace platform::ui
