// Types the records carry for the drawing and transfer layers, which come
// later: a laid-out size, and opaque references to an image, an HTTP
// request or a screen.
#pragma once

#include <cstdint>
#include <memory>

namespace store {

struct Size {
  float width = 0;
  float height = 0;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

using ImageRef = std::shared_ptr<void>;
using RequestRef = std::shared_ptr<void>;
using ScreenRef = std::weak_ptr<void>;
// An RGBA colour.
using Color = uint32_t;

}  // namespace store
