// An alternative body of a text bubble, not used by the chat screens (they
// show link text with TextLinkView): a controller whose view is the message
// label of VarnAttributedLabelEx, as large as the laid-out text. A tapped web
// address opens in the in-app web view (http and https only); a tapped phone
// number is dialled.
#pragma once

#include <memory>
#include <string>

#include "Conv/render/link_taps.h"
#include "Conv/render/varn_attributed_label_ex.h"
#include "platform/ui/view_controller.h"

namespace conv {

class LinkTextViewController : public platform::ui::ViewController,
                               public VarnAttributedLabelExDelegate {
 public:
  LinkTextViewController() = default;
  ~LinkTextViewController() override;

  std::string textstr;
  double textWidth = 0;
  void setTextstr(std::string text) { textstr = std::move(text); }
  void setTextWidth(double width) { textWidth = width; }

  VarnAttributedLabelEx* labelEx() const { return label_ex_.get(); }
  const platform::ui::WebView* callPhoneWebVw() const { return taps_.callPhoneWebVw(); }

  void viewDidLoad() override;
  void viewDidUnload() override;
  void attributedLabelExDidClickLinkWithURL(VarnAttributedLabelEx& label,
                                            const LinkResult& link) override;
  bool showUrl(const std::string& text) { return taps_.showUrl(text); }
  bool showTelephone(const std::string& number) { return taps_.showTelephone(number); }

 private:
  std::unique_ptr<VarnAttributedLabelEx> label_ex_;
  LinkTapHandler taps_;
};

}  // namespace conv
