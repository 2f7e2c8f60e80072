#include "org/image_source_picker.h"

#include "platform/ui/alert_view.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace org {

namespace {

void missingSourceAlert(ImagePickerSourceType source) {
  if (source == ImagePickerSourceType::Camera) {
    AlertView::make(util::ui::localized("chatBackground_warning"), util::ui::localized("chatBackground_warning_message"),
                    nullptr, util::ui::localized("confirm"))
        ->show();
  } else {
    AlertView::make(util::ui::localized("访问图片库错误"), util::ui::localized("设备不支持图片库"), nullptr,
                    util::ui::localized("确定"))
        ->show();
  }
}

}  // namespace

bool presentImagePicker(ViewController& presenter, ImagePickerControllerDelegate* delegate,
                        ImagePickerSourceType source, bool allowsEditing,
                        std::shared_ptr<ImagePickerController>& picker) {
  if (!ImagePickerController::isSourceTypeAvailable(source)) {
    missingSourceAlert(source);
    return false;
  }
  picker = std::make_shared<ImagePickerController>();
  picker->pickerDelegate = delegate;
  picker->allowsEditing = allowsEditing;
  picker->sourceType = source;
  presenter.presentViewController(picker, true);
  return true;
}

}  // namespace org
