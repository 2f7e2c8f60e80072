// Colouring, masking and grey-tone filtering of images. Each answers a new
// image of the source's pixel size at scale 1, or nothing without a source.
#pragma once

#include "platform/ui/image.h"

class ImageSet {
 public:
  ImageSet() = delete;

  // The colour filled where the image is opaque (its alpha as the clip), then
  // the image drawn over it in multiply mode.
  static platform::ui::ImagePtr colorizeImageWithColor(const platform::ui::ImagePtr& image,
                                                       platform::ui::Color color);
  // The image seen through the mask, stretched over it: where the mask is
  // black the image shows, where it is white it is hidden, grey between
  // (the mask's grey level, its own alpha ignored).
  static platform::ui::ImagePtr maskImageWithImage(const platform::ui::ImagePtr& image,
                                                   const platform::ui::ImagePtr& mask);
  // A monochrome version: every pixel's luminance in the filter colour
  // (0.6, 0.45, 0.3), mixed with the original at intensity 0.8.
  static platform::ui::ImagePtr setGrayWhiteToImage(const platform::ui::ImagePtr& image);

  static constexpr double kMonochromeIntensity = 0.8;
};
