// QR codes for web pages: `scanning` opens the scan screen and answers with
// the text read (or "扫码失败" when the user goes back); `getQRCodeImage`
// makes a QR code picture of a text and answers with its PNG file's path
// (mode 1) or its PNG bytes in Base64 without line breaks. Answers keep
// the bridge's contract: a made picture is a success (status 1), every
// failure an error (status 9). Also the small view that shows the QR code
// of a text.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "hybrid/bridge/hybrid_plugin.h"
#include "hybrid/scan/qz_scan_view_controller.h"
#include "platform/ui/image_view.h"

class QRCodePlugin : public hybrid::HybridPlugin, public QRScanDelegate {
 public:
  static constexpr int kDefaultSidePixels = 150;
  static constexpr const char* kScanPrompt = "扫描二维码，可以获取二维码所展示的内容";

  ~QRCodePlugin() override;
  bool execute(const hybrid::InvokedUrlCommand& command) override;
  void scanning(const hybrid::InvokedUrlCommand& command);
  void getQRCodeImage(const hybrid::InvokedUrlCommand& command);

  void qrScanControllerDidScanResult(QZScanViewController& screen, const std::string& text) override;
  void qrScanControllerDidCancel(QZScanViewController& screen) override;

  std::optional<hybrid::InvokedUrlCommand> nowCommand;

 private:
  void answer(int status, const std::string& message);
  std::weak_ptr<QZScanViewController> screen_;
};

class LOQRCodeView : public platform::ui::View {
 public:
  explicit LOQRCodeView(const std::string& text, double width = 200);
  static std::shared_ptr<LOQRCodeView> initWithEncodeString(const std::string& text) {
    return std::make_shared<LOQRCodeView>(text);
  }
  static std::shared_ptr<LOQRCodeView> initWithEncodeStringWidth(const std::string& text, double width) {
    return std::make_shared<LOQRCodeView>(text, width);
  }
  platform::ui::ImagePtr image;
  std::shared_ptr<platform::ui::ImageView> imageView;
};

namespace hybrid {
// The most bytes of a file name made from page text.
inline constexpr size_t kMaxFileNameBytes = 120;
// A file name made from page text: the text with "/" turned into "_" (as
// pages expect), other characters a path could misread ("\", control
// characters) turned into "_" too, a name of dots only prefixed with "_",
// and a text too long cut at a character boundary with a hash of the whole
// text appended, so that two long texts do not share a file.
std::string safeFileNameFromText(const std::string& text);
}  // namespace hybrid
