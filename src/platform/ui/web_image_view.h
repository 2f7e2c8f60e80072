// Pictures of addresses in image views and buttons: the view shows the
// placeholder (or the cached picture at once) and then the picture when it
// arrives. A view given another address before a picture came (a reused
// cell) never shows the earlier address's picture.
#pragma once

#include <functional>
#include <string>

#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/web_image_manager.h"

namespace platform::ui {

using WebImageViewCompletion = std::function<void(ImagePtr image, WebImageCacheType from)>;

// Through the shared downloader. `done` runs when the view's picture came
// (or failed: then with no image and the placeholder still shown); it does
// not run for a request that another address replaced.
void setImageWithURL(ImageView& view, const std::string& url, ImagePtr placeholder,
                     WebImageOptions options = {}, WebImageViewCompletion done = {});
void setImageWithURL(Button& button, const std::string& url, ImagePtr placeholder,
                     unsigned state = kStateNormal, WebImageOptions options = {},
                     WebImageViewCompletion done = {});
void setBackgroundImageWithURL(Button& button, const std::string& url, ImagePtr placeholder,
                               unsigned state = kStateNormal, WebImageOptions options = {});
// The view forgets its pending address (its picture stays as it is).
void cancelCurrentImageLoad(View& view);
// The address the view asked for last (empty when none).
std::string imageURLOf(const View& view);

}  // namespace platform::ui
