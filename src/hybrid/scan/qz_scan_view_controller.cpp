/*
 * Two pages that host a ZXingCapture and pass its results on. Each creates the capture in
 * viewDidLoad, adds its view and forwards the appear and disappear callbacks to it, so loading
 * must come first. QZScanViewController checks for a camera on each appearance and reports results
 * and cancellations to its delegate, staying on the page itself. ZXingCaptureViewController hands
 * over the text and then pops itself.
 */
#include "hybrid/scan/qz_scan_view_controller.h"

#include "platform/debug_log.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

QZScanViewController::QZScanViewController() : QZViewController("QZScanViewController", std::nullopt) {}

// The capture was given this object as its delegate, so it is let go here, before the members and
// the base are destroyed.
QZScanViewController::~QZScanViewController() { zxingCapture.reset(); }

void QZScanViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // The portal page's back button reports a cancellation instead of leaving.
  if (bbiBack) bbiBack->action = [this](platform::ui::BarButtonItem&) { backAction(); };
  setTitle("二维码扫描");
  zxingCapture = ZXingCapture::initWithDelegateOneDMode(this, false);
  zxingCapture->setDescriptionText(descriptionString);
  // Added before promptLabel, so that the prompt lies above the camera view.
  view()->addSubview(zxingCapture->showView);
  const double width = platform::ui::Screen::width();
  promptLabel = std::make_shared<platform::ui::Label>(platform::ui::Rect(40, 10, width - 80, 50));
  promptLabel->numberOfLines = 2;
  promptLabel->textColor = platform::ui::Color::white();
  promptLabel->textAlignment = platform::ui::TextAlignment::Center;
  promptLabel->backgroundColor = platform::ui::Color::clear();
  promptLabel->text = promptString;
  view()->addSubview(promptLabel);
}

void QZScanViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  // The camera check: whether an input can be made from the default video
  // device (a camera, and access to it).
  isCaptureDevice = platform::ui::CaptureDevice::canMakeInput();
  if (isCaptureDevice) zxingCapture->zxingCaptureViewWillAppear();
}

void QZScanViewController::viewDidAppear(bool animated) {
  QZViewController::viewDidAppear(animated);
  // Picks up a prompt set after the view was loaded; an empty one leaves the label as it is.
  if (!promptString.empty()) promptLabel->text = promptString;
  if (isCaptureDevice) {
    zxingCapture->zxingCaptureViewDidAppear();
    // The overlay goes over the camera view; the prompt stays on top.
    view()->bringSubviewToFront(promptLabel.get());
  }
}

void QZScanViewController::viewDidDisappear(bool animated) {
  QZViewController::viewDidDisappear(animated);
  navigationItem().setRightBarButtonItem(nullptr);
  // Uses the answer viewWillAppear stored, so the capture is told of a disappearance only if it
  // was told of the appearance.
  if (isCaptureDevice) zxingCapture->zxingCaptureViewDidDisappear();
}

// Only reports the cancellation; the page is not popped here.
void QZScanViewController::backAction() {
  if (delegate) delegate->qrScanControllerDidCancel(*this);
}

void QZScanViewController::zxingCaptureDidSuccessString(ZXingCapture&, const std::string& text) { zxingSuccessed(text); }

void QZScanViewController::zxingImageDidSuccessString(ZXingImage&, const std::string& text) { zxingSuccessed(text); }

void QZScanViewController::zxingImageDidFailedReason(ZXingImage&, const std::string& reason) {
  platform::debugLog("SLE:%s,reason:%s", "zxingImage:didFailedReason:", reason.c_str());
  zxingFailed(reason);
}

void QZScanViewController::zxingSuccessed(const std::string& text) {
  if (delegate) delegate->qrScanControllerDidScanResult(*this, text);
}

// The delegate gets the same call as for a cancellation, without the reason; the reason is shown
// to the user in the alert that follows.
void QZScanViewController::zxingFailed(const std::string& reason) {
  if (delegate) delegate->qrScanControllerDidCancel(*this);
  platform::ui::AlertView::make("扫码失败", reason, nullptr, "确定")->show();
}

// Let go early because the capture holds this page as its delegate, as above.
ZXingCaptureViewController::~ZXingCaptureViewController() { zc.reset(); }

void ZXingCaptureViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  zc = ZXingCapture::initWithDelegateOneDMode(this, false);
  view()->addSubview(zc->showView);
}

void ZXingCaptureViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  zc->zxingCaptureViewWillAppear();
}

void ZXingCaptureViewController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  zc->zxingCaptureViewDidAppear();
}

void ZXingCaptureViewController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  zc->zxingCaptureViewDidDisappear();
}

void ZXingCaptureViewController::zxingCaptureDidSuccessString(ZXingCapture&, const std::string& text) {
  platform::debugLog("result:%s", text.c_str());
  // The delegate gets the text before the page starts to leave. Outside a navigation controller
  // there is nothing to pop and the page stays.
  if (delegate) delegate->result(text);
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
