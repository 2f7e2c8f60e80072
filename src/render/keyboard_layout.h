// The keys of the drawn keyboard: the letters with the keys of the field's
// kind of text (e-mail, address), digits and punctuation, or a number or
// phone pad.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/geometry.h"
#include "platform/ui/text_field.h"

namespace render {

struct DrawnKey {
  platform::ui::Rect frame;
  std::u16string label;
  double fontSize = 22;
  bool dark = false;  // a function key (shift, delete, the return key)
};

// The keys for the keyboard type inside the keyboard's frame (window
// coordinates); the return key, where the type has one, carries the title.
std::vector<DrawnKey> keyboardKeys(platform::ui::KeyboardType type, platform::ui::Rect keyboard,
                                   std::u16string_view returnTitle);

}  // namespace render
