// A label: text drawn in one font, colour and alignment over a number of
// lines. Headless, "drawing" lays the text out and remembers where it went.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/font.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/view.h"

namespace platform::ui {

class Label : public View {
 public:
  Label();
  explicit Label(Rect frame);

  std::string text;
  Font font = Font::systemFont(17);
  Color textColor = Color::black();
  Color highlightedTextColor = Color::white();
  bool highlighted = false;
  TextAlignment textAlignment = TextAlignment::Left;
  // 0: as many lines as the text needs.
  int numberOfLines = 1;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  Color shadowColor = Color::clear();
  Size shadowOffset{0, -1};
  bool adjustsFontSizeToFitWidth = false;
  double minimumScaleFactor = 0;
  double preferredMaxLayoutWidth = 0;

  // Attributed text, shown instead of `text` when set; unset fonts and
  // colours in it fall back to the label's, and the label's alignment and
  // break mode apply.
  std::optional<AttributedString> attributedText;

  // The font after shrinking to fit the width (single-line labels that
  // adjust their font size).
  Font effectiveFont() const;

  // The rectangle the text needs inside the bounds with the line limit: at
  // the bounds' origin, as wide and high as the laid-out text.
  virtual Rect textRectForBoundsLimitedToNumberOfLines(Rect bounds, int lines) const;
  // Places the text in the rectangle: at its top when the content mode is
  // Top, else centred vertically in it.
  virtual void drawTextInRect(Rect rect);
  // Draws into the bounds (what the window does when the label shows).
  void display() { drawTextInRect(bounds()); }
  // Where drawing the label now puts the text, in the label's coordinates;
  // always from the label's present text and bounds, drawn or not.
  Rect drawnTextFrame() const;
  // The text as the label lays it out in its width and line limit (the
  // attributed text, or the plain text in the label's font and colour).
  TextLayout textLayout() const;
  // The character under a point of the label's coordinates, where drawing
  // puts the text; nothing where no character is.
  std::optional<size_t> characterIndexAtPoint(Point p) const;
  // The text shown, in the label's font and colour where nothing else is set.
  AttributedString shownText() const;
  void drawRect(GraphicsContext& context, Rect rect) override;

  // The lines the label shows within its width and line limit.
  std::vector<TextLine> visibleLines() const;
  // The shown text (lines joined by line breaks).
  std::string visibleText() const;

  Size sizeThatFits(Size size) const override;

 private:
  Rect drawn_;
  GraphicsContext* context_ = nullptr;  // while drawRect runs
};

}  // namespace platform::ui
