// The live camera picture behind the augmented-reality view: the capture of
// the device's default video camera and the full-screen preview it feeds.
// Camera problems are only written to the console; the preview then stays
// black and the rest of the view works.
#pragma once

#include <memory>

#include "platform/ui/capture_device.h"
#include "platform/ui/image_view.h"

namespace hybrid::ar {

enum VideoOrientation : int { kVideoPortrait = 1, kVideoLandscapeRight = 3, kVideoLandscapeLeft = 4 };

// The preview: the capture's frames aspect-filled into the layer's bounds.
class VideoPreviewLayer : public platform::ui::ImageView {
 public:
  VideoPreviewLayer();
  int videoOrientation = kVideoPortrait;
  std::string consoleDescription() const override;
};

class CameraController {
 public:
  CameraController();
  ~CameraController();
  CameraController(const CameraController&) = delete;
  CameraController& operator=(const CameraController&) = delete;

  std::shared_ptr<platform::ui::CaptureSession> captureSession;
  std::shared_ptr<VideoPreviewLayer> previewLayer;

  void addVideoInput();
  void addVideoPreviewLayer();
  void setPortrait();
  void setLandscapeLeft();
  void setLandscapeRight();
  void screenLayer(platform::ui::Rect rect);
  bool hasVideoInput() const { return has_input_; }

  // The capture with its frames going to the preview; nothing without an
  // input.
  void startRunning();
  void stopRunning();

 private:
  bool has_input_ = false;
};

}  // namespace hybrid::ar
