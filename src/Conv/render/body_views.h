// The body views of text with faces (tag 601, TextMessageView), text with
// links (700, TextLinkView) and pictures (400, IrregularView), and the few
// calls the cell configuration makes on them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace conv::body_views {

std::shared_ptr<platform::ui::View> makeFaceTextView(double maxWidth);
std::shared_ptr<platform::ui::View> makeLinkTextView();
std::shared_ptr<platform::ui::View> makePictureView();

// The runs of a text with faces, laid out in the frame.
void setFaceText(platform::ui::View& view, const std::vector<std::string>& runs,
                 platform::ui::Rect frame, double fontSize);
// The link text laid out at the width; the view takes its own size, which
// the cell uses as the body size.
void setLinkText(platform::ui::View& view, const std::string& body, double width, double fontSize);
// The picture in the frame, cut to the bubble outline (points in the view's
// own coordinates, the tail on the sender's side).
void setPicture(platform::ui::View& view, const platform::ui::ImagePtr& image, platform::ui::Rect frame,
                const std::vector<platform::ui::Point>& outline);

}  // namespace conv::body_views
