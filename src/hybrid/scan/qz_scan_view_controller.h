// The QR scan screen: a portal page that hosts the capture engine with a
// prompt at the top and a description under the scan window. The caller
// sets the texts, becomes the delegate and pushes it; the delegate gets the
// text read (unchanged) or a cancellation, and pops the screen itself.
// Also the bare capture page, which reports its result and pops itself.
#pragma once

#include <memory>
#include <string>

#include "hybrid/scan/zxing_capture.h"
#include "hybrid/scan/zxing_image.h"
#include "platform/ui/label.h"
#include "shell/qz_view_controller.h"

class QZScanViewController;

// Both operations are optional: a delegate that has neither leaves the user
// on the screen.
class QRScanDelegate {
 public:
  virtual ~QRScanDelegate() = default;
  virtual void qrScanControllerDidScanResult(QZScanViewController& /*screen*/, const std::string& /*text*/) {}
  virtual void qrScanControllerDidCancel(QZScanViewController& /*screen*/) {}
};

class QZScanViewController : public QZViewController, public ZXingCaptureDelegate, public ZXingImageDelegate {
 public:
  QZScanViewController();
  ~QZScanViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // The back button: a cancellation for the delegate.
  void backAction();
  void zxingCaptureDidSuccessString(ZXingCapture& capture, const std::string& text) override;
  void zxingImageDidSuccessString(ZXingImage& decoder, const std::string& text) override;
  void zxingImageDidFailedReason(ZXingImage& decoder, const std::string& reason) override;

  QRScanDelegate* delegate = nullptr;  // not owned
  std::string promptString;
  std::string descriptionString;
  std::unique_ptr<ZXingCapture> zxingCapture;
  std::unique_ptr<ZXingImage> zxingImage;
  bool isCaptureDevice = false;
  platform::ui::BarButtonItemPtr cancelItem;
  std::shared_ptr<platform::ui::Label> promptLabel;

 private:
  void zxingSuccessed(const std::string& text);
  void zxingFailed(const std::string& reason);
};

class ZXingCaptureViewControllerDelegate {
 public:
  virtual ~ZXingCaptureViewControllerDelegate() = default;
  virtual void result(const std::string& /*text*/) {}
};

class ZXingCaptureViewController : public platform::ui::ViewController, public ZXingCaptureDelegate {
 public:
  ~ZXingCaptureViewController() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void zxingCaptureDidSuccessString(ZXingCapture& capture, const std::string& text) override;

  std::unique_ptr<ZXingCapture> zc;
  ZXingCaptureViewControllerDelegate* delegate = nullptr;  // not owned
};
