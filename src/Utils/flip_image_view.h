// An image view that turns over when a downloaded picture arrives: a
// quarter turn out, the new picture, a quarter turn back.
#pragma once

#include "platform/ui/image_view.h"

class FlipImageView : public platform::ui::ImageView {
 public:
  static constexpr double kHalfFlipSeconds = 0.4;
  using ImageView::ImageView;

  // The downloader's answer. A new picture that did not come from the cache
  // turns the view over when showFlipAnimation is set; otherwise it is set.
  void webImageManagerDidFinishWithImageFromCache(platform::ui::ImagePtr picture, bool fromCache);
  bool isFlipping() const { return flipping_; }

  bool showFlipAnimation = false;

 private:
  bool flipping_ = false;
};
