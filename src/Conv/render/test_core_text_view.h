// An alternative body of a text message, not used by the chat screens (they
// use TextLinkView and TextMessageView): the text with its faces removed, a
// 24-point face picture put back at each face's place, and the web addresses
// and phone numbers the detector finds coloured blue (gray while pressed)
// and tappable. Text wraps by characters in 16-point type.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Conv/render/link_taps.h"
#include "platform/ui/attributed_string.h"
#include "platform/ui/text_layout.h"
#include "platform/ui/view.h"

namespace conv {

class TestCoreTextView : public platform::ui::View {
 public:
  static constexpr double kFacePoints = 24;
  static constexpr double kFontPoints = 16;
  // The height of the layout box the height is measured in.
  static constexpr double kMeasureBoxPoints = 1000;

  // One face picture: its resource name, the unit index in the final text
  // (counting the pictures before it) and the name of the attribute that
  // carries the picture's name on its placeholder.
  struct Image {
    std::string imageName;
    size_t imageLocation = 0;
    std::string imageId;
  };
  // A tappable run of the last build.
  struct Active {
    size_t location = 0;
    size_t length = 0;
    std::string type;  // "url" or "tel"
    platform::ui::TextCheckingResult::Kind kind = platform::ui::TextCheckingResult::Kind::WebAddress;
  };

  TestCoreTextView();
  explicit TestCoreTextView(platform::ui::Rect frame);

  std::string originalStr;
  std::vector<Image> imageArray;
  void setOriginalStr(std::string text) { originalStr = std::move(text); }
  void setImageArray(std::vector<Image> images) { imageArray = std::move(images); }

  void buildAttribute();
  const platform::ui::AttributedString& content() const { return content_; }
  const std::u16string& newOriginalStr() const { return new_original_; }
  const std::vector<Active>& activieArray() const { return active_; }
  long activieIndex() const { return active_index_; }

  static int getAttributedStringHeightWithStringWidthValue(const platform::ui::AttributedString& text,
                                                           int width);

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  void touchesBegan(const platform::ui::Touch& t) override;
  void touchesEnded(const platform::ui::Touch& t) override;
  void touchesCancelled(const platform::ui::Touch&) override {}

  bool showTelephone(const std::string& number) { return taps_.showTelephone(number); }
  bool showUrl(const std::string& address) { return taps_.showUrl(address); }
  const platform::ui::WebView* callPhoneWebVw() const { return taps_.callPhoneWebVw(); }

 private:
  platform::ui::AttributedString content_;
  std::u16string new_original_;
  std::vector<Active> active_;
  long active_index_ = -1;
  std::optional<platform::ui::TextLayout> frame_;
  LinkTapHandler taps_;
};

}  // namespace conv
