// A small tag markup turned into styled text for the message labels. Text
// between tags takes the parser's current style; a "font" tag changes the
// style for everything after it; an "img" tag inserts one placeholder
// character that reserves the picture's width and height above the baseline
// and records the picture. Other tags are dropped.
//
// Markup is never made by pasting text into tags: MarkupBuilder escapes
// every text it is given and writes the tags itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"

namespace conv {

// The look of one text piece.
struct MarkupTextStyle {
  platform::ui::Color color;
  std::string fontName;
  double fontSize = 16;
  bool bold = false;  // always cleared by the parser
  platform::ui::Color strokeColor;
  double strokeWidth = -1.0;
  bool operator==(const MarkupTextStyle&) const = default;
};

// A range of the produced text, in UTF-16 units: styled text, or an image
// placeholder that reserves width x height (no descent), or the trailing
// space with no attributes (neither).
struct MarkupRun {
  size_t location = 0;
  size_t length = 0;
  std::optional<MarkupTextStyle> style;
  std::optional<platform::ui::Size> placeholder;
};

struct MarkupImage {
  int width = 0;
  int height = 0;
  std::string fileName;
  size_t location = 0;  // UTF-16 index of the placeholder
  bool operator==(const MarkupImage&) const = default;
};

struct MarkupString {
  std::u16string text;
  std::vector<MarkupRun> runs;
  std::string utf8() const;
};

// The placeholder of an inline image: U+FF0D.
inline constexpr char16_t kImagePlaceholder = u'\uFF0D';

class MarkupParser {
 public:
  MarkupParser();

  MarkupString attrStringFromMarkup(std::string_view markup);
  // Decodes the entities MarkupBuilder writes: "&lt" to "<", "&gt" to ">"
  // and "&amp" to "&", in one pass from left to right, so an escaped "&lt"
  // typed by a user comes back as "&lt".
  static std::string escapedString(std::string_view text);

  const std::string& font() const { return font_; }
  void setFont(std::string font) { font_ = std::move(font); }
  const platform::ui::Color& color() const { return color_; }
  void setColor(platform::ui::Color color) { color_ = color; }
  const platform::ui::Color& strokeColor() const { return stroke_color_; }
  void setStrokeColor(platform::ui::Color color) { stroke_color_ = color; }
  double strokeWidth() const { return stroke_width_; }
  void setStrokeWidth(double width) { stroke_width_ = width; }
  // Only ever appended to, one record per "img" tag.
  const std::vector<MarkupImage>& images() const { return images_; }

 private:
  void applyFontTag(std::string_view body);
  void appendImageTag(std::string_view body, MarkupString& out);

  std::string font_ = "Helvetica";
  platform::ui::Color color_ = platform::ui::Color::black();
  platform::ui::Color stroke_color_ = platform::ui::Color::darkGray();
  double stroke_width_ = -1.0;
  std::vector<MarkupImage> images_;
};

// The named colours a "font" tag may give ("red", "darkGray", ...).
std::optional<platform::ui::Color> namedMarkupColor(std::string_view word);

// Writes markup from outside text safely: text is escaped ("&" first, then
// "<" and ">"), and an image's file name is written only when it holds
// nothing but letters, digits, "_", "-" and "." (anything else is left out,
// so a name can never close the attribute or the tag).
class MarkupBuilder {
 public:
  static std::string escapeText(std::string_view text);

  MarkupBuilder& text(std::string_view text);
  // "<img src='name' width='w' height='h'>", sizes with six decimals.
  MarkupBuilder& image(std::string_view fileName, double width, double height);
  const std::string& markup() const { return markup_; }

 private:
  std::string markup_;
};

}  // namespace conv
