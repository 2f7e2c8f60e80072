/*
 * Checks that the device offers the wanted picture source, then either explains its absence in an
 * alert or sets up a picker and presents it. The caller's delegates are attached before the picker
 * is presented, and the caller shares ownership of it through the reference it passes in. A
 * separate helper scales a picture to a given size.
 */
#include "org/image_source_picker.h"

#include "platform/bundle.h"
#include "platform/ui/alert_view.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace org {

namespace {

void missingSourceAlert(ImagePickerSourceType source) {
  // Every source other than the camera gets the photo library's texts, which come from the
  // application's main bundle instead of the shared string lookup.
  if (source == ImagePickerSourceType::Camera) {
    AlertView::make(util::ui::localized("chatBackground_warning"), util::ui::localized("chatBackground_warning_message"),
                    nullptr, util::ui::localized("confirm"))
        ->show();
  } else {
    AlertView::make(libraryMissingText("访问图片库错误"), libraryMissingText("设备不支持图片库"), nullptr,
                    libraryMissingText("确定"))
        ->show();
  }
}

}  // namespace

ImagePtr resizeImageToSize(const ImagePtr& image, Size size) {
  // Written as "not greater than zero" so that a NaN side is turned away along with zero and
  // negative ones.
  if (!image || !(size.width > 0) || !(size.height > 0)) return nullptr;
  return image->scaledTo(size);
}

std::string libraryMissingText(const std::string& chineseKey) {
  return platform::Bundle::main().localizedString(chineseKey);
}

bool presentImagePicker(ViewController& presenter, ImagePickerControllerDelegate* delegate,
                        ImagePickerSourceType source, bool allowsEditing,
                        std::shared_ptr<ImagePickerController>& picker, NavigationControllerDelegate* pages) {
  if (!ImagePickerController::isSourceTypeAvailable(source)) {
    missingSourceAlert(source);
    return false;
  }
  // Replaces whatever picker the caller still held, which happens only after the source check has
  // passed.
  picker = std::make_shared<ImagePickerController>();
  picker->pickerDelegate = delegate;
  picker->allowsEditing = allowsEditing;
  picker->sourceType = source;
  picker->delegate = pages;
  // The picker's first page was put on its stack before anyone listened.
  if (pages && picker->topViewController()) {
    pages->navigationControllerWillShowViewControllerAnimated(*picker, *picker->topViewController(), true);
  }
  presenter.presentViewController(picker, true);
  return true;
}

}  // namespace org
