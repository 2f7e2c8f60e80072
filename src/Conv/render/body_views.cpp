/*
 * Makes and fills the body views of text with faces, linked text and pictures, while callers hold
 * plain View pointers. The make functions choose the class and the set functions find it again
 * with dynamic_cast. A view of an unexpected class therefore raises no error: it gets at most the
 * general settings, such as its frame. Both text calls take a font size and ignore it.
 */
#include "Conv/render/body_views.h"

#include "Conv/render/irregular_view.h"
#include "Conv/render/text_link_view.h"
#include "Conv/render/text_message_view.h"

namespace conv::body_views {

using platform::ui::Rect;
using platform::ui::View;

std::shared_ptr<View> makeFaceTextView(double maxWidth) {
  auto view = std::make_shared<TextMessageView>();
  view->setMaxWidth(maxWidth);
  view->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  return view;
}

std::shared_ptr<View> makeLinkTextView() { return std::make_shared<TextLinkView>(); }

std::shared_ptr<View> makePictureView() {
  auto view = std::make_shared<IrregularView>();
  view->contentMode = platform::ui::ContentMode::ScaleAspectFit;
  return view;
}

void setFaceText(View& view, const std::vector<std::string>& runs, Rect frame, double fontSize) {
  // The view draws in the chat font itself.
  (void)fontSize;
  view.setFrame(frame);
  if (auto* faces = dynamic_cast<TextMessageView*>(&view)) faces->setMessage(runs);
}

void setLinkText(View& view, const std::string& body, double width, double fontSize) {
  (void)fontSize;
  if (auto* links = dynamic_cast<TextLinkView*>(&view)) {
    links->setTextWidth(width);
    links->setTextstr(body);
    links->updateShowContent();
  }
}

void setPicture(View& view, const platform::ui::ImagePtr& image, Rect frame,
                const std::vector<platform::ui::Point>& outline) {
  // Set before setMask, which moves a visible background into the mask and clears the view's own.
  // Setting it on each call restores it when a view is filled again.
  view.backgroundColor = platform::ui::Color::white();
  view.setFrame(frame);
  // The view's own corners are rounded a little; the outline gives the
  // bubble's shape with its tail.
  view.cornerRadius = 3;
  if (auto* picture = dynamic_cast<IrregularView*>(&view)) {
    picture->image = image;
    picture->shadowColor = platform::ui::Color::black();
    picture->shadowOffset = platform::ui::Size{0, 0};
    picture->shadowOpacity = 1;
    // The points go in before setMask, which builds the outline from them once.
    picture->setTrackPoints(outline);
    picture->setMask();
  } else if (auto* plain = dynamic_cast<platform::ui::ImageView*>(&view)) {
    plain->image = image;
  }
}

}  // namespace conv::body_views
