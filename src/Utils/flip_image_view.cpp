/*
 * Loads a picture for the view and shows it, with a flip if asked. setImageWithURL puts up the
 * placeholder and starts the download; its answer goes to
 * webImageManagerDidFinishWithImageFromCache, which sets the picture at once or chains two
 * animations. The count in asked_ decides which answer is still wanted, while request_ serves only
 * to cancel.
 */
#include "Utils/flip_image_view.h"

#include "platform/ui/animation.h"
#include "platform/ui/web_image_manager.h"

namespace {
// A quarter turn about the vertical axis, seen head-on: the picture is edge-on.
platform::ui::AffineTransform edgeOn() { return platform::ui::AffineTransform::scale(0, 1); }
}  // namespace

void FlipImageView::webImageManagerDidFinishWithImageFromCache(platform::ui::ImagePtr picture, bool fromCache) {
  if (!showFlipAnimation || fromCache || picture == image) {
    image = std::move(picture);
    return;
  }
  flipping_ = true;
  std::weak_ptr<View> weak = weak_from_this();
  constexpr unsigned options = platform::ui::kAnimationOptionAllowUserInteraction;
  platform::ui::animateWithDuration(
      kHalfFlipSeconds, 0, options, [this] { transform = edgeOn(); },
      [weak, picture](bool) {
        auto self = std::static_pointer_cast<FlipImageView>(weak.lock());
        if (!self) return;
        // The picture is swapped while the view has no width, so the change is not seen. The
        // second half then starts, 0.4 of 0.8 seconds in.
        self->image = picture;
        self->transform = edgeOn();
        platform::ui::animateWithDuration(
            kHalfFlipSeconds, 0, options, [self] { self->transform = platform::ui::AffineTransform::identity(); },
            [weak](bool) {
              auto view = std::static_pointer_cast<FlipImageView>(weak.lock());
              if (!view) return;
              view->transform = platform::ui::AffineTransform::identity();
              view->flipping_ = false;
            });
      });
}

void FlipImageView::setImageWithURL(const std::string& url, platform::ui::ImagePtr placeholder) {
  auto& manager = platform::ui::WebImageManager::shared();
  if (request_) manager.cancelOperation(request_);
  request_ = 0;
  // Counted before the test for an empty address, so clearing the view also makes earlier answers
  // stale.
  const uint64_t asked = ++asked_;
  image = std::move(placeholder);
  if (url.empty()) return;
  std::weak_ptr<View> weak = weak_from_this();
  uint64_t token = manager.downloadWithURL(
      url, {}, [weak, asked](platform::ui::ImagePtr picture, platform::ui::WebImageCacheType from, const std::string&) {
        auto self = std::static_pointer_cast<FlipImageView>(weak.lock());
        if (!self || self->asked_ != asked) return;
        self->request_ = 0;
        if (picture) self->webImageManagerDidFinishWithImageFromCache(picture, from != platform::ui::WebImageCacheType::None);
      });
  // If another address was asked for during the download call, its token is already stored and
  // must not be overwritten.
  if (asked_ == asked) request_ = token;
}
