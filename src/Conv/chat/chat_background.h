// The background picture of a conversation's message list: the
// conversation's own "<conv id>.jpg", else the common "ChatBackground.jpg"
// of the chat background folder, else the built-in "ChatBackground_2.jpg".
#pragma once

#include <string>

#include "platform/ui/image.h"

namespace conv {

platform::ui::ImagePtr chatBackgroundPicture(const std::string& convId);

}  // namespace conv
