// A label that lays out and draws attributed text itself, with links and
// inline pictures. Links come from the platform's data detector for the
// kinds in a type mask, and from custom links a caller adds by range; they
// are coloured and underlined, the one under the finger is highlighted, and
// a tap asks the delegate whether to follow it. Inline pictures stand on
// placeholder characters (inline boxes); each layout records where every
// picture's placeholder landed, so that its owner can put a picture view
// there. The label never draws the pictures itself.
//
// Coordinates: the label's own, y downwards. A placement record also keeps
// the rectangle measured upwards from the label's bottom edge, the way text
// engines with a flipped y give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Conv/render/markup_parser.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/data_detector.h"
#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"

namespace conv {

// A link of the label: its range, its address (custom links keep what they
// were given) and its kind.
using LinkResult = platform::ui::TextCheckingResult;

// Where an inline picture went.
struct ImagePlacement {
  std::string fileName;
  platform::ui::Rect drawingRect;  // y up from the label's bottom edge
  platform::ui::Rect viewRect;     // the label's coordinates
  bool operator==(const ImagePlacement&) const = default;
};

class VarnAttributedLabel;

// Every operation is optional.
class VarnAttributedLabelDelegate {
 public:
  virtual ~VarnAttributedLabelDelegate() = default;
  // True follows the link.
  virtual bool attributedLabelShouldFollowLink(VarnAttributedLabel&, const LinkResult&) {
    return true;
  }
  // The colour of a link (nothing leaves the link's colour as it is); the
  // underline style may be changed (0 or less: none). Unless overridden,
  // the label's link colour.
  virtual std::optional<platform::ui::Color> colorForLinkUnderlineStyle(
      const LinkResult&, int& /*underlineStyle*/, const platform::ui::Color& linkColor) {
    return linkColor;
  }
};

// --- attributed-string operations the label uses ---
platform::ui::AttributedString attributedStringWithString(const std::string& text);
// The size the text takes within the bound (a height of 0 or beyond any
// text: unlimited), each dimension floor(value + 1); the units that fit.
platform::ui::Size sizeConstrainedToSize(const platform::ui::AttributedString& text,
                                         platform::ui::Size size,
                                         platform::ui::TextRange* fitRange = nullptr);
// The font over the range (the whole text for setFont), never bold.
void setFontSizeRange(platform::ui::AttributedString& text, double size, platform::ui::TextRange range);
void setFont(platform::ui::AttributedString& text, const platform::ui::Font& font);
void setTextColor(platform::ui::AttributedString& text, const platform::ui::Color& color);
// Alignment and break mode, with the line spacing of 4 points the label
// always adds.
void setTextAlignmentLineBreakMode(platform::ui::AttributedString& text,
                                   platform::ui::TextAlignment alignment,
                                   platform::ui::LineBreakMode mode);
inline constexpr double kLabelLineSpacingPoints = 4.0;

class VarnAttributedLabel : public platform::ui::Label {
 public:
  // How far around a line (and the drawing area) a finger still hits it,
  // and how far a touch may move and still count as a tap.
  static constexpr double kLinkHitSlopPoints = 5;
  static constexpr double kTapSlopPoints = 10;
  // The highlight stays this long after the finger lifts.
  static constexpr int kHighlightHoldMilliseconds = 300;
  // Extra room below the text when the bottom is extended.
  static constexpr double kExtendBottomPoints = 10;

  VarnAttributedLabel();
  explicit VarnAttributedLabel(platform::ui::Rect frame);
  ~VarnAttributedLabel() override;

  // --- text ---
  // CR LF becomes LF and blanks at both ends go; the attributed text is
  // built again from it.
  void setText(const std::string& text);
  // The attributed text (built from the plain text when none is set).
  platform::ui::AttributedString attributedText();
  bool hasAttributedText() const { return attributed_.has_value(); }
  // Removes every custom link: add them after the text.
  void setAttributedText(const platform::ui::AttributedString& text);
  void setAttStringWithImages(const platform::ui::AttributedString& text,
                              std::vector<MarkupImage> images);
  void resetAttributedText();
  void setFont(const platform::ui::Font& font);
  void setTextColor(const platform::ui::Color& color);
  void setTextAlignment(platform::ui::TextAlignment alignment);
  void setLineBreakMode(platform::ui::LineBreakMode mode);
  // Logged and passed on; the drawing ignores both.
  void setNumberOfLines(int lines);
  void setAdjustsFontSizeToFitWidth(bool adjusts);

  // --- links ---
  const platform::ui::Color& linkColor() const { return link_color_; }
  void setLinkColor(const platform::ui::Color& color);
  const platform::ui::Color& highlightedLinkColor() const { return highlighted_link_color_; }
  void setHighlightedLinkColor(const platform::ui::Color& color);
  bool underlineLinks() const { return underline_links_; }
  void setUnderlineLinks(bool underline);
  uint64_t automaticallyAddLinksForType() const { return link_types_; }
  void setAutomaticallyAddLinksForType(uint64_t types);
  bool onlyCatchTouchesOnLinks = true;
  void addCustomLinkInRange(const std::string& url, platform::ui::TextRange range,
                            LinkResult::Kind kind = LinkResult::Kind::WebAddress);
  void removeAllCustomLinks();
  const std::vector<LinkResult>& customLinks() const { return custom_links_; }
  // The text with its links coloured and underlined; nothing without text.
  std::optional<platform::ui::AttributedString> attributedTextWithLinks();
  std::optional<LinkResult> linkAtCharacterIndex(size_t index);
  std::optional<LinkResult> linkAtPoint(platform::ui::Point p);
  const std::optional<LinkResult>& activeLink() const { return active_link_; }

  // --- layout ---
  bool centerVertically() const { return center_vertically_; }
  void setCenterVertically(bool center);
  bool extendBottomToFit() const { return extend_bottom_; }
  void setExtendBottomToFit(bool extend);
  VarnAttributedLabelDelegate* delegate = nullptr;  // not owned

  // The pictures to place, in text order, and where the layouts put them
  // (each new layout appends; only the owner empties the list).
  const std::vector<MarkupImage>& images() const { return images_; }
  std::vector<ImagePlacement> imageInfoArr;

  // The area the text was laid out in, and the layout (made when needed,
  // dropped on every redraw request).
  platform::ui::Rect drawingRect() const { return drawing_rect_; }
  const platform::ui::TextLayout& textFrame();

  platform::ui::Size sizeThatFits(platform::ui::Size size) const override;
  // A new size lays the text out again.
  void setFrame(platform::ui::Rect frame) override;
  void setNeedsDisplay() override;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

  // The lines as laid out, each inline picture as "[img: name]".
  std::string consoleDescription() const override;
  // The same cut into pieces, each link a piece of its own with where its
  // text starts (label coordinates), so that the console can tap it.
  struct ConsoleSegment {
    std::string text;
    std::optional<platform::ui::Rect> link;
  };
  std::vector<ConsoleSegment> consoleSegments() const;

  platform::ui::View* hitTest(platform::ui::Point p) override;
  void touchesBegan(const platform::ui::Touch& t) override;
  void touchesEnded(const platform::ui::Touch& t) override;
  void touchesCancelled(const platform::ui::Touch& t) override;
  // Drops the active link and redraws.
  void updateUIState();

 private:
  void setUp();
  void attachImagesWithFrame(const platform::ui::TextLayout& frame);
  void drawActiveLinkHighlightForRect(platform::ui::GraphicsContext& context);
  void followLink(const LinkResult& link);
  void warnAboutLineBreakMode() const;

  std::optional<platform::ui::AttributedString> attributed_;
  std::vector<LinkResult> custom_links_;
  std::optional<LinkResult> active_link_;
  platform::ui::Point touch_start_;
  std::optional<platform::ui::TextLayout> text_frame_;
  platform::ui::Rect drawing_rect_;
  platform::ui::Color link_color_ = platform::ui::Color::rgb255(0, 0, 255);
  platform::ui::Color highlighted_link_color_ = platform::ui::Color{0.4, 0.4, 0.4, 0.3};
  bool underline_links_ = true;
  uint64_t link_types_ = 0;
  bool center_vertically_ = false;
  bool extend_bottom_ = false;
  std::vector<MarkupImage> images_;
};

}  // namespace conv
