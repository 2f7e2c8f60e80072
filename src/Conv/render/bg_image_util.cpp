/*
 * Loads pictures by name and makes them stretchable, so that a bubble or box can grow with its
 * text while the edges inside the cap insets keep their shape.
 */
#include "Conv/render/bg_image_util.h"

namespace conv {

using platform::ui::EdgeInsets;
using platform::ui::Image;
using platform::ui::ImagePtr;

ImagePtr BgImageUtil::stretchable(const std::string& name, EdgeInsets insets) {
  const ImagePtr image = Image::pictureNamed(name);
  // A missing picture is passed on as null, so callers must accept an empty image.
  return image ? image->resizableImageWithCapInsets(insets) : nullptr;
}

ImagePtr BgImageUtil::getDateBgImage() { return stretchable("date_bg", kDateCapInsets); }
ImagePtr BgImageUtil::getSndBubbleImage() { return stretchable("bubbleSelf", kBubbleCapInsets); }
ImagePtr BgImageUtil::getSndHighlightBubbleImage() {
  return stretchable("bubbleSelfDown", kBubbleCapInsets);
}
ImagePtr BgImageUtil::getRcvBubbleImage() { return stretchable("bubble", kBubbleCapInsets); }
ImagePtr BgImageUtil::getRcvHighlightBubbleImage() {
  return stretchable("bubbleDown", kBubbleCapInsets);
}

}  // namespace conv
