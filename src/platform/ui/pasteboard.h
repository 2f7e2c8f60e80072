// The general pasteboard: the text or picture the last copy put there.
#pragma once

#include <string>

#include "platform/ui/image.h"

namespace platform::ui {

class Pasteboard {
 public:
  static Pasteboard& generalPasteboard();
  // Setting one empties the other, as a copy replaces what was there.
  void setString(std::string text);
  void setImage(ImagePtr image);
  const std::string& string() const { return string_; }
  ImagePtr image() const { return image_; }

 private:
  std::string string_;
  ImagePtr image_;
};

}  // namespace platform::ui
