// An image view that turns over when a downloaded picture arrives: a
// quarter turn out, the new picture, a quarter turn back.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/image_view.h"

class FlipImageView : public platform::ui::ImageView {
 public:
  static constexpr double kHalfFlipSeconds = 0.4;
  using ImageView::ImageView;

  // The downloader's answer. A new picture that did not come from the cache
  // turns the view over when showFlipAnimation is set; otherwise it is set.
  void webImageManagerDidFinishWithImageFromCache(platform::ui::ImagePtr picture, bool fromCache);
  // Asks the image downloader for the address, showing the placeholder
  // meanwhile; its answer comes to webImageManagerDidFinishWithImageFromCache
  // unless the view asked for another address since.
  void setImageWithURL(const std::string& url, platform::ui::ImagePtr placeholder);
  bool isFlipping() const { return flipping_; }

  bool showFlipAnimation = false;

 private:
  bool flipping_ = false;
  uint64_t request_ = 0;    // the downloader's token of the pending address
  uint64_t asked_ = 0;      // counts the addresses asked for
};
