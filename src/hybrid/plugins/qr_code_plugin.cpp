/*
 * Serves two page calls, scanning a code and drawing one, and supplies a view that draws a code
 * natively. A scan is asynchronous: the call is kept in `nowCommand`, a screen is pushed, and its
 * delegate callback later pops the screen and answers the kept call. Drawing is synchronous and
 * answers its own command directly, so it leaves a pending scan alone. Page text becomes a file
 * name only after `safeFileNameFromText` has cleaned it.
 */
#include "hybrid/plugins/qr_code_plugin.h"

#include <cstdio>
#include <functional>

#include "Utils/crypto_helpers.h"
#include "Utils/path_manager.h"
#include "hybrid/scan/qr_code_image.h"
#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/ui/navigation_controller.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;

namespace hybrid {

std::string safeFileNameFromText(const std::string& text) {
  std::string name;
  name.reserve(text.size());
  // Reading bytes as unsigned keeps UTF-8 bytes from 0x80 up out of the `< 0x20` test, so
  // non-Latin text survives unchanged.
  for (unsigned char c : text) name.push_back(c == '/' || c == '\\' || c < 0x20 || c == 0x7f ? '_' : char(c));
  // An empty text also finds no other character, so it becomes "_"; ".." becomes "_..", which no
  // longer names the parent folder.
  if (name.find_first_not_of('.') == std::string::npos) name.insert(0, "_");
  if (name.size() > kMaxFileNameBytes) {
    // The tail takes 9 bytes, "_" and eight hex digits, so the cut starts at 120 - 9 = 111 and the
    // result never exceeds 120.
    size_t cut = kMaxFileNameBytes - 9;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    char tail[16];
    // The hash covers the original text, not the cleaned name, and is masked to 32 bits so that it
    // always fills exactly eight digits.
    std::snprintf(tail, sizeof tail, "_%08zx", std::hash<std::string>{}(text) & 0xffffffffu);
    name = name.substr(0, cut) + tail;
  }
  return name;
}

}  // namespace hybrid

// The plug-in holds the screen only weakly, so the screen may outlive it; clearing the delegate
// prevents a callback into a destroyed object.
QRCodePlugin::~QRCodePlugin() {
  if (auto screen = screen_.lock()) screen->delegate = nullptr;
}

bool QRCodePlugin::execute(const InvokedUrlCommand& command) {
  if (command.methodName == "scanning") {
    scanning(command);
  } else if (command.methodName == "getQRCodeImage") {
    getQRCodeImage(command);
  } else {
    return false;
  }
  return true;
}

void QRCodePlugin::answer(int status, const std::string& message) {
  if (!nowCommand) return;
  sendPluginResult(PluginResult::resultWithStatusMessageAsString(status, message), nowCommand->callbackId);
}

void QRCodePlugin::scanning(const InvokedUrlCommand& command) {
  // A later scan call replaces this one, and `answer` then uses the newer call's callback id.
  nowCommand = command;
  auto* nav = navigationController();
  if (!nav) return;
  auto screen = std::make_shared<QZScanViewController>();
  screen->delegate = this;
  screen->promptString = kScanPrompt;
  screen->descriptionString = "";
  screen_ = screen;
  nav->pushViewController(screen, true);
}

void QRCodePlugin::qrScanControllerDidScanResult(QZScanViewController& screen, const std::string& text) {
  if (auto* nav = screen.navigationController()) nav->popViewControllerAnimated(true);
  answer(hybrid::kCommandStatusOk, text);
}

void QRCodePlugin::qrScanControllerDidCancel(QZScanViewController& screen) {
  if (auto* nav = screen.navigationController()) nav->popViewControllerAnimated(true);
  answer(hybrid::kCommandStatusError, "扫码失败");
}

void QRCodePlugin::getQRCodeImage(const InvokedUrlCommand& command) {
  auto send = [&](int status, const std::string& message) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(status, message), command.callbackId);
  };
  if (!command.arguments.is_array() || command.arguments.empty()) {
    send(hybrid::kCommandStatusError, "无有效的URL");
    return;
  }
  const std::string text = command.textArgument(0).value_or("");
  // An absent side, a null or an empty text takes the default.
  auto sideArg = command.argumentAtIndex(1);
  if (sideArg && sideArg->is_string() && sideArg->get_ref<const std::string&>().empty()) sideArg.reset();
  const long long side = sideArg ? hybrid::integerReading(sideArg) : kDefaultSidePixels;
  const long long mode = hybrid::integerReading(command.argumentAtIndex(2));
  platform::ui::ImagePtr picture;
  // The range is checked in `long long` before the cast to `int`, so a huge side cannot wrap into
  // a valid one. A side out of range leaves `picture` null and ends in the failure answer below.
  if (side > 0 && side <= hybrid::kMaxQRCodeSidePixels) picture = hybrid::qrCodeImage(text, int(side));
  std::optional<std::string> png = picture ? picture->pngData() : std::nullopt;
  if (!png) {
    send(hybrid::kCommandStatusError, "二维码生成失败");
    return;
  }
  // A made picture goes to the page's error callback too (status 9): the
  // pages tell it from a failure by the message, a path or Base64 text
  // rather than one of the failure texts.
  if (mode == 1) {
    const std::string path = PathManager::shareManager().barcodeImagePath() + "/" + hybrid::safeFileNameFromText(text);
    if (!platform::writeFileAtomically(path, *png)) {
      platform::debugLog("qr code: the picture could not be written (%zu bytes)", png->size());
      send(hybrid::kCommandStatusError, "二维码保存失败");
      return;
    }
    send(hybrid::kCommandStatusError, path);
    return;
  }
  send(hybrid::kCommandStatusError,
       Base64EncodeDecode::encodeLength(reinterpret_cast<const uint8_t*>(png->data()), int32_t(png->size())));
}

LOQRCodeView::LOQRCodeView(const std::string& text, double width) : View(platform::ui::Rect(0, 0, width, width)) {
  // The pixel side is the width cut to a whole number: 150.7 gives 150.
  image = hybrid::qrCodeImage(text, int(width));
  imageView = std::make_shared<platform::ui::ImageView>(platform::ui::Rect((frame().size.width - width) / 2, 0, width, width));
  imageView->image = image;
  imageView->accessibilityLabel = "QR code";
  addSubview(imageView);
}
