// Types the records carry for the drawing and transfer layers: a laid-out
// size, an image, a colour, and opaque references to an HTTP request or a
// screen (whose classes come with the layers above).
#pragma once

#include <memory>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace store {

using Size = platform::ui::Size;
using ImageRef = platform::ui::ImagePtr;
using Color = platform::ui::Color;
using RequestRef = std::shared_ptr<void>;
using ScreenRef = std::weak_ptr<void>;

}  // namespace store
