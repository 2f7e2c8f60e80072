// The still-picture decoder: one picture read whole with the reader of one
// format; the answer goes to the delegate as well, from the main run loop
// once the decode call has returned.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/image.h"

class ZXingImage;

class ZXingImageDelegate {
 public:
  virtual ~ZXingImageDelegate() = default;
  virtual void zxingImageDidSuccessString(ZXingImage& decoder, const std::string& text) = 0;
  virtual void zxingImageDidFailedReason(ZXingImage& decoder, const std::string& reason) = 0;
};

class ZXingImage {
 public:
  explicit ZXingImage(ZXingImageDelegate* d) : delegate(d) {}
  ~ZXingImage();
  ZXingImage(const ZXingImage&) = delete;
  ZXingImage& operator=(const ZXingImage&) = delete;
  // Format 1 (QR Code).
  bool decodeImage(const platform::ui::Image& picture);
  // False without telling the delegate for a format that has no reader.
  bool decodeImageWithType(const platform::ui::Image& picture, int32_t type);

  ZXingImageDelegate* delegate = nullptr;  // not owned
};
