/*
 * Makes image views that take no touches unless a caller turns interaction on, and sizes them from
 * `image` alone, even while the highlighted one shows.
 */
#include "platform/ui/image_view.h"

namespace platform::ui {

ImageView::ImageView() { userInteractionEnabled = false; }
ImageView::ImageView(Rect frame) : View(frame) { userInteractionEnabled = false; }
ImageView::ImageView(ImagePtr img) : image(std::move(img)) {
  userInteractionEnabled = false;
  if (image) setFrame(Rect(Point{}, image->size()));
}

Size ImageView::sizeThatFits(Size size) const {
  return image ? image->size() : View::sizeThatFits(size);
}

}  // namespace platform::ui
