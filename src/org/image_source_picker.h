// Opening the camera or the photo library for a screen that takes a
// picture (the chat background, the own head picture). Where the device
// lacks the source the user is told so and no picker opens.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/image_picker_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/view_controller.h"

namespace org {

// Presents a picker of `source` over `presenter`, answering to `delegate`,
// and keeps it in `picker` (set before it shows). `pages`, when given, hears
// of every page the picker is about to show, its first one included. Without
// the source an alert says so and `picker` stays as it was. Answers whether
// it opened.
bool presentImagePicker(platform::ui::ViewController& presenter,
                        platform::ui::ImagePickerControllerDelegate* delegate,
                        platform::ui::ImagePickerSourceType source, bool allowsEditing,
                        std::shared_ptr<platform::ui::ImagePickerController>& picker,
                        platform::ui::NavigationControllerDelegate* pages = nullptr);

// The picture drawn into a new one of exactly `size` (nothing for no
// picture or a size without area).
platform::ui::ImagePtr resizeImageToSize(const platform::ui::ImagePtr& image, platform::ui::Size size);

// The alert's texts for a missing photo library, from the application's own
// string table (not the IM's): the Chinese text is the key.
std::string libraryMissingText(const std::string& chineseKey);

}  // namespace org
