// Opening the camera or the photo library for a screen that takes a
// picture (the chat background, the own head picture). Where the device
// lacks the source the user is told so and no picker opens.
#pragma once

#include <memory>

#include "platform/ui/image_picker_controller.h"
#include "platform/ui/view_controller.h"

namespace org {

// Presents a picker of `source` over `presenter`, answering to `delegate`,
// and keeps it in `picker` (set before it shows). Without the source an
// alert says so and `picker` stays as it was. Answers whether it opened.
bool presentImagePicker(platform::ui::ViewController& presenter,
                        platform::ui::ImagePickerControllerDelegate* delegate,
                        platform::ui::ImagePickerSourceType source, bool allowsEditing,
                        std::shared_ptr<platform::ui::ImagePickerController>& picker);

}  // namespace org
