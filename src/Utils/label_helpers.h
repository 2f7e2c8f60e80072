// Helpers that size labels and text views to their text, draw a
// strike-through line over a label, and place a small view (an icon) right
// after a label's text. A label with extra spacing between characters and
// lines for the newspaper's detail text.
#pragma once

#include <memory>

#include "platform/ui/attributed_string.h"
#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/text_view.h"

namespace label_helpers {

constexpr int kStrikethroughTag = 56192;
constexpr double kTextViewPaddingPoints = 16;
constexpr double kSuffixDefaultMaxWidthPoints = 320;

// One-line labels only: the width becomes the text's one-line width.
void widthToFit(platform::ui::Label& label);
void widthFitsMaxWidth(platform::ui::Label& label, double maxWidth);
void widthFitsMinWidth(platform::ui::Label& label, double minWidth);
// The text's height within the label's width, rounded up to a point.
void heightToFit(platform::ui::Label& label);
void heightFitsMaxHeight(platform::ui::Label& label, double maxHeight);
void heightFitsMinHeight(platform::ui::Label& label, double minHeight);
// Shrinks the label to the text measured within its size when it is higher.
void autoFitsInWidth(platform::ui::Label& label);

// The text's height within the width less 16, plus 16; not rounded.
void heightToFit(platform::ui::TextView& view);
void heightFitsMinHeight(platform::ui::TextView& view, double minHeight);
void heightFitsMaxHeight(platform::ui::TextView& view, double maxHeight);

void setStrikethroughWithColorLengthOffset(platform::ui::Label& label, platform::ui::Color color, int length,
                                           platform::ui::Point offset);
void setStrikethroughEnable(platform::ui::Label& label, bool enable);
bool isStrikethroughEnable(platform::ui::Label& label);

// Sizes the label to its text (no wider than maxWidth; 0 means 320) and puts
// the suffix view after it, centred on the label's height.
void sizeToIcon(platform::ui::Label& label, const std::shared_ptr<platform::ui::View>& suffixView, double maxWidth,
                double suffixSpace);

// The same with the values kept beside the label (they live as long as the
// label): each setter stores its value and lays the label out again; a value
// never set reads as nothing or 0. A maxWidth of 0 becomes 320 at the next
// layout.
void setSuffixView(platform::ui::Label& label, std::shared_ptr<platform::ui::View> suffixView);
std::shared_ptr<platform::ui::View> suffixView(const platform::ui::Label& label);
void setMaxWidth(platform::ui::Label& label, double maxWidth);
double maxWidth(const platform::ui::Label& label);
void setSuffixSpace(platform::ui::Label& label, double suffixSpace);
double suffixSpace(const platform::ui::Label& label);
// Lays the label out with its kept values.
void sizeToIcon(platform::ui::Label& label);

}  // namespace label_helpers

// Text with extra space between characters and between lines. The whole
// text is drawn in one style from the top of the label's bounds; its line
// limit and break mode play no part.
class LineSpaceLabel : public platform::ui::Label {
 public:
  static constexpr double kParagraphSpacingPoints = 5;
  explicit LineSpaceLabel(platform::ui::Rect frame = {}) : Label(frame) {}
  // The label's text in its font and colour, kerned by kerning() (none for
  // a charSpace of 0), with the label's alignment (centre and right kept,
  // every other alignment left), lineSpace between lines and 5 points
  // between paragraphs.
  platform::ui::AttributedString spacedText() const;
  // spacedText() laid out in the bounds' width and height.
  platform::ui::TextLayout spacedLayout() const;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  float charSpace() const { return char_space_; }
  void setCharSpace(float s);
  float lineSpace() const { return line_space_; }
  void setLineSpace(float s);
  // The kerning applied: the whole part of charSpace as a signed byte.
  int8_t kerning() const { return static_cast<int8_t>(static_cast<int>(char_space_)); }

 private:
  float char_space_ = 2;
  float line_space_ = 5;
};
