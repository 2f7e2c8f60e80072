// An alternative body of a text bubble, not used by the chat screens (they
// show link text with TextLinkView): a controller whose view is a styled
// NMCustomLabel with each face as a 24-point picture and the links and phone
// numbers pressable. A pressed web address opens in the in-app web view
// (http and https only); a pressed phone number is dialled.
//
// The message text is handed to the label as pieces, never as markup, so a
// peer's "<span ...>" shows as typed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Conv/render/link_taps.h"
#include "Conv/render/nm_custom_label.h"
#include "platform/ui/view_controller.h"

namespace conv {

class picTextViewController : public platform::ui::ViewController, public NMCustomLabelDelegate {
 public:
  static constexpr double kFacePoints = 24;
  static constexpr double kFaceVerticalOffset = -6;
  static constexpr double kLineHeightPoints = 26;
  static constexpr double kMeasureWidthPoints = 230;
  static constexpr double kMeasureHeightPoints = 2000;
  // What stands in for a face in the text and its measure: two em dashes.
  static constexpr const char* kFacePlaceholder = "——";

  picTextViewController() = default;
  ~picTextViewController() override;

  void viewDidLoad() override;
  // Fills the label with the run list of a message (text and face runs).
  void showPicOrText(const std::vector<std::string>& pieces);
  std::shared_ptr<NMCustomLabel> label() const { return label_; }
  const platform::ui::WebView* callPhoneWebVw() const { return taps_.callPhoneWebVw(); }

  // NMCustomLabelDelegate
  platform::ui::View* view() override { return ViewController::view().get(); }
  void customLabelDidSelectTextType(NMCustomLabel& label, const std::string& text, int type) override;

 private:
  std::shared_ptr<NMCustomLabel> label_;
  LinkTapHandler taps_;
};

}  // namespace conv
