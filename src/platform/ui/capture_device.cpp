#include "platform/ui/capture_device.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/debug_log.h"

namespace platform::ui {

namespace {

struct CameraState {
  std::mutex mutex;
  std::vector<VideoFramePtr> frames;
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
  if (!s.device) s.device = std::make_shared<CaptureDevice>();
  return s.device;
}

bool CaptureDevice::canMakeInput() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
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
    std::sort(files.begin(), files.end());
  } else if (std::filesystem::is_regular_file(fileOrFolder, ec)) {
    files.push_back(fileOrFolder);
  }
  std::vector<VideoFramePtr> frames;
  for (const auto& f : files) {
    if (auto frame = VideoFrame::fromImage(CaptureDevice::pictureSeenByCamera(Image::fromFile(f)))) {
      frames.push_back(std::move(frame));
    }
  }
  if (frames.empty()) {
    debugLog("camera: no picture in %s", fileOrFolder.string().c_str());
    return false;
  }
  setFrames(std::move(frames));
  return true;
}

ImagePtr CaptureDevice::pictureSeenByCamera(const ImagePtr& picture) {
  if (!picture || picture->pixelWidth() <= 0 || picture->pixelHeight() <= 0) return nullptr;
  const double w = picture->pixelWidth(), h = picture->pixelHeight();
  const double fit = std::min({1.0, kFrameWidthPixels / w, kFrameHeightPixels / h});
  Canvas sensor(kFrameWidthPixels, kFrameHeightPixels);
  sensor.fill(Color::white());
  const Size shown{w * fit, h * fit};
  sensor.drawImage(*picture, Rect((kFrameWidthPixels - shown.width) / 2, (kFrameHeightPixels - shown.height) / 2,
                                  shown.width, shown.height));
  auto frame = sensor.image();
  return frame;
}

void CaptureDevice::setFrames(std::vector<VideoFramePtr> frames) {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  frames.erase(std::remove(frames.begin(), frames.end(), nullptr), frames.end());
  s.frames = std::move(frames);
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
  if (!hasTorch) s.torch = TorchMode::Off;
}

void CaptureDevice::reset() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.frames.clear();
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

VideoFramePtr CaptureDevice::frameAtTick(uint64_t tick) {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.frames.empty()) return nullptr;
  return s.frames[tick % s.frames.size()];
}

size_t CaptureDevice::frameCount() {
  CameraState& s = camera();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.frames.size();
}

CaptureSession::~CaptureSession() { stopRunning(); }

bool CaptureSession::startRunning(FrameHandler handler) {
  if (isRunning()) return true;
  if (!CaptureDevice::canMakeInput()) return false;
  handler_ = std::move(handler);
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
  if (busy_ || !handler_) return;  // a late frame is dropped
  VideoFramePtr frame = CaptureDevice::frameAtTick(tick_++);
  if (!frame) return;
  busy_ = true;
  ++delivered_;
  FrameHandler handler = handler_;  // the handler may stop the session
  handler(*frame);
  busy_ = false;
}

}  // namespace platform::ui
