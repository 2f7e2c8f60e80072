// Until the rich text views are in, plain platform views stand in for them:
// a multi-line label shows the text (faces as their tokens, links in the
// label's colour) and an image view shows the picture with rounded corners.
#include "Conv/render/body_views.h"

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"

namespace conv::body_views {

using platform::ui::Font;
using platform::ui::ImageView;
using platform::ui::Label;
using platform::ui::Rect;
using platform::ui::Size;
using platform::ui::View;

namespace {

std::shared_ptr<Label> textLabel() {
  auto label = std::make_shared<Label>();
  label->numberOfLines = 0;
  label->lineBreakMode = platform::ui::LineBreakMode::WordWrap;
  label->backgroundColor = platform::ui::Color::clear();
  label->font = Font::systemFont(16);
  return label;
}

}  // namespace

std::shared_ptr<View> makeFaceTextView(double maxWidth) {
  auto label = textLabel();
  label->preferredMaxLayoutWidth = maxWidth;
  label->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  return label;
}

std::shared_ptr<View> makeLinkTextView() { return textLabel(); }

std::shared_ptr<View> makePictureView() {
  auto view = std::make_shared<ImageView>();
  view->contentMode = platform::ui::ContentMode::ScaleAspectFit;
  view->clipsToBounds = true;
  return view;
}

void setFaceText(View& view, const std::vector<std::string>& runs, Rect frame, double fontSize) {
  if (auto* label = dynamic_cast<Label*>(&view)) {
    std::string text;
    for (const auto& run : runs) text += run;
    label->text = text;
    label->font = Font::systemFont(fontSize);
  }
  view.setFrame(frame);
}

void setLinkText(View& view, const std::string& body, double width, double fontSize) {
  if (auto* label = dynamic_cast<Label*>(&view)) {
    label->text = body;
    label->font = Font::systemFont(fontSize);
    label->textColor = platform::ui::Color::rgb255(16, 80, 200);
    const Size size = label->sizeThatFits(Size{width, 0});
    view.setFrame(Rect(0, 0, std::min(size.width, width), size.height));
    return;
  }
  view.setFrame(Rect(0, 0, width, 0));
}

void setPicture(View& view, const platform::ui::ImagePtr& image, Rect frame,
                const std::vector<platform::ui::Point>& outline) {
  (void)outline;
  if (auto* picture = dynamic_cast<ImageView*>(&view)) picture->image = image;
  view.backgroundColor = platform::ui::Color::white();
  view.cornerRadius = 3;
  view.setFrame(frame);
}

}  // namespace conv::body_views
