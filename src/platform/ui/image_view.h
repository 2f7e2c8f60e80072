// A view that shows an image (or its highlighted variant).
#pragma once

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

class ImageView : public View {
 public:
  ImageView();
  explicit ImageView(Rect frame);
  // A view of the image's size at the origin.
  explicit ImageView(ImagePtr image);

  ImagePtr image;
  ImagePtr highlightedImage;
  bool highlighted = false;
  // The animation frames a view may cycle through (shown as the first frame).
  std::vector<ImagePtr> animationImages;
  // One pass through the frames, in seconds; passes (0: without end).
  double animationDuration = 0;
  int animationRepeatCount = 0;
  bool animating = false;
  virtual void startAnimating() { animating = !animationImages.empty(); }
  virtual void stopAnimating() { animating = false; }

  ImagePtr currentImage() const { return highlighted && highlightedImage ? highlightedImage : image; }
  Size sizeThatFits(Size size) const override;
};

}  // namespace platform::ui
