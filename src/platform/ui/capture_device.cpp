/*
 * Simulates a camera from one process-wide state behind a mutex. Fed pictures are drawn on a white
 * canvas of the camera's size, turned into BGRA frames and stored; a test can also store finished
 * frames directly. A running session's repeating timer asks frameAtTick() for the next frame and
 * passes it to the handler after the mutex is released, so a handler may call the device
 * functions. The static functions work on the shared state, while the configuration lock is a flag
 * in each device object.
 */
#include "platform/ui/capture_device.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/debug_log.h"

namespace platform::ui {

namespace {

// The mutex is not recursive, so a function holding it must not call another that locks it. When
// `pictures` is not empty, its entry i belongs to frame i.
struct CameraState {
  std::mutex mutex;
  std::vector<VideoFramePtr> frames;
  // The fed pictures behind `frames` (none for frames a test made), and
  // their frames at the 960 x 540 preset, made on first use.
  std::vector<ImagePtr> pictures;
  // Either empty or as long as `pictures`; a null entry has not been made yet.
  std::vector<VideoFramePtr> iframeFrames;
  CameraAuthorizationStatus status = CameraAuthorizationStatus::NotDetermined;
  bool hasTorch = true;
  TorchMode torch = TorchMode::Off;
  std::shared_ptr<CaptureDevice> device;
};

CameraState& camera() {
  static CameraState state;
  return state;
}

}  // namespace

std::shared_ptr<const VideoFrame> VideoFrame::fromImage(const ImagePtr& image) {
  if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
  auto frame = std::make_shared<VideoFrame>();
  frame->width = image->pixelWidth();
  frame->height = image->pixelHeight();
  frame->bytesPerRow = frame->width * 4;
  frame->picture = image;
  const std::vector<uint8_t>& rgba = image->rgba();
  frame->bgra.resize(rgba.size());
  for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
    // Red and blue change places and alpha is forced to 255: the RGBA bytes 10, 20, 30, 128 become
    // 30, 20, 10, 255.
    frame->bgra[i] = rgba[i + 2];
    frame->bgra[i + 1] = rgba[i + 1];
    frame->bgra[i + 2] = rgba[i];
    frame->bgra[i + 3] = 0xff;
  }
  return frame;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultVideoDevice() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.frames.empty()) return nullptr;
  // Made once and kept even by reset(), so callers get the same object again after new frames are
  // fed.
  if (!s.device) s.device = std::make_shared<CaptureDevice>();
  return s.device;
}

bool CaptureDevice::canMakeInput() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Access that is not yet determined passes too; only a denied or restricted status blocks the
  // input.
  return !s.frames.empty() && s.status != CameraAuthorizationStatus::Denied &&
         s.status != CameraAuthorizationStatus::Restricted;
}

CameraAuthorizationStatus CaptureDevice::authorizationStatus() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.status;
}

bool CaptureDevice::setFrameSource(const std::filesystem::path& fileOrFolder) {
  std::error_code ec;
  std::vector<std::filesystem::path> files;
  if (std::filesystem::is_directory(fileOrFolder, ec)) {
    for (const auto& entry : std::filesystem::directory_iterator(fileOrFolder, ec)) {
      // Every file that decodes as a picture (a picture saved under a name
      // made from its text has no picture extension).
      if (entry.is_regular_file(ec)) files.push_back(entry.path());
    }
    // Directory iteration has no fixed order, so sorting is what makes the pictures follow one
    // another by name.
    std::sort(files.begin(), files.end());
  } else if (std::filesystem::is_regular_file(fileOrFolder, ec)) {
    files.push_back(fileOrFolder);
  }
  std::vector<VideoFramePtr> frames;
  std::vector<ImagePtr> pictures;
  for (const auto& f : files) {
    auto picture = Image::fromFile(f);
    // Both lists grow together, so their indexes match. The original picture is kept, not the
    // canvas, so the smaller preset is scaled from the full source.
    if (auto frame = VideoFrame::fromImage(CaptureDevice::pictureSeenByCamera(picture))) {
      frames.push_back(std::move(frame));
      pictures.push_back(std::move(picture));
    }
  }
  if (frames.empty()) {
    debugLog("camera: no picture in %s", fileOrFolder.string().c_str());
    return false;
  }
  // This must come before the pictures are stored, because setFrames() clears them. It also takes
  // the mutex itself, so the lock below can only follow it.
  setFrames(std::move(frames));
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.pictures = std::move(pictures);
  return true;
}

Size CaptureDevice::framePixelSize(CaptureSessionPreset preset) {
  if (preset == CaptureSessionPreset::IFrame960x540) return Size{540, 960};
  return Size{double(kFrameWidthPixels), double(kFrameHeightPixels)};
}

ImagePtr CaptureDevice::pictureSeenByCamera(const ImagePtr& picture) {
  return pictureSeenByCamera(picture, CaptureSessionPreset::Medium);
}

ImagePtr CaptureDevice::pictureSeenByCamera(const ImagePtr& picture, CaptureSessionPreset preset) {
  if (!picture || picture->pixelWidth() <= 0 || picture->pixelHeight() <= 0) return nullptr;
  const Size size = framePixelSize(preset);
  const double fw = size.width, fh = size.height;
  const double w = picture->pixelWidth(), h = picture->pixelHeight();
  // A 1440 x 1280 picture in a 720 x 1280 frame gets min(1, 0.5, 1) = 0.5 and is shown 720 x 640,
  // starting 320 down. The 1.0 keeps smaller pictures from being enlarged.
  const double fit = std::min({1.0, fw / w, fh / h});
  Canvas sensor{static_cast<int>(fw), static_cast<int>(fh)};
  sensor.fill(Color::white());
  const Size shown{w * fit, h * fit};
  sensor.drawImage(*picture, Rect((fw - shown.width) / 2, (fh - shown.height) / 2, shown.width, shown.height));
  auto frame = sensor.image();
  return frame;
}

void CaptureDevice::setFrames(std::vector<VideoFramePtr> frames) {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  // A list of nothing but nulls ends up empty and so counts as no camera.
  frames.erase(std::remove(frames.begin(), frames.end(), nullptr), frames.end());
  s.frames = std::move(frames);
  s.pictures.clear();
  s.iframeFrames.clear();
}

void CaptureDevice::setAuthorizationStatus(CameraAuthorizationStatus status) {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.status = status;
}

void CaptureDevice::setHasTorch(bool hasTorch) {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.hasTorch = hasTorch;
  // Removing the torch also switches it off, so a torch added again later starts off.
  if (!hasTorch) s.torch = TorchMode::Off;
}

void CaptureDevice::reset() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.frames.clear();
  s.pictures.clear();
  s.iframeFrames.clear();
  s.status = CameraAuthorizationStatus::NotDetermined;
  s.hasTorch = true;
  s.torch = TorchMode::Off;
}

bool CaptureDevice::hasTorch() const {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.hasTorch;
}

TorchMode CaptureDevice::torchMode() const {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.torch;
}

void CaptureDevice::setTorchMode(TorchMode mode) {
  // Without lockForConfiguration() on this same object the call changes nothing.
  if (!locked_) return;
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.hasTorch) s.torch = mode;
}

bool CaptureDevice::lockForConfiguration() {
  locked_ = true;
  return true;
}

void CaptureDevice::unlockForConfiguration() { locked_ = false; }

VideoFramePtr CaptureDevice::frameAtTick(uint64_t tick, CaptureSessionPreset preset) {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.frames.empty()) return nullptr;
  // Wraps round: with 3 frames, tick 7 gives index 1.
  const size_t i = tick % s.frames.size();
  // Frames set directly have no pictures, so the sizes differ and they are delivered unchanged for
  // either preset.
  if (preset == CaptureSessionPreset::Medium || s.pictures.size() != s.frames.size()) return s.frames[i];
  if (s.iframeFrames.size() != s.pictures.size()) s.iframeFrames.assign(s.pictures.size(), nullptr);
  // Each picture is converted at its first use and then reused. This runs with the mutex held, so
  // neither helper may lock it.
  if (!s.iframeFrames[i]) s.iframeFrames[i] = VideoFrame::fromImage(pictureSeenByCamera(s.pictures[i], preset));
  return s.iframeFrames[i] ? s.iframeFrames[i] : s.frames[i];
}

size_t CaptureDevice::frameCount() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.frames.size();
}

// The timer's callback holds a bare `this`, so it must be invalidated before the session goes
// away.
CaptureSession::~CaptureSession() { stopRunning(); }

bool CaptureSession::canSetSessionPreset(CaptureSessionPreset) const { return true; }

bool CaptureSession::startRunning(FrameHandler handler) {
  // Starting a running session keeps the old handler and position; the new handler is not used.
  if (isRunning()) return true;
  if (!CaptureDevice::canMakeInput()) return false;
  handler_ = std::move(handler);
  // Each start begins again at the first picture, while delivered_ goes on counting across runs.
  tick_ = 0;
  timer_ = RunLoop::main().scheduleTimer(CaptureDevice::kFrameInterval, true, [this] { tick(); });
  return true;
}

void CaptureSession::stopRunning() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  handler_ = nullptr;
}

void CaptureSession::tick() {
  // busy_ is set while the handler runs, so this matters when the handler itself runs the loop. A
  // dropped tick does not advance tick_, so no picture is skipped.
  if (busy_ || !handler_) return;  // a late frame is dropped
  VideoFramePtr frame = CaptureDevice::frameAtTick(tick_++, sessionPreset);
  if (!frame) return;
  busy_ = true;
  ++delivered_;
  FrameHandler handler = handler_;  // the handler may stop the session
  handler(*frame);
  busy_ = false;
}

}  // namespace platform::ui
