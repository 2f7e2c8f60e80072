/*
 * Takes camera frames from a capture session, reads the part under the overlay's window and passes
 * one text to the delegate. The session's callback shows each frame in the preview and, while
 * decoding is set, crops and reads it at once. The outcome is queued on the main run loop, where
 * it becomes marks on the overlay, a stored result and a delayed delegate call. The decoding flag
 * ties this together: the did-appear call sets it, and a hit or stopCapture clears it. Queued
 * requests and the session callback hold a bare this, so both must end before the object does.
 */
#include "hybrid/scan/zxing_capture.h"

#include <ZXing/ImageView.h>
#include <sys/utsname.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/system_sounds.h"
#include "platform/ui/screen.h"

using platform::ui::Point;
using platform::ui::Rect;
using platform::ui::Size;

namespace {

// The bars above the scanner: the status bar and the navigation bar.
constexpr double kBarsHeightPoints = 64;
// The band a one-dimensional scan reads across the window, in points.
constexpr double kOneDBandWidthPoints = 10;
// With a band 10 wide, an offset of 11 puts it from 11 to 1 points left of the line it is measured
// from.
constexpr double kOneDBandOffsetPoints = 11;
constexpr int32_t kLoadedSoundId = 1104;

// The larger ratio is the one that covers the view in both directions. A 480 x 360 frame in a 320
// x 416 view gives 0.667 and 1.156, so 1.156 is used and the width overflows. Callers must rule
// out a zero frame size first.
double aspectFillScale(Size view, int frameWidth, int frameHeight) {
  return std::max(view.width / frameWidth, view.height / frameHeight);
}

}  // namespace

namespace hybrid {

// Undoes the preview's scaling and centring. With a 320 x 416 view and a 480 x 360 frame the scale
// is 1.156 and ox is -117.3, so view x from 60 to 260 becomes frame x from 153 to 327. Edges are
// rounded outward so that partly covered pixels count. A rectangle wholly beside the frame is
// clamped to zero width or height, which callers must test for.
Rect framePixelsUnderViewRect(Size viewSize, Rect viewRect, int frameWidth, int frameHeight) {
  if (frameWidth <= 0 || frameHeight <= 0 || viewSize.width <= 0 || viewSize.height <= 0) return Rect();
  const double s = aspectFillScale(viewSize, frameWidth, frameHeight);
  const double ox = (viewSize.width - frameWidth * s) / 2;
  const double oy = (viewSize.height - frameHeight * s) / 2;
  double x0 = std::floor((viewRect.origin.x - ox) / s);
  double y0 = std::floor((viewRect.origin.y - oy) / s);
  double x1 = std::ceil((viewRect.origin.x + viewRect.size.width - ox) / s);
  double y1 = std::ceil((viewRect.origin.y + viewRect.size.height - oy) / s);
  x0 = std::clamp(x0, 0.0, double(frameWidth));
  y0 = std::clamp(y0, 0.0, double(frameHeight));
  x1 = std::clamp(x1, 0.0, double(frameWidth));
  y1 = std::clamp(y1, 0.0, double(frameHeight));
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Uses the same scale and centring offsets as framePixelsUnderViewRect, but without rounding or
// clamping, so a pixel in the cut-off overflow gets a place outside the view.
Point viewPointOfFramePixel(Size viewSize, Point pixel, int frameWidth, int frameHeight) {
  if (frameWidth <= 0 || frameHeight <= 0) return Point{};
  const double s = aspectFillScale(viewSize, frameWidth, frameHeight);
  return Point{pixel.x * s + (viewSize.width - frameWidth * s) / 2, pixel.y * s + (viewSize.height - frameHeight * s) / 2};
}

}  // namespace hybrid

ZXingCapture::ZXingCapture(ZXingCaptureDelegate* d, bool oneD) : delegate(d), oneDMode(oneD) {
  const Rect bounds = platform::ui::Screen::bounds();
  const Rect frame(0, 0, bounds.size.width, bounds.size.height - kBarsHeightPoints);
  showView = std::make_shared<platform::ui::View>(frame);
  showView->backgroundColor = platform::ui::Color::clear();
  showView->opaque = false;
  beepSound = -1;
  decoding = false;
  // The overlay exists from construction, so its text can be set before the page appears, but it
  // joins the show view only in zxingCaptureViewDidAppear.
  overlayView = QZOverlayView::overlayViewWithFrameOneDMode(frame, oneDMode);
  // The engine reads QR codes only.
  if (auto qr = FormatReaderManager::sharedInstance().formatReaderWithType(FormatReaderManager::kFormatQRCode)) {
    readers.push_back(qr);
  }
}

ZXingCapture::~ZXingCapture() {
  // Queued results and the delayed delegate call are keyed by this; withdrawing them first keeps
  // them from running on a destroyed object.
  platform::RunLoop::main().cancelPerformRequests(this);
  stopCapture();
  delegate = nullptr;
}

// Must run before the first result if a beep is wanted, with the sound path already set. While
// beepSound is -1 the scan stays silent.
void ZXingCapture::zxingCaptureViewWillAppear() {
  if (sound.empty()) return;
  std::error_code ec;
  if (std::filesystem::is_regular_file(sound, ec)) {
    // The file is only checked for being there; the id stored is the constant, not one made from
    // the file.
    beepSound = kLoadedSoundId;
  } else {
    platform::debugLog("Problem loading nearSound.caf");
  }
}

void ZXingCapture::zxingCaptureViewDidAppear() {
  // Set before the session starts so that the first frame delivered is already read.
  decoding = true;
  startCapture();
  if (overlayView) {
    showView->addSubview(overlayView);
    // Clears marks left by an earlier appearance.
    overlayView->setPoints(std::nullopt);
  }
}

// A delegate call already queued is not withdrawn here; the destructor does that.
void ZXingCapture::zxingCaptureViewDidDisappear() {
  if (overlayView) overlayView->removeFromSuperview();
  stopCapture();
}

platform::ui::CaptureSessionPreset ZXingCapture::sessionPresetFor(const platform::ui::CaptureSession& session) {
  using platform::ui::CaptureSessionPreset;
  // 960 x 540 on tablets with a high-resolution screen, when the system has
  // that preset (from system 5 on) and the camera can take it.
  const auto& device = platform::ui::Device::current();
  // The session is asked last, and only on a device that passes the other tests; if one test
  // fails, Medium is used.
  const bool highResolutionTablet = !device.systemVersionBefore(5) && platform::ui::Screen::scale() > 1 &&
                                    device.isTablet() &&
                                    session.canSetSessionPreset(CaptureSessionPreset::IFrame960x540);
  return highResolutionTablet ? CaptureSessionPreset::IFrame960x540 : CaptureSessionPreset::Medium;
}

// An existing session and preview are reused, so a repeated call adds no second preview. It leaves
// decoding alone: called by itself after stopCapture, it brings back the picture but no reading.
void ZXingCapture::startCapture() {
  // Frames come at the preset's size (or as a test made them), which the
  // preview and the crop both follow.
  if (!captureSession) {
    captureSession = std::make_unique<platform::ui::CaptureSession>();
    captureSession->sessionPreset = sessionPresetFor(*captureSession);
  }
  if (!prevLayer) {
    prevLayer = std::make_shared<platform::ui::ImageView>(showView->bounds());
    prevLayer->contentMode = platform::ui::ContentMode::ScaleAspectFill;
    prevLayer->clipsToBounds = true;
    prevLayer->accessibilityLabel = "camera preview";
    // Index 0 keeps the preview beneath the overlay, whichever was added first.
    showView->insertSubviewAtIndex(prevLayer, 0);
  }
  captureSession->startRunning([this](const platform::ui::VideoFrame& frame) { captureOutputDidOutputSampleBuffer(frame); });
}

// May be called repeatedly, since the members are tested and then dropped. Dropping the session
// makes the next startCapture build a new one and choose its preset again.
void ZXingCapture::stopCapture() {
  decoding = false;
  if (captureSession) captureSession->stopRunning();
  if (prevLayer) prevLayer->removeFromSuperview();
  prevLayer.reset();
  captureSession.reset();
}

void ZXingCapture::setDescriptionText(const std::string& text) {
  if (overlayView) overlayView->setPromptText(text);
}

// The torch state is kept by the device, not here, so torchIsOn asks the device again. Without a
// camera or a torch nothing changes.
void ZXingCapture::setTorch(bool on) {
  auto device = platform::ui::CaptureDevice::defaultVideoDevice();
  if (!device) return;
  device->lockForConfiguration();
  if (device->hasTorch()) device->setTorchMode(on ? platform::ui::TorchMode::On : platform::ui::TorchMode::Off);
  device->unlockForConfiguration();
}

void ZXingCapture::setAutoTorch(bool on) {
  auto device = platform::ui::CaptureDevice::defaultVideoDevice();
  if (!device) return;
  device->lockForConfiguration();
  if (device->hasTorch()) device->setTorchMode(on ? platform::ui::TorchMode::Auto : platform::ui::TorchMode::Off);
  device->unlockForConfiguration();
}

// True for the On mode alone: after setAutoTorch(true) this answers false, even if the light
// happens to be lit.
bool ZXingCapture::torchIsOn() const {
  auto device = platform::ui::CaptureDevice::defaultVideoDevice();
  return device && device->hasTorch() && device->torchMode() == platform::ui::TorchMode::On;
}

// Asked of the system once per process and then kept; an empty string means the call failed.
std::string ZXingCapture::getPlatform() {
  static const std::string machine = [] {
    utsname u{};
    return uname(&u) == 0 ? std::string(u.machine) : std::string();
  }();
  return machine;
}

Rect ZXingCapture::decodeRegionForFrame(int frameWidth, int frameHeight) const {
  const Size viewSize = showView->bounds().size;
  Rect window = overlayView ? overlayView->cropRect : Rect();
  if (window.size.width <= 0 || window.size.height <= 0) {
    // Without a window: a margin-sized square at the centre of the preview.
    window = Rect(viewSize.width / 2, viewSize.height / 2, 0, 0);
  }
  // Half the margin goes on each side: 40 points, so a 200 x 200 window at (60, 100) becomes a 280
  // x 280 area at (20, 60).
  const double m = hybrid::kScanMarginPoints / 2;
  Rect area(window.origin.x - m, window.origin.y - m, window.size.width + 2 * m, window.size.height + 2 * m);
  if (oneDMode) {
    // A band 10 wide and as tall as the region, from the window's top, at
    // x = window x + region width / 2 - 11.
    const double cw = window.size.width + 2 * m, ch = window.size.height + 2 * m;
    // For that same window cw is 280, so the band starts at x = 60 + 140 - 11 = 189 and ends at
    // 199.
    area = Rect(window.origin.x + cw / 2 - kOneDBandOffsetPoints, window.origin.y, kOneDBandWidthPoints, ch);
  }
  return hybrid::framePixelsUnderViewRect(viewSize, area, frameWidth, frameHeight);
}

// ZXing counts degrees clockwise, so a quarter turn back is asked for as 270.
ZXing::ImageView ZXingCapture::CGImageRotated90(const ZXing::ImageView& picture) { return picture.rotated(270); }

ZXing::ImageView ZXingCapture::CGImageRotated180(const ZXing::ImageView& picture) { return picture.rotated(180); }

// The result borrows the frame's memory and must be used before the frame goes. The row stride is
// passed on because rows may be longer than the pixels they hold.
std::optional<ZXing::ImageView> ZXingCapture::decodedPictureOfFrame(const platform::ui::VideoFrame& frame) const {
  const Rect region = decodeRegionForFrame(frame.width, frame.height);
  if (region.size.width < 1 || region.size.height < 1) return std::nullopt;
  ZXing::ImageView picture(frame.bgra.data(), frame.width, frame.height, ZXing::ImageFormat::BGRX, frame.bytesPerRow);
  // The casts lose nothing, as the region's edges were already rounded to whole pixels.
  picture = picture.cropped(int(region.origin.x), int(region.origin.y), int(region.size.width), int(region.size.height));
  // A bar code is read across the band, so the band is turned to lie along
  // the reader's rows: a quarter turn back (-90 degrees), then a half turn.
  if (oneDMode) picture = CGImageRotated180(CGImageRotated90(picture));
  return picture;
}

void ZXingCapture::captureOutputDidOutputSampleBuffer(const platform::ui::VideoFrame& frame) {
  // The preview shows every frame, also after a result.
  if (prevLayer) prevLayer->image = frame.picture;
  if (!decoding) return;
  const std::optional<ZXing::ImageView> picture = decodedPictureOfFrame(frame);
  if (!picture) return;
  const Rect region = decodeRegionForFrame(frame.width, frame.height);
  ++decoded_frames_;
  ScanDecodeResult decoded = hybrid::decodeWithReaders(readers, *picture);
  // Cleared here rather than in the queued request, so that a frame arriving before that request
  // runs cannot produce a second result.
  if (decoded.decoded) decoding = false;
  // The decoder's answers come on the main run loop after this call: the
  // points it found on the way first, then the result or the failure.
  const int w = frame.width, h = frame.height;
  // The decoded values are copied into the request because the frame's pixels need not outlive
  // this call.
  platform::RunLoop::main().performAfterDelay(platform::Clock::Duration::zero(), this, [this, decoded, region, w, h] {
    for (const Point& p : decoded.possiblePoints) decoderFoundPossibleResultPoint(p, region, w, h);
    if (decoded.decoded) {
      decoderDidDecode(decoded, region, w, h);
    } else {
      decoderFailedToDecode();
    }
  });
}

Point ZXingCapture::windowPointOfRegionPixel(Point p, Rect region, int frameWidth, int frameHeight) const {
  // The overlay marks points turned a quarter turn, as a phone's sideways
  // camera sensor delivers them; the stand-in's frames come upright, so the
  // points are handed over turned back, and the marks land on the symbol.
  const Size viewSize = showView->bounds().size;
  const Rect window = overlayView ? overlayView->cropRect : Rect();
  const double cx = window.size.width / 2, cy = window.size.height / 2;
  Point v = hybrid::viewPointOfFramePixel(viewSize, Point{p.x + region.origin.x, p.y + region.origin.y}, frameWidth,
                                          frameHeight);
  Point q{v.x - window.origin.x, v.y - window.origin.y};
  // A counter-clockwise quarter turn about the window's centre, which the overlay's turn cancels.
  // In a 200 x 200 window, (30, 50) is handed over as (50, 170), while the centre (100, 100) stays
  // put.
  return Point{q.y - cy + cx, cx + cy - q.x};
}

void ZXingCapture::decoderFoundPossibleResultPoint(Point point, Rect region, int frameWidth, int frameHeight) {
  if (overlayView) overlayView->setPoint(windowPointOfRegionPixel(point, region, frameWidth, frameHeight));
}

// The final points replace the possible ones set just before. The text is copied because the
// decoded value belongs to a request that is over when the delay ends.
void ZXingCapture::decoderDidDecode(const ScanDecodeResult& decoded, Rect region, int frameWidth, int frameHeight) {
  presentResultForString(decoded.text);
  std::vector<Point> points;
  for (const Point& p : decoded.points) points.push_back(windowPointOfRegionPixel(p, region, frameWidth, frameHeight));
  presentResultPointsForImage(points);
  const std::string text = decoded.text;
  platform::RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(hybrid::kResultNotifyDelaySeconds)),
      this, [this, text] { notifyDelegate(text); });
}

// Since a hit stops decoding, later frames queue no failure that would wipe the marks of a result.
void ZXingCapture::decoderFailedToDecode() {
  if (overlayView) overlayView->setPoints(std::nullopt);
}

void ZXingCapture::presentResultForString(const std::string& text) {
  // Stored before the delay starts, so the delegate can read it when it is called.
  result = hybrid::parseResult(text);
  if (beepSound != -1) platform::SystemSounds::shared().playSystemSound(beepSound);
}

void ZXingCapture::presentResultPointsForImage(const std::vector<Point>& points) {
  if (overlayView) overlayView->setPoints(points);
}

void ZXingCapture::notifyDelegate(const std::string& text) {
  // The delegate is looked up only now, so one cleared during the delay is not called.
  if (delegate) delegate->zxingCaptureDidSuccessString(*this, text);
}
