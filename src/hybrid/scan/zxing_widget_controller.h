// The older scanner page: the whole camera picture is read with the
// readers a caller supplies (and once more turned a quarter turn when that
// fails), under an overlay with a window, a cancel button, a licence button
// and prompts about meeting rooms. Also its portal-styled variant with the
// portal's back button. One result per appearance.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hybrid/scan/format_reader_manager.h"
#include "hybrid/scan/parsed_result.h"
#include "platform/ui/button.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

class ZXingWidgetController;

class ZXingDelegate {
 public:
  virtual ~ZXingDelegate() = default;
  virtual void zxingControllerDidScanResult(ZXingWidgetController& controller, const std::string& text) = 0;
  virtual void zxingControllerDidCancel(ZXingWidgetController& controller) = 0;
};

class CancelDelegate {
 public:
  virtual ~CancelDelegate() = default;
  virtual void cancelled() = 0;
};

class OverlayView : public platform::ui::View {
 public:
  static constexpr const char* kDefaultMessage = "扫描二维码，可以查看会议室当前预定情况";
  static constexpr const char* kFixedPrompt = "请将二维码置于框内，软件会自动识别";
  OverlayView(platform::ui::Rect frame, bool cancelEnabled, bool oneDMode, bool showLicense = true);

  void layoutSubviews() override;
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  void setPoints(std::optional<std::vector<platform::ui::Point>> list);
  void setPoint(platform::ui::Point point);
  platform::ui::Point map(platform::ui::Point point) const;
  void showLicenseAlert();
  void cancel();

  std::optional<std::vector<platform::ui::Point>> points;
  std::shared_ptr<platform::ui::Button> cancelButton, licenseButton;
  std::shared_ptr<platform::ui::Label> instructionsLabel;  // not made
  CancelDelegate* delegate = nullptr;                      // not owned
  bool oneDMode = false;
  bool cancelEnabled = false;
  platform::ui::Rect cropRect{42, 87, 238, 238};
  std::optional<std::string> displayedMessage;
  std::string cancelButtonTitle;
};

class ZXingWidgetController : public platform::ui::ViewController, public CancelDelegate {
 public:
  static constexpr const char* kTitle = "二维码扫描";
  ZXingWidgetController(ZXingDelegate* delegate, bool showCancel, bool oneDMode, bool showLicense);
  // With the drawn title label; the licence button shows.
  static std::shared_ptr<ZXingWidgetController> initWithDelegateShowCancelOneDMode(ZXingDelegate* delegate,
                                                                                   bool showCancel, bool oneDMode);
  ~ZXingWidgetController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void initCapture();
  void stopCapture();
  void cancelled() override;
  void setTorch(bool on);
  bool torchIsOn() const;
  static std::string getPlatform();
  bool fixedFocus() const;
  void captureOutputDidOutputSampleBuffer(const platform::ui::VideoFrame& frame);

  ZXingDelegate* delegate = nullptr;  // not owned
  std::vector<FormatReaderPtr> readers;
  // The parsed form of the last result.
  std::optional<hybrid::ParsedResult> result;
  std::shared_ptr<OverlayView> overlayView;
  std::string soundToPlay;
  int32_t beepSound = -1;
  bool showCancel = false, showLicense = false, oneDMode = false;
  bool decoding = false, wasCancelled = false, isStatusBarHidden = false;
  std::unique_ptr<platform::ui::CaptureSession> captureSession;
  std::shared_ptr<platform::ui::ImageView> prevLayer;

 protected:
  static std::shared_ptr<platform::ui::Label> titleLabel(platform::ui::Size shadowOffset);
};

class QZZXingWidgetController : public ZXingWidgetController {
 public:
  using ZXingWidgetController::ZXingWidgetController;
  static std::shared_ptr<QZZXingWidgetController> make(ZXingDelegate* delegate, bool showCancel, bool oneDMode);
  void viewDidLoad() override;
  bool shouldAutorotate() override { return false; }
  void backAction();
};
