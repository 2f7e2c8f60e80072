// The back camera as a video source, for scanning: a capture session that
// delivers one frame per tick of the platform clock, on the main run loop,
// as 32-bit BGRA pixels (little-endian, the first byte of each 32-bit word
// blue, the last skipped). The stand-in's frames are decoded from picture
// files that a test or the console feeds it: one file is shown on every
// tick; a folder's pictures follow one another by name, one per tick, and
// start again after the last. The camera sees a fed picture as if it were
// held in front of it: at the middle of a white frame of the camera's size
// (upright, as a phone held in portrait shows it), at its own size, or
// scaled down when it is larger than the frame. Without fed pictures the device has no
// camera. Access can be denied or restricted, and the torch is a state of
// the device that the application sets and reads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"

namespace platform::ui {

enum class CameraAuthorizationStatus { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };
enum class TorchMode { Off = 0, On = 1, Auto = 2 };
// The sizes a session can capture at. The stand-in's medium frames are the
// camera's own size (kFrameWidthPixels x kFrameHeightPixels); the 960 x 540
// frames come upright, 540 wide and 960 high.
enum class CaptureSessionPreset { Medium, IFrame960x540 };

// One video frame. `picture` is the same frame as an image, for the preview.
struct VideoFrame {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<uint8_t> bgra;
  ImagePtr picture;

  // The frame of a picture (its pixels as BGRA).
  static std::shared_ptr<const VideoFrame> fromImage(const ImagePtr& image);
};
using VideoFramePtr = std::shared_ptr<const VideoFrame>;

class CaptureDevice {
 public:
  // Time between two frames while a session runs (30 frames a second).
  static constexpr Clock::Duration kFrameInterval = std::chrono::microseconds(33333);
  static constexpr int kFrameWidthPixels = 720;
  static constexpr int kFrameHeightPixels = 1280;

  // The camera; nothing when the device has none (no pictures fed).
  static std::shared_ptr<CaptureDevice> defaultVideoDevice();
  // Whether an input can be made from the default device: a camera and
  // access not denied or restricted.
  static bool canMakeInput();
  static CameraAuthorizationStatus authorizationStatus();

  // Feeding. A picture file or a folder of PNG and JPEG pictures; false (and
  // nothing changed) when there is no decodable picture there.
  static bool setFrameSource(const std::filesystem::path& fileOrFolder);
  // The frame the camera makes of a fed picture, at the camera's own size or
  // at a preset's.
  static ImagePtr pictureSeenByCamera(const ImagePtr& picture);
  static ImagePtr pictureSeenByCamera(const ImagePtr& picture, CaptureSessionPreset preset);
  // The frame size of a preset, in pixels (width x height, upright).
  static Size framePixelSize(CaptureSessionPreset preset);
  // Frames made by a test, used as they are; an empty list leaves the device without camera.
  static void setFrames(std::vector<VideoFramePtr> frames);
  static void setAuthorizationStatus(CameraAuthorizationStatus status);
  static void setHasTorch(bool hasTorch);
  // Back to the start-up state: no camera, access not determined, a torch
  // that is off.
  static void reset();

  bool hasTorch() const;
  TorchMode torchMode() const;
  // Needs the configuration lock; a device without a torch keeps "off".
  void setTorchMode(TorchMode mode);
  bool lockForConfiguration();
  void unlockForConfiguration();

  // The frame a session delivers at the given tick (tests and sessions).
  // Fed pictures are seen at the preset's size; frames a test made are
  // delivered as they are, whatever the preset.
  static VideoFramePtr frameAtTick(uint64_t tick, CaptureSessionPreset preset = CaptureSessionPreset::Medium);
  static size_t frameCount();

 private:
  bool locked_ = false;
};

// A running capture: between startRunning and stopRunning the handler gets
// one frame per tick on the main run loop. Frames are never queued: a tick
// whose handler is still busy is dropped, as a late frame is.
class CaptureSession {
 public:
  using FrameHandler = std::function<void(const VideoFrame&)>;
  CaptureSession() = default;
  ~CaptureSession();
  CaptureSession(const CaptureSession&) = delete;
  CaptureSession& operator=(const CaptureSession&) = delete;

  // False (and nothing runs) when no input can be made.
  bool startRunning(FrameHandler handler);
  void stopRunning();
  bool isRunning() const { return timer_ != nullptr; }
  // The stand-in's camera supports both presets.
  bool canSetSessionPreset(CaptureSessionPreset preset) const;
  CaptureSessionPreset sessionPreset = CaptureSessionPreset::Medium;
  uint64_t deliveredFrames() const { return delivered_; }

 private:
  void tick();
  FrameHandler handler_;
  std::shared_ptr<platform::Timer> timer_;
  uint64_t tick_ = 0;
  uint64_t delivered_ = 0;
  bool busy_ = false;
};

}  // namespace platform::ui
