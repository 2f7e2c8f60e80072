// The general pasteboard that copy and paste share: it holds one item at a
// time, a text or a picture; putting one on it replaces what was there.
#pragma once

#include <optional>
#include <string>

#include "platform/ui/image.h"

namespace platform::ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();

  std::optional<std::string> string() const { return string_; }
  void setString(std::string text);
  ImagePtr image() const { return image_; }
  void setImage(ImagePtr image);
  bool hasStrings() const { return string_.has_value(); }
  bool hasImages() const { return image_ != nullptr; }
  // Empty again (tests, and a fresh start).
  void clear();

 private:
  std::optional<std::string> string_;
  ImagePtr image_;
};

}  // namespace platform::ui
