#include "platform/ui/pasteboard.h"

namespace platform::ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard board;
  return board;
}

void Pasteboard::setString(std::string text) {
  string_ = std::move(text);
  image_.reset();
}

void Pasteboard::setImage(ImagePtr image) {
  image_ = std::move(image);
  string_.clear();
}

}  // namespace platform::ui
