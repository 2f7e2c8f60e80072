#include "Conv/render/text_link_view.h"

#include <limits>

#include "Conv/render/talk_session_util.h"

namespace conv {

using platform::ui::Color;
using platform::ui::Font;
using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

TextLinkView::TextLinkView() { opaque = false; }
TextLinkView::TextLinkView(Rect frame) : View(frame) { opaque = false; }

TextLinkView::~TextLinkView() {
  if (label_ex_) label_ex_->delegate = nullptr;
}

Size TextLinkView::getViewSize() {
  if (label_ex_) {
    label_ex_->delegate = nullptr;
    label_ex_->view()->removeFromSuperview();
  }
  label_ex_ = std::make_unique<VarnAttributedLabelEx>();
  label_ex_->delegate = this;
  label_ex_->setTextColor(Color::black());
  label_ex_->setLinkColor(Color::rgb255(0, 0, 255));
  label_ex_->setFont(Font::systemFont(renderServices().chatFontSize()));
  label_ex_->text = textstr;
  label_ex_->maxWidth = textWidth;
  label_ex_->updateUI();
  label_ex_->setFrameOrigin(Point{0, 0});
  sized_text_ = textstr;
  sized_width_ = textWidth;
  const Rect labelFrame = label_ex_->view()->frame();
  setFrame(labelFrame);
  return labelFrame.size;
}

namespace {

Size sizeOfLabelText(platform::ui::AttributedString s, double width) {
  // The label's paragraph: left aligned, word wrap, its line spacing.
  setTextAlignmentLineBreakMode(s, platform::ui::TextAlignment::Left, platform::ui::LineBreakMode::WordWrap);
  return sizeConstrainedToSize(s, Size{width, std::numeric_limits<float>::max()});
}

}  // namespace

Size TextLinkView::sizeOfText(const std::string& text, double width) {
  // Without a face the markup gives back the text itself in the label's
  // font (links only colour it), so the row is sized from the plain text:
  // a chat of link rows would otherwise escape, parse and detect each
  // text once more just to learn its height.
  if (text.find("[/") != std::string::npos) return sizeOfTextThroughMarkup(text, width);
  platform::ui::AttributedString s(text);
  conv::setFont(s, Font::systemFont(renderServices().chatFontSize()));
  return sizeOfLabelText(std::move(s), width);
}

Size TextLinkView::sizeOfTextThroughMarkup(const std::string& text, double width) {
  const Font font = Font::systemFont(renderServices().chatFontSize());
  return sizeOfLabelText(VarnAttributedLabelEx::help2GetAttributedStringWithTextFontForLabel(text, font, nullptr),
                         width);
}

void TextLinkView::updateShowContent() {
  // A cell sets the text and width and shows the view without sizing it.
  if (!label_ex_ || sized_text_ != textstr || sized_width_ != textWidth) getViewSize();
  auto label = label_ex_->view();
  if (label->superview() != this) addSubview(label);
  // A cell hides its whole tree before it is filled again; the label and
  // its faces, kept from the last fill of the same text, show again.
  label->hidden = false;
  for (const auto& face : label->subviews()) face->hidden = false;
  label_ex_->setFrameOrigin(Point{0, 0});
  // The view lies at its container's origin, as large as the label.
  setFrame(label->frame());
}

void TextLinkView::attributedLabelExDidClickLinkWithURL(VarnAttributedLabelEx&, const LinkResult& link) {
  last_outcome_ = taps_.didClickLink(link.kind, link.url);
}

}  // namespace conv
