// The expand arrows of the older directory rows ("arrow_down" open,
// "arrow_right" closed): the bundle's artwork when it has some, else a small
// grey triangle drawn here, 10 points wide, so the rows keep their layout.
#pragma once

#include "platform/ui/image.h"

namespace org {

platform::ui::ImagePtr arrowPicture(bool open);

}  // namespace org
