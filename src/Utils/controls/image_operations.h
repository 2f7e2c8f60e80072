// Operations on images: cut, stretch, and redraw upright.
#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace utils {

using platform::ui::ImagePtr;
using platform::ui::Rect;
using platform::ui::Size;

// Image operations; every result has scale 1.
ImagePtr normalizeSize(const ImagePtr& image);  // the image itself
ImagePtr setDPI(const ImagePtr& image, int dpi);  // the image itself
// The part of the bitmap inside the rectangle (in bitmap pixels).
ImagePtr imageWithImageAndRect(const ImagePtr& image, Rect pixels);
// The image stretched into a new image of the size.
ImagePtr originImageScaleToSize(const ImagePtr& image, Size size);
// The bitmap redrawn upright for its orientation (0 up, 1 down, 2 left,
// 3 right, 4 to 7 the same mirrored); std::invalid_argument "Invalid image
// orientation" for any other.
ImagePtr rotateWithimageOrientation(const ImagePtr& image, int orientation);

}  // namespace utils
