#include "Conv/render/text_with_link_view.h"

namespace conv {

platform::ui::Size TextWithLinkView::getViewSize() {
  if (!controller_) controller_ = std::make_shared<LinkTextViewController>();
  controller_->setTextstr(message);
  controller_->setTextWidth(maxwidth);
  // The controller lays its text out when its view is first asked for.
  return controller_->view()->frame().size;
}

void TextWithLinkView::updateShowContent() {
  if (!controller_) getViewSize();
  auto content = controller_->view();
  setFrame(content->frame());
  if (content->superview() != this) addSubview(content);
}

}  // namespace conv
