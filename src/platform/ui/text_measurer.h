// Text measurement behind one interface. Every size a screen computes from
// text goes through TextMeasurer::current(), so a test gets the same numbers
// on every machine. The default is MetricTextMeasurer: a fixed metric model,
// not a font renderer.
#pragma once

#include <functional>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace platform::ui {

// One laid-out line: the UTF-16 units [start, start + length) of the text
// (trailing break spaces excluded), its shown text (with an ellipsis when
// truncated) and its width.
struct TextLine {
  size_t start = 0;
  size_t length = 0;
  std::u16string shown;
  double width = 0;
};

// The lines of a text broken within maxWidth from the advance of each of its
// UTF-16 units (`shown` left empty), and whether maxLines cut text off. The
// one line-breaking rule of the layer: plain and attributed text both use it.
struct LineBreaks {
  std::vector<TextLine> lines;
  bool truncated = false;
};
// firstLineIndent, when given, answers for a paragraph's first unit how far
// in its first line starts; that line has so much less of maxWidth.
LineBreaks breakLines(std::u16string_view text, const std::vector<double>& advances,
                      double maxWidth, bool wraps, LineBreakMode mode, int maxLines,
                      const std::function<double(size_t)>& firstLineIndent = {});
// Whether a line may break before the unit at pos: never inside a surrogate
// pair, before closing punctuation ("。", "，", "）"...) or after opening
// punctuation ("（", "《"...).
bool canBreakLineBefore(std::u16string_view text, size_t pos);

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // Advance of one UTF-16 unit (a surrogate pair puts its width on the high
  // unit, none on the low one).
  virtual double advance(char16_t unit, const Font& font) const = 0;
  // Height of one line in the font.
  virtual double lineHeight(const Font& font) const = 0;
  // Parts of the line above and below the baseline; they add up to the line
  // height.
  virtual double ascent(const Font& font) const { return lineHeight(font) * 0.8; }
  virtual double descent(const Font& font) const { return lineHeight(font) - ascent(font); }

  double width(std::u16string_view text, const Font& font) const;
  // Size of the text on one line (line breaks count as nothing), rounded up
  // to whole points; an empty text is zero wide and one line high.
  Size sizeOfLine(std::string_view utf8, const Font& font) const;
  // Lays the text out within maxWidth (<= 0: unlimited) and at most maxLines
  // lines (0: unlimited). Word wrap breaks after spaces and around CJK
  // characters and falls back to character wrap inside a word that does not
  // fit; the truncating modes shorten the last line with "…".
  std::vector<TextLine> layout(std::u16string_view text, const Font& font, double maxWidth,
                               LineBreakMode mode, int maxLines = 0) const;
  // The size the text needs within the bound (a bound dimension <= 0 means
  // unlimited; a bounded height keeps only the lines that fit whole, at least
  // one), rounded up to whole points.
  Size boundingSize(std::string_view utf8, const Font& font, Size bound,
                    LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0) const;
  // The height boundingSize gives the text without any bound: one line per
  // paragraph ("\r\n" is one break). It needs no layout, so labels that
  // never wrap (times, tips) can be sized cheaply.
  double unboundedHeight(std::string_view utf8, const Font& font) const;

  class Ref;
  // The measurer in use. The answer shares ownership of it, so installing
  // another measurer meanwhile does not pull it away from a caller that is
  // still measuring; keep it as `auto` (or call through it at once).
  static Ref current();
  // Installs a measurer; nullptr restores the metric model.
  static void setCurrent(std::shared_ptr<const TextMeasurer> measurer);
};

// A shared hold on a measurer that measures like one.
class TextMeasurer::Ref {
 public:
  explicit Ref(std::shared_ptr<const TextMeasurer> m) : m_(std::move(m)) {}
  const TextMeasurer& operator*() const { return *m_; }
  const TextMeasurer* operator->() const { return m_.get(); }
  const std::shared_ptr<const TextMeasurer>& shared() const { return m_; }

  double advance(char16_t unit, const Font& font) const { return m_->advance(unit, font); }
  double lineHeight(const Font& font) const { return m_->lineHeight(font); }
  double ascent(const Font& font) const { return m_->ascent(font); }
  double descent(const Font& font) const { return m_->descent(font); }
  double width(std::u16string_view text, const Font& font) const { return m_->width(text, font); }
  Size sizeOfLine(std::string_view utf8, const Font& font) const { return m_->sizeOfLine(utf8, font); }
  std::vector<TextLine> layout(std::u16string_view text, const Font& font, double maxWidth,
                               LineBreakMode mode, int maxLines = 0) const {
    return m_->layout(text, font, maxWidth, mode, maxLines);
  }
  Size boundingSize(std::string_view utf8, const Font& font, Size bound,
                    LineBreakMode mode = LineBreakMode::WordWrap, int maxLines = 0) const {
    return m_->boundingSize(utf8, font, bound, mode, maxLines);
  }
  double unboundedHeight(std::string_view utf8, const Font& font) const {
    return m_->unboundedHeight(utf8, font);
  }

 private:
  std::shared_ptr<const TextMeasurer> m_;
};

// The deterministic model: CJK ideographs, kana, Hangul and full-width forms
// are one em wide; ASCII comes from a fixed proportional table; anything else
// is 0.556 em. Bold does not change widths. A line is 1.2 em high.
class MetricTextMeasurer final : public TextMeasurer {
 public:
  static constexpr double kLineHeightEm = 1.2;
  static constexpr double kOtherEm = 0.556;

  double advance(char16_t unit, const Font& font) const override;
  double lineHeight(const Font& font) const override;
  static bool isWide(char16_t unit);
};

}  // namespace platform::ui
