#include "hybrid/plugins/photograph_plugin.h"

#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "platform/debug_log.h"
#include "platform/utf8.h"

using hybrid::PluginResult;
using platform::ui::ImagePickerController;
using platform::ui::ImagePickerSourceType;

namespace {
constexpr size_t kLoggedArgumentBytes = 512;
}  // namespace

PhotographPlugin::~PhotographPlugin() {
  if (auto picker = picker_.lock()) picker->pickerDelegate = nullptr;
}

bool PhotographPlugin::execute(const hybrid::InvokedUrlCommand& c) {
  if (c.methodName != "photograph") return false;
  photograph(c);
  return true;
}

void PhotographPlugin::photograph(const hybrid::InvokedUrlCommand& c) {
  // The page's arguments are not read; they go to the log, cut short.
  std::string args = c.arguments.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (args.size() > kLoggedArgumentBytes) args = platform::validUtf8Prefix(args, kLoggedArgumentBytes) + "...";
  platform::debugLog("photograph======%s", args.c_str());
  if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera) || !viewController) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, "指定设备不支持拍照"),
                     c.callbackId);
    return;
  }
  command = c;
  if (picker_.lock()) return;  // the camera is already up; its picture goes to this newer call
  auto picker = std::make_shared<ImagePickerController>();
  picker->sourceType = ImagePickerSourceType::Camera;
  picker->allowsEditing = true;
  picker->pickerDelegate = this;
  picker_ = picker;
  viewController->presentViewController(picker, true);
}

void PhotographPlugin::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                          const platform::ui::PickedMedia& media) {
  // The picture as taken, not the edited one, at its full size. The pages take
  // the picture in their error callback (status 9) and a cancellation in their
  // success callback (status 1); they tell a picture from a failure by the
  // message: bytes or a text.
  std::optional<std::string> png = media.originalImage ? media.originalImage->pngData() : std::nullopt;
  if (command) {
    if (png) {
      sendPluginResult(PluginResult::resultWithStatusMessageAsArrayBuffer(hybrid::kCommandStatusError, *png),
                       command->callbackId);
    } else {
      sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, "拍照失败"),
                       command->callbackId);
    }
    command.reset();
  }
  picker.dismissViewControllerAnimated(true);
}

void PhotographPlugin::imagePickerControllerDidCancel(ImagePickerController& picker) {
  if (command) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusOk, "用户取消拍照"),
                     command->callbackId);
    command.reset();
  }
  picker.dismissViewControllerAnimated(true);
}
