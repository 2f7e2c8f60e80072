#include "platform/ui/pasteboard.h"

namespace platform::ui {

Pasteboard& Pasteboard::generalPasteboard() {
  static Pasteboard board;
  return board;
}

void Pasteboard::setString(std::string text) {
  image_.reset();
  string_ = std::move(text);
}

void Pasteboard::setImage(ImagePtr image) {
  string_.reset();
  image_ = std::move(image);
}

void Pasteboard::clear() {
  string_.reset();
  image_.reset();
}

}  // namespace platform::ui
