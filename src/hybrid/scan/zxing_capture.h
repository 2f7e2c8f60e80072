// The capture engine that turns the back camera into a QR code scanner. It
// owns the camera session, the view that shows the live picture and the
// scanner overlay. Each frame is cut down to the part under the overlay's
// window (with a margin) and read for QR codes; the first text read is
// handed to the delegate half a second after the overlay marks the symbol.
// One appearance of the page yields at most one result. A page makes the
// engine, puts its show view into its own view and forwards its appearance
// events.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <ZXing/ImageView.h>

#include "hybrid/scan/format_reader_manager.h"
#include "hybrid/scan/parsed_result.h"
#include "hybrid/scan/qz_overlay_view.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/image_view.h"

class ZXingCapture;

class ZXingCaptureDelegate {
 public:
  virtual ~ZXingCaptureDelegate() = default;
  virtual void zxingCaptureDidSuccessString(ZXingCapture& capture, const std::string& text) = 0;
};

namespace hybrid {
// Margin around the window that is decoded too, in points (half each side).
inline constexpr double kScanMarginPoints = 80;
// From the frame being shown until the delegate hears of its result.
inline constexpr double kResultNotifyDelaySeconds = 0.5;

// The frame pixels that lie under a rectangle of the preview, the preview
// showing the frame aspect-filled (scaled to cover the view, centred, the
// overflow cut off); clipped to the frame.
platform::ui::Rect framePixelsUnderViewRect(platform::ui::Size viewSize, platform::ui::Rect viewRect, int frameWidth,
                                            int frameHeight);
// The other way: a frame pixel's place in the preview, in points.
platform::ui::Point viewPointOfFramePixel(platform::ui::Size viewSize, platform::ui::Point pixel, int frameWidth,
                                          int frameHeight);
}  // namespace hybrid

class ZXingCapture {
 public:
  ZXingCapture(ZXingCaptureDelegate* delegate, bool oneDMode);
  static std::unique_ptr<ZXingCapture> initWithDelegateOneDMode(ZXingCaptureDelegate* delegate, bool oneDMode) {
    return std::make_unique<ZXingCapture>(delegate, oneDMode);
  }
  ~ZXingCapture();
  ZXingCapture(const ZXingCapture&) = delete;
  ZXingCapture& operator=(const ZXingCapture&) = delete;

  void zxingCaptureViewWillAppear();
  void zxingCaptureViewDidAppear();
  void zxingCaptureViewDidDisappear();
  void startCapture();
  void stopCapture();
  void setDescriptionText(const std::string& text);
  void setTorch(bool on);
  void setAutoTorch(bool on);
  bool torchIsOn() const;
  static std::string getPlatform();
  // The preset a new session captures at.
  static platform::ui::CaptureSessionPreset sessionPresetFor(const platform::ui::CaptureSession& session);

  // One camera frame (the session calls it on the main run loop).
  void captureOutputDidOutputSampleBuffer(const platform::ui::VideoFrame& frame);

  ZXingCaptureDelegate* delegate = nullptr;  // not owned
  std::shared_ptr<platform::ui::View> showView;
  std::filesystem::path sound;
  int32_t beepSound = -1;
  bool oneDMode = false;
  bool decoding = false;
  std::vector<FormatReaderPtr> readers;
  // The parsed form of the last result (the delegate hears its text as
  // read).
  std::optional<hybrid::ParsedResult> result;
  std::shared_ptr<QZOverlayView> overlayView;
  std::unique_ptr<platform::ui::CaptureSession> captureSession;
  // The live picture, aspect-filled into the show view.
  std::shared_ptr<platform::ui::ImageView> prevLayer;

  // The frame pixels decoded for a frame of the size (tests and the bench).
  platform::ui::Rect decodeRegionForFrame(int frameWidth, int frameHeight) const;
  // The picture the decoder reads of a frame: the region above, and in
  // one-dimensional mode the band turned to lie along the reader's rows.
  // A view of the frame's own pixels; nothing when the region is empty.
  std::optional<ZXing::ImageView> decodedPictureOfFrame(const platform::ui::VideoFrame& frame) const;
  // Turns as seen on the screen, positive clockwise: -90 degrees (a quarter
  // turn back) and 180 degrees. The turned picture is a view of the same
  // pixels, of the turned size.
  static ZXing::ImageView CGImageRotated90(const ZXing::ImageView& picture);
  static ZXing::ImageView CGImageRotated180(const ZXing::ImageView& picture);
  uint64_t decodedFrames() const { return decoded_frames_; }

 private:
  void presentResultForString(const std::string& text);
  void presentResultPointsForImage(const std::vector<platform::ui::Point>& points);
  void notifyDelegate(const std::string& text);
  void decoderDidDecode(const ScanDecodeResult& decoded, platform::ui::Rect region, int frameWidth, int frameHeight);
  void decoderFailedToDecode();
  // A point the decoder found on its way to a symbol (in the decoded
  // picture's pixels) goes to the overlay.
  void decoderFoundPossibleResultPoint(platform::ui::Point point, platform::ui::Rect region, int frameWidth,
                                       int frameHeight);
  // A point of the decoded region, as the overlay marks it in its window.
  platform::ui::Point windowPointOfRegionPixel(platform::ui::Point pixel, platform::ui::Rect region, int frameWidth,
                                               int frameHeight) const;
  uint64_t decoded_frames_ = 0;
};
