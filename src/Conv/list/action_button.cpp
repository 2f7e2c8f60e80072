/*
 * Switches a page button on or off and picks the matching picture by tag: a disabled kNextPageTag
 * button shows "history_next_disable.png". Other tags keep their picture.
 */
#include "Conv/list/action_button.h"

#include <string>

using namespace platform::ui;

void ActionButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  const char* name = nullptr;
  switch (tag) {
    case kFirstPageTag: name = "history_first"; break;
    case kPreviousPageTag: name = "history_pre"; break;
    case kNextPageTag: name = "history_next"; break;
    case kLastPageTag: name = "history_last"; break;
    default: return;
  }
  setImage(Image::pictureNamed(std::string(name) + (enabled ? "" : "_disable") + ".png", frame().size));
}
