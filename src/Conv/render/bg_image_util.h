// The stretchable pictures behind message cells: the chat bubbles of own and
// received messages (normal and pressed) and the grey box of time, group
// notice and receipt texts. Each call makes a new image; nothing is cached.
#pragma once

#include <string>

#include "platform/ui/geometry.h"
#include "platform/ui/image.h"

namespace conv {

class BgImageUtil {
 public:
  BgImageUtil() = delete;

  // Cap insets of the bubbles (top, left, bottom, right) and of the box.
  static constexpr platform::ui::EdgeInsets kBubbleCapInsets{30, 22, 9, 22};
  static constexpr platform::ui::EdgeInsets kDateCapInsets{7, 5, 7, 5};

  static platform::ui::ImagePtr getDateBgImage();
  static platform::ui::ImagePtr getSndBubbleImage();
  static platform::ui::ImagePtr getSndHighlightBubbleImage();
  static platform::ui::ImagePtr getRcvBubbleImage();
  static platform::ui::ImagePtr getRcvHighlightBubbleImage();

  // The named picture of the resource bundle (or our drawn artwork of that
  // name) made stretchable with the insets.
  static platform::ui::ImagePtr stretchable(const std::string& name, platform::ui::EdgeInsets insets);
};

}  // namespace conv
