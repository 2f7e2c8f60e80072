/*
 * Builds a link label from the text and width set before viewDidLoad, makes the root view as large
 * as that label, and hands each tapped link to the tap handler, which opens, dials or refuses it.
 */
#include "Conv/render/link_text_view_controller.h"

namespace conv {

using platform::ui::Color;
using platform::ui::Rect;

LinkTextViewController::~LinkTextViewController() {
  // The label itself is destroyed only after this body, with the members, so its pointer back here
  // is cleared first.
  if (label_ex_) label_ex_->delegate = nullptr;
}

void LinkTextViewController::viewDidLoad() {
  auto root = view();
  root->backgroundColor = Color::clear();
  label_ex_ = std::make_unique<VarnAttributedLabelEx>();
  label_ex_->delegate = this;
  label_ex_->text = textstr;
  label_ex_->maxWidth = textWidth;
  label_ex_->setTextColor(Color::black());
  label_ex_->setLinkColor(Color::rgb255(0, 0, 255));
  label_ex_->setFont(platform::ui::Font::systemFont(16));
  label_ex_->updateUI();
  root->addSubview(label_ex_->view());
  label_ex_->setFrameOrigin(platform::ui::Point{0, 0});
  // Comes last, because the root copies the frame the label has once it is laid out and placed.
  root->setFrame(label_ex_->view()->frame());
}

void LinkTextViewController::viewDidUnload() {
  if (!label_ex_) return;
  label_ex_->delegate = nullptr;
  label_ex_->view()->removeFromSuperview();
  label_ex_.reset();
}

void LinkTextViewController::attributedLabelExDidClickLinkWithURL(VarnAttributedLabelEx&,
                                                                  const LinkResult& link) {
  // A link without a dot is a number to dial.
  taps_.didClickLink(link.kind, link.url);
}

}  // namespace conv
