// The head picture the member pickers show for a chosen employee: his
// portrait, or the default for his sex, without presence marks.
#pragma once

#include "platform/ui/image.h"

class Emp;

namespace org {

platform::ui::ImagePtr pickerHeadPicture(const Emp& emp);

}  // namespace org
