/*
 * Runs a whole scanner page with its own camera session, preview and overlay. Appearing sets
 * decoding and starts the session; each frame is read whole, first as delivered and then turned,
 * until one gives a text. The outcome is queued on the main run loop, which marks the points,
 * stores the parsed result, beeps and then queues the delegate call. The overlay draws the window,
 * messages and marks, and reports its cancel button to the page, which stops capture before
 * telling the delegate. A derived page changes the title and the back button.
 */
#include "hybrid/scan/zxing_widget_controller.h"

#include <ZXing/ImageView.h>

#include <chrono>

#include "Utils/oa_tool.h"
#include "hybrid/scan/zxing_capture.h"
#include "platform/bundle.h"
#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/system_sounds.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/graphics_context.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

using platform::ui::Color;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// The limit holds for points added singly through setPoint; a list given to setPoints is kept
// whole.
constexpr size_t kWidgetMaxPoints = 4;
constexpr double kWidgetMarkSide = 10;
constexpr const char* kLicenseAddress = "http://www.apache.org/licenses/LICENSE-2.0";

// A lookup that hands back the key itself counts as untranslated, so a translation spelled exactly
// like its key also gives the fallback.
std::string localizedOr(const std::string& key, const std::string& fallback) {
  std::string text = platform::Bundle::main().localizedString(key);
  return text == key ? fallback : text;
}

// Keeps an overlay alive while its licence alert shows.
struct LicenseAlertDelegate : platform::ui::AlertViewDelegate {
  std::shared_ptr<platform::ui::View> overlay;
  void alertViewClickedButtonAtIndex(platform::ui::AlertView&, int index) override {
    // Index 1 is the button that opens the licence; the cancel button just closes the alert.
    if (index == 1) platform::ui::Application::shared().openURL(kLicenseAddress);
  }
};

}  // namespace

// The button title is read here for the first time; one set after construction is picked up by
// layoutSubviews. Both buttons are optional and stay null when not asked for, which the layout
// relies on.
OverlayView::OverlayView(Rect frame, bool withCancel, bool oneD, bool showLicense)
    : View(frame), oneDMode(oneD), cancelEnabled(withCancel) {
  backgroundColor = Color::clear();
  opaque = false;
  if (showLicense) {
    licenseButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::InfoLight);
    // A 22-point square kept 10 points from the right and bottom edges: in a 320 x 480 frame it
    // sits at (288, 448).
    licenseButton->setFrame(Rect(frame.size.width - 10 - 22, frame.size.height - 10 - 22, 22, 22));
    licenseButton->accessibilityLabel = "license";
    licenseButton->addTarget([this](platform::ui::Control&) { showLicenseAlert(); }, platform::ui::kTouchUpInside, this);
    addSubview(licenseButton);
  }
  if (cancelEnabled) {
    cancelButton = platform::ui::Button::buttonWithType(platform::ui::ButtonType::System);
    cancelButton->cornerRadius = 8;
    cancelButton->backgroundColor = Color::white();
    const std::string title =
        cancelButtonTitle.empty() ? localizedOr("OverlayView cancel button title", "Cancel") : cancelButtonTitle;
    cancelButton->setTitle(title);
    cancelButton->addTarget([this](platform::ui::Control&) { this->cancel(); }, platform::ui::kTouchUpInside, this);
    addSubview(cancelButton);
  }
  setNeedsLayout();
}

// Repeats the placing done at construction, because the page resizes the overlay when it appears
// and the cancel button depends on the window's position.
void OverlayView::layoutSubviews() {
  if (licenseButton) {
    licenseButton->setFrame(Rect(frame().size.width - 10 - 22, frame().size.height - 10 - 22, 22, 22));
  }
  if (!cancelButton) return;
  if (!cancelButtonTitle.empty()) cancelButton->setTitle(cancelButtonTitle);
  if (oneDMode) {
    // In one-dimensional mode the title runs down the screen, so the button is turned a quarter
    // and given a tall frame.
    cancelButton->transform = platform::ui::AffineTransform::rotation(M_PI / 2);
    cancelButton->setFrame(Rect(20, 175, 45, 130));
  } else {
    // Centred, 20 points below the window: a 320-point-wide overlay puts it at x = 110.
    cancelButton->setFrame(Rect((frame().size.width - 100) / 2, cropRect.origin.y + cropRect.size.height + 20, 100, 50));
  }
}

void OverlayView::cancel() {
  if (delegate) delegate->cancelled();
}

void OverlayView::showLicenseAlert() {
  // Static because the alert is given a plain pointer to its delegate, which has to outlast this
  // call. The completion lets go of the overlay once the alert is done; without that the overlay
  // would stay alive with the keeper.
  static LicenseAlertDelegate keeper;
  // Needs the overlay to be owned by a shared pointer, as the page's is.
  keeper.overlay = self();
  auto alert = platform::ui::AlertView::make(
      localizedOr("OverlayView license alert title", "License"),
      localizedOr("OverlayView license alert message",
                  "Scanning functionality provided by ZXing library, licensed under Apache 2.0 license."),
      &keeper, localizedOr("OverlayView license alert cancel title", "OK"),
      {localizedOr("OverlayView license alert view title", "View License")});
  alert->completion = [](int) { keeper.overlay.reset(); };
  alert->show();
}

// No value means no marks and leaves the background colour as it stands, while any list, even an
// empty one, sets the tint.
void OverlayView::setPoints(std::optional<std::vector<Point>> list) {
  points = std::move(list);
  if (points) backgroundColor = Color::white(0.25);
  setNeedsDisplay();
}

void OverlayView::setPoint(Point p) {
  if (!points) points.emplace();
  // The oldest point makes room: with a, b, c, d held, adding e leaves b, c, d, e.
  if (points->size() >= kWidgetMaxPoints) points->erase(points->begin());
  points->push_back(p);
  setNeedsDisplay();
}

// A clockwise quarter turn about the window's centre, relative to the window's corner. In a 200 x
// 200 window, (150, 100) becomes (100, 150).
Point OverlayView::map(Point p) const {
  const double cx = cropRect.size.width / 2, cy = cropRect.size.height / 2;
  return Point{cx - (p.y - cy), cy + (p.x - cx)};
}

void OverlayView::drawRect(platform::ui::GraphicsContext& context, Rect rect) {
  // Filled in at the first drawing if no message has been set by then.
  if (!displayedMessage) displayedMessage = kDefaultMessage;
  context.strokeRect(cropRect, Color::white(), 1);
  context.drawStringInRect(*displayedMessage, Rect(43, 20, 230, 100), platform::ui::Font::systemFont(16), Color::white(),
                           platform::ui::TextAlignment::Center, platform::ui::LineBreakMode::WordWrap);
  context.drawStringInRect(kFixedPrompt, Rect(50, 342, 220, 50), platform::ui::Font::systemFont(12), Color::white(),
                           platform::ui::TextAlignment::Center, platform::ui::LineBreakMode::WordWrap);
  if (!points || points->empty()) return;
  const Color green{0, 1, 0, 1};
  if (oneDMode) {
    // The line needs two ends, so a single point draws nothing in this mode.
    if (points->size() < 2) return;
    const double x = std::floor(rect.size.width / 2);
    platform::ui::Path line;
    line.moveTo({x, map((*points)[0]).x}).lineTo({x, map((*points)[1]).x});
    context.strokePath(line, green, 1);
    return;
  }
  for (const Point& p : *points) {
    const Point q = map(p);
    // The mapped point is shifted by the window's corner and the mark centred on it: (100, 150) in
    // a window at (60, 100) gives a 10-point square from (155, 245).
    context.strokeRect(Rect(cropRect.origin.x + q.x - kWidgetMarkSide / 2, cropRect.origin.y + q.y - kWidgetMarkSide / 2,
                            kWidgetMarkSide, kWidgetMarkSide),
                       green, 1);
  }
}

// Both kinds of page use this label and differ only in the shadow: one point down for the plain
// page, none for the derived one.
std::shared_ptr<platform::ui::Label> ZXingWidgetController::titleLabel(platform::ui::Size shadowOffset) {
  auto label = std::make_shared<platform::ui::Label>(Rect(0, 0, 200, 44));
  label->text = kTitle;
  label->font = platform::ui::Font::boldSystemFont(20);
  label->textColor = Color::white();
  label->textAlignment = platform::ui::TextAlignment::Center;
  label->backgroundColor = Color::clear();
  label->shadowColor = Color::black();
  label->shadowOffset = shadowOffset;
  return label;
}

ZXingWidgetController::ZXingWidgetController(ZXingDelegate* d, bool cancel, bool oneD, bool license)
    : delegate(d), showCancel(cancel), showLicense(license), oneDMode(oneD) {
  beepSound = -1;
  decoding = false;
  // The screen's size is only a starting frame; viewDidAppear fits the overlay to the page's view.
  overlayView = std::make_shared<OverlayView>(platform::ui::Screen::bounds(), showCancel, oneDMode, showLicense);
  overlayView->delegate = this;
}

// Adds the title that the constructor leaves out, and turns the licence button on. A page
// constructed directly gets neither by default.
std::shared_ptr<ZXingWidgetController> ZXingWidgetController::initWithDelegateShowCancelOneDMode(ZXingDelegate* d,
                                                                                                 bool cancel, bool oneD) {
  auto page = std::make_shared<ZXingWidgetController>(d, cancel, oneD, true);
  page->navigationItem().titleView = titleLabel(platform::ui::Size{0, 1});
  return page;
}

ZXingWidgetController::~ZXingWidgetController() {
  // Queued results capture a bare this, so they are withdrawn before anything is torn down.
  platform::RunLoop::main().cancelPerformRequests(this);
  if (beepSound != -1) platform::SystemSounds::shared().disposeSystemSoundID(beepSound);
  stopCapture();
}

void ZXingWidgetController::viewDidLoad() {
  ViewController::viewDidLoad();
  // From system 7 on the page's content stays clear of the bars.
  if (!platform::ui::Device::current().systemVersionBefore(7)) edgesForExtendedLayout = platform::ui::kRectEdgeNone;
}

// The sound path has to be set before this runs; with an empty path the beep is left as it was.
void ZXingWidgetController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  if (soundToPlay.empty()) return;
  // The sound of an earlier appearance is loaded again, not kept twice.
  if (beepSound != -1) platform::SystemSounds::shared().disposeSystemSoundID(beepSound);
  // An id of -1 stands for no sound, and both playing and disposal test for it, so a failed load
  // just leaves the scan silent.
  beepSound = platform::SystemSounds::shared().createSystemSoundID(soundToPlay);
  if (beepSound == -1) platform::debugLog("Problem loading nearSound.caf");
}

void ZXingWidgetController::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // Set ahead of the session start, since frames that come while it is false are dropped.
  decoding = true;
  initCapture();
  // The overlay covers what the page shows of the screen (below the bars).
  overlayView->setFrame(view()->bounds());
  overlayView->setNeedsLayout();
  view()->addSubview(overlayView);
  // Forces the layout now, so the buttons are placed for the new frame at once.
  overlayView->layoutIfNeeded();
  overlayView->setPoints(std::nullopt);
  wasCancelled = false;
}

// After a cancellation capture has already stopped; the second stop finds nothing left to do.
void ZXingWidgetController::viewDidDisappear(bool animated) {
  ViewController::viewDidDisappear(animated);
  overlayView->removeFromSuperview();
  stopCapture();
}

// Makes a new session and preview on each call without looking for old ones, so a stopCapture
// belongs between two calls. Index 0 puts the preview under the overlay.
void ZXingWidgetController::initCapture() {
  captureSession = std::make_unique<platform::ui::CaptureSession>();
  prevLayer = std::make_shared<platform::ui::ImageView>(view()->bounds());
  prevLayer->contentMode = platform::ui::ContentMode::ScaleAspectFill;
  prevLayer->clipsToBounds = true;
  prevLayer->accessibilityLabel = "camera preview";
  view()->insertSubviewAtIndex(prevLayer, 0);
  captureSession->startRunning([this](const platform::ui::VideoFrame& f) { captureOutputDidOutputSampleBuffer(f); });
}

// Turns decoding off first, then ends the session before releasing it, as its callback points back
// to this page.
void ZXingWidgetController::stopCapture() {
  decoding = false;
  if (captureSession) captureSession->stopRunning();
  if (prevLayer) prevLayer->removeFromSuperview();
  prevLayer.reset();
  captureSession.reset();
}

// The delegate comes last: by then the camera is off and wasCancelled is set, and nothing here
// touches the page after the delegate may have dismissed it.
void ZXingWidgetController::cancelled() {
  stopCapture();
  wasCancelled = true;
  if (delegate) delegate->zxingControllerDidCancel(*this);
}

// Acts on the default camera directly and keeps no copy of the state; without a camera or a torch
// it does nothing.
void ZXingWidgetController::setTorch(bool on) {
  auto device = platform::ui::CaptureDevice::defaultVideoDevice();
  if (!device) return;
  device->lockForConfiguration();
  if (device->hasTorch()) device->setTorchMode(on ? platform::ui::TorchMode::On : platform::ui::TorchMode::Off);
  device->unlockForConfiguration();
}

bool ZXingWidgetController::torchIsOn() const {
  auto device = platform::ui::CaptureDevice::defaultVideoDevice();
  return device && device->hasTorch() && device->torchMode() == platform::ui::TorchMode::On;
}

std::string ZXingWidgetController::getPlatform() { return ZXingCapture::getPlatform(); }

// Exact matches on two model names; a failed platform lookup gives an empty name and so false.
bool ZXingWidgetController::fixedFocus() const {
  const std::string model = getPlatform();
  return model == "iPhone1,1" || model == "iPhone1,2";
}

void ZXingWidgetController::captureOutputDidOutputSampleBuffer(const platform::ui::VideoFrame& frame) {
  // Tested before the preview is updated, so after a hit the picture stands still on the frame
  // that was read.
  if (!decoding) return;
  if (prevLayer) prevLayer->image = frame.picture;
  ZXing::ImageView whole(frame.bgra.data(), frame.width, frame.height, ZXing::ImageFormat::BGRX, frame.bytesPerRow);
  ScanDecodeResult decoded = hybrid::decodeWithReaders(readers, whole);
  // A second try on the picture turned a quarter turn to the left.
  if (!decoded.decoded) decoded = hybrid::decodeWithReaders(readers, whole.rotated(270));
  // Stops further reading at once, before the queued request below has run.
  if (decoded.decoded) decoding = false;
  platform::RunLoop::main().performAfterDelay(platform::Clock::Duration::zero(), this, [this, decoded] {
    if (!decoded.decoded) {
      overlayView->setPoints(std::nullopt);
      return;
    }
    result = hybrid::parseResult(decoded.text);
    if (beepSound != -1) platform::SystemSounds::shared().playSystemSound(beepSound);
    overlayView->setPoints(decoded.points);
    platform::debugLog("self.decoder.result:%s", decoded.text.c_str());
    const std::string text = decoded.text;
    // A separate request lets the one that sets the marks finish before the delegate acts. It is
    // keyed by this too, so destroying the page withdraws it.
    platform::RunLoop::main().performAfterDelay(platform::Clock::Duration::zero(), this, [this, text] {
      if (delegate) delegate->zxingControllerDidScanResult(*this, text);
    });
  });
}

// Sets no title here, because viewDidLoad does that for this kind of page.
std::shared_ptr<QZZXingWidgetController> QZZXingWidgetController::make(ZXingDelegate* d, bool cancel, bool oneD) {
  auto page = std::make_shared<QZZXingWidgetController>(d, cancel, oneD, true);
  return page;
}

void QZZXingWidgetController::viewDidLoad() {
  ZXingWidgetController::viewDidLoad();
  navigationItem().titleView = titleLabel(platform::ui::Size{0, 0});
  OATool::setNavigationBackButtonMethodSelf(*this, [this] { backAction(); });
}

// Leaves by popping the page without a call to the delegate; capture then ends in
// viewDidDisappear. Outside a navigation controller it does nothing.
void QZZXingWidgetController::backAction() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
