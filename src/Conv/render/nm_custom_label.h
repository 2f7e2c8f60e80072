// An alternative styled label, not used by the chat screens (they show
// message text with the message label of VarnAttributedLabelEx): text whose
// <span class='name'> parts take a named style (a font and colour, or an
// inline picture), with @names and the links and phone numbers the detector
// finds coloured and, with a link colour set, pressable. A press on one turns
// it to the active colour and, when the finger lifts inside the label, hands
// its text and kind to the delegate. Every touch shows the pressed picture of
// the bubble around the label for a moment.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/attributed_string.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/text_layout.h"

namespace conv {

struct NMCustomLabelStyle {
  std::string fontName = "Helvetica";
  double fontSize = 16;
  std::optional<platform::ui::Color> textColor;  // none: clear
  platform::ui::ImagePtr image;
  double imageVerticalOffset = 0;  // upwards, points

  static NMCustomLabelStyle styleWithFontColor(const platform::ui::Font& font,
                                               std::optional<platform::ui::Color> color);
  static NMCustomLabelStyle styleWithImageVerticalOffset(platform::ui::ImagePtr image, double offset);
  static NMCustomLabelStyle styleWithImage(platform::ui::ImagePtr image) {
    return styleWithImageVerticalOffset(std::move(image), 0);
  }
  platform::ui::Font fontRef() const;
  platform::ui::Color colorRef() const { return textColor.value_or(platform::ui::Color::clear()); }
};

class NMCustomLabel;

// Every notice is optional. view() names the view whose superview is the
// message bubble (a button titled "self" for own messages, holding the
// bubble's picture view with tag 1).
class NMCustomLabelDelegate {
 public:
  virtual ~NMCustomLabelDelegate() = default;
  virtual platform::ui::View* view() { return nullptr; }
  virtual void customLabelDidBeginTouchRecog(NMCustomLabel&) {}
  virtual void customLabelDidBeginTouchOutsideOfHighlightedTextRecog(NMCustomLabel&) {}
  virtual void customLabelDidChange(NMCustomLabel&) {}
  virtual void customLabelDidEndTouchRecog(NMCustomLabel&) {}
  virtual void customLabelDidEndTouchOutsideOfHighlightedTextRecog(NMCustomLabel&) {}
  virtual void customLabelDidSelectTextType(NMCustomLabel&, const std::string& /*text*/, int /*type*/) {}
};

class NMCustomLabel : public platform::ui::Label {
 public:
  static constexpr const char* kDefaultStyleKey = "nm-default-style";
  static constexpr const char* kBoldStyleKey = "nm-bold-style";
  static constexpr const char* kImageInfoAttributeName = "kNMImageInfoAttributeName";
  static constexpr int kTypeNone = 0, kTypeAtName = 1, kTypeLink = 2;
  static constexpr int kLinkAtNames = 1, kLinkAddresses = 2;
  // The pressed bubble shows this long.
  static constexpr int kBubbleFeedbackMilliseconds = 300;

  NMCustomLabel();
  explicit NMCustomLabel(platform::ui::Rect frame);
  ~NMCustomLabel() override;

  // A text with span tags. Use it only for markup made by the program: any
  // "<...>" in it is a tag and never shows.
  void setText(const std::string& text);
  // Text from outside, as pieces that show exactly as they stand, each in
  // the style of its key (none: the default style); no tag is read from it.
  struct Piece {
    std::string text;
    std::string styleKey;
  };
  void setPieces(const std::vector<Piece>& pieces);
  const std::string& getText() const { return text; }
  // The text without its tags: what is drawn.
  const std::string& cleanText() const { return clean_text_; }

  void setStyleForKey(const NMCustomLabelStyle& style, const std::string& name);
  void setDefaultStyle(const NMCustomLabelStyle& style) { setStyleForKey(style, kDefaultStyleKey); }
  NMCustomLabelStyle defaultStyle() const;
  const NMCustomLabelStyle* styleForKey(const std::string& name) const;

  void setLinkColor(std::optional<platform::ui::Color> color);
  void setActiveLinkColor(std::optional<platform::ui::Color> color) { active_link_color_ = color; }
  void setLabelBackgroundColor(std::optional<platform::ui::Color> color);
  double lineHeight = 0;  // minimum and maximum line height; 0: none
  double kern = 0;        // after every character of the whole text, in points
  bool shouldBoldAtNames = false;
  int shouldLinkTypes() const { return link_types_; }
  void setShouldLinkTypes(int types);
  NMCustomLabelDelegate* delegate = nullptr;  // not owned

  // The laid-out text, built on demand.
  const platform::ui::AttributedString& attrString();

  platform::ui::Size sizeThatFits(platform::ui::Size size) const override;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

  // The character index at a point of the label, or -1.
  long stringIndexAtLocation(platform::ui::Point p);
  bool hasHighlightedText() const { return highlighted_index_ >= 0; }
  const std::optional<std::string>& highlightedText() const { return highlighted_text_; }
  int highlightedTextType() const { return highlighted_type_; }
  void resetHighlightedText();
  void performActionOnHighlightedText();

  void touchesBegan(const platform::ui::Touch& t) override;
  void touchesMoved(const platform::ui::Touch& t) override;
  void touchesEnded(const platform::ui::Touch& t) override;
  void touchesCancelled(const platform::ui::Touch& t) override;

 private:
  void createAttributedString();
  void showBubbleFeedback();
  void setBubbleImage(bool pressed);
  void endPress();

  std::map<std::string, NMCustomLabelStyle> styles_;
  std::string clean_text_;
  // Spans given as pieces (in place of the span tags of the text).
  std::optional<std::vector<std::pair<platform::ui::TextRange, std::string>>> piece_spans_;
  std::optional<platform::ui::AttributedString> attr_;
  // The picture of each image span, by the unit where the span starts.
  std::vector<std::pair<platform::ui::TextRange, const NMCustomLabelStyle*>> image_spans_;
  std::optional<platform::ui::Color> link_color_;
  std::optional<platform::ui::Color> active_link_color_;
  std::optional<platform::ui::Color> background_;
  int link_types_ = 0;
  long highlighted_index_ = -1;
  std::optional<std::string> highlighted_text_;
  int highlighted_type_ = kTypeNone;
  bool out_of_bounds_ = false;
  bool pressing_ = false;
};

}  // namespace conv
