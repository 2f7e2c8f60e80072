#include "Conv/render/text_link_view.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Conv/render/talk_session_util.h"
#include "Conv/render/varn_attributed_label.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/utf16.h"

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

// Widths at or beyond this are unlimited, as sizeConstrainedToSize takes them.
constexpr double kUnlimitedWidth = 1e7;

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
  // The text is in one font: its lines come from the one line breaker as
  // the label's layout breaks them (left aligned, word wrap), each as high
  // as the font, with the label's spacing between them; the size is
  // rounded as sizeConstrainedToSize rounds it. No attributed text or
  // laid-out runs are made just to learn it.
  const std::u16string units = platform::ui::toUtf16(text);
  if (units.empty()) return Size{};
  const Font font = Font::systemFont(renderServices().chatFontSize());
  const auto measurer = platform::ui::TextMeasurer::current();
  std::vector<double> advances(units.size());
  for (size_t i = 0; i < units.size(); ++i) advances[i] = measurer.advance(units[i], font);
  const double maxWidth = width >= kUnlimitedWidth ? 0 : width;
  const platform::ui::LineBreaks broken =
      platform::ui::breakLines(units, advances, maxWidth, maxWidth > 0, platform::ui::LineBreakMode::WordWrap, 0);
  if (broken.lines.empty()) return Size{};
  const double lineHeight = measurer.ascent(font) + measurer.descent(font);
  double widest = 0;
  double height = 0;
  for (size_t i = 0; i < broken.lines.size(); ++i) {
    const auto& line = broken.lines[i];
    double w = 0;
    for (size_t j = line.start; j < line.start + line.length; ++j) w += advances[j];
    widest = std::max(widest, w);
    height += lineHeight;
    if (i + 1 < broken.lines.size()) height += kLabelLineSpacingPoints;
  }
  const double shownWidth = maxWidth > 0 ? std::min(widest, maxWidth) : widest;
  return Size{std::floor(shownWidth + 1), std::floor(height + 1)};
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
