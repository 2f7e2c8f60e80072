// The body of a text message whose links and phone numbers can be tapped:
// the message label of VarnAttributedLabelEx at the view's origin, the view
// as large as the label. A tapped web address opens in the in-app web view
// (http and https only, "http://" put in front of an address without a
// scheme); a tapped phone number is dialled. What a link is comes from the
// detector's type, not from the shape of its text.
#pragma once

#include <memory>
#include <string>

#include "Conv/render/link_taps.h"
#include "Conv/render/varn_attributed_label_ex.h"
#include "platform/ui/view.h"

namespace conv {

class TextLinkView : public platform::ui::View, public VarnAttributedLabelExDelegate {
 public:
  TextLinkView();
  explicit TextLinkView(platform::ui::Rect frame);
  ~TextLinkView() override;

  std::string textstr;
  double textWidth = 0;
  void setTextstr(std::string text) { textstr = std::move(text); }
  void setTextWidth(double width) { textWidth = width; }

  // A new label for the current text and width; the view takes its frame
  // (at the origin of the container). Returns its size.
  platform::ui::Size getViewSize();
  // The size getViewSize gives for a text and width, measured without
  // making a label or its pictures (for sizing rows).
  static platform::ui::Size sizeOfText(const std::string& text, double width);
  // The same size, always through the markup the label is filled from
  // (sizeOfText takes a shorter road for a text without faces).
  static platform::ui::Size sizeOfTextThroughMarkup(const std::string& text, double width);
  // Shows the label at the origin (sized first when the text or width
  // changed since the last sizing).
  void updateShowContent();

  VarnAttributedLabelEx* labelEx() const { return label_ex_.get(); }
  const platform::ui::WebView* callPhoneWebVw() const { return taps_.callPhoneWebVw(); }

  void attributedLabelExDidClickLinkWithURL(VarnAttributedLabelEx& label,
                                            const LinkResult& link) override;
  bool showUrl(const std::string& text) { return taps_.showUrl(text); }
  bool showTelephone(const std::string& number) { return taps_.showTelephone(number); }
  // What the last tap did.
  LinkTapHandler::Outcome lastTapOutcome() const { return last_outcome_; }

 private:
  std::unique_ptr<VarnAttributedLabelEx> label_ex_;
  std::string sized_text_;
  double sized_width_ = -1;
  LinkTapHandler taps_;
  LinkTapHandler::Outcome last_outcome_ = LinkTapHandler::Outcome::Refused;
};

}  // namespace conv
