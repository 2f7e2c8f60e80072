// A view around the linked-text bubble controller, not used by the chat
// screens (they show link text with TextLinkView): it makes the controller
// on first use and takes the size of its view.
#pragma once

#include <memory>
#include <string>

#include "Conv/render/link_text_view_controller.h"
#include "platform/ui/view.h"

namespace conv {

class TextWithLinkView : public platform::ui::View {
 public:
  TextWithLinkView() = default;
  explicit TextWithLinkView(platform::ui::Rect frame) : View(frame) {}

  std::string message;
  double maxwidth = 0;
  void setMessage(std::string text) { message = std::move(text); }
  void setMaxwidth(double width) { maxwidth = width; }

  platform::ui::Size getViewSize();
  void updateShowContent();
  LinkTextViewController* controller() const { return controller_.get(); }

 private:
  std::shared_ptr<LinkTextViewController> controller_;
};

}  // namespace conv
