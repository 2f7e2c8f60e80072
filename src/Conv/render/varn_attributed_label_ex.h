// Turns a chat message text into what the attributed label shows: the face
// tokens become inline pictures (image tags of the markup, parsed), links
// and phone numbers become the label's custom links, the label is sized to
// the text within a maximum width and placed at an origin, and each face
// picture lies as a picture view over its placeholder. A tapped link goes to
// the delegate with its address; the label itself never opens one.
//
// The message text is escaped before it enters the markup ("&", "<", ">"),
// so a peer's text can never hold a tag, and what the user typed shows as
// typed ("&lt" stays "&lt").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Conv/render/varn_attributed_label.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/font.h"
#include "platform/ui/geometry.h"

namespace conv {

class VarnAttributedLabelEx;

class VarnAttributedLabelExDelegate {
 public:
  virtual ~VarnAttributedLabelExDelegate() = default;
  // `link.url` is the link's text as it stands in the message (a phone
  // number as typed, an address without a scheme as written).
  virtual void attributedLabelExDidClickLinkWithURL(VarnAttributedLabelEx&, const LinkResult&) {}
};

class VarnAttributedLabelEx : public VarnAttributedLabelDelegate {
 public:
  VarnAttributedLabelEx();
  ~VarnAttributedLabelEx() override;
  VarnAttributedLabelEx(const VarnAttributedLabelEx&) = delete;
  VarnAttributedLabelEx& operator=(const VarnAttributedLabelEx&) = delete;

  std::shared_ptr<VarnAttributedLabel> label;
  std::string text;
  double maxWidth = 0;
  VarnAttributedLabelExDelegate* delegate = nullptr;  // not owned

  platform::ui::Point frameOrigin() const { return frame_origin_; }
  // Moves the label there, keeping its size.
  void setFrameOrigin(platform::ui::Point origin);
  void setTextColor(const platform::ui::Color& color);
  void setLinkColor(const platform::ui::Color& color);
  void setFont(const platform::ui::Font& font);
  platform::ui::Font font() const;
  // The view callers add to their own: the label.
  std::shared_ptr<platform::ui::View> view() const { return label; }

  // Builds the text, links, size and pictures afresh.
  void updateUI();
  void decodeText(const std::string& text);

  // The label's text for a message (handed to the label with its pictures
  // when one is given).
  static platform::ui::AttributedString help2GetAttributedStringWithTextFontForLabel(
      const std::string& text, const platform::ui::Font& font, VarnAttributedLabel* label);
  static std::string help2TransformEmojiToHtmlFormatWithStringEmojiHeight(const std::string& text,
                                                                          double emojiHeight);
  // The picture file of a face token, or nothing.
  static std::optional<std::string> imageResourceNameOfEmoji(const std::string& token);
  static std::vector<std::string> componentsMatchedEmojiWithString(const std::string& text);
  // The texts of the links and phone numbers, in order.
  static std::vector<std::string> componentsMatchedLinkWithString(const std::string& text);
  // The size of the text laid out in the width, with no label.
  static platform::ui::Size heightWithTextFontMaxWidth(const std::string& text,
                                                       const platform::ui::Font& font,
                                                       double maxWidth);
  // The face size in a font: the height of "gH" on one line.
  static double faceSizeForFont(const platform::ui::Font& font);

  // Tells the delegate and answers false: the owner decides what a tap does.
  bool attributedLabelShouldFollowLink(VarnAttributedLabel& label, const LinkResult& link) override;

 private:
  platform::ui::Point frame_origin_;
};

}  // namespace conv
