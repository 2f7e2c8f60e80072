/*
 * Marks the camera input as present, creates the preview and passes each captured frame's picture
 * to it. addVideoInput and addVideoPreviewLayer both have to run before startRunning: without an
 * input it returns at once, and a preview created later is not the one the frame callback holds.
 * The orientation methods and screenLayer only place the preview and do nothing while there is
 * none. Destruction stops the session.
 */
#include "hybrid/ar/camera_controller.h"

#include "platform/console_log.h"
#include "platform/ui/screen.h"

namespace hybrid::ar {

VideoPreviewLayer::VideoPreviewLayer() : ImageView(platform::ui::Rect(0, 0, 0, 0)) {
  backgroundColor = platform::ui::Color::black();
  contentMode = platform::ui::ContentMode::ScaleAspectFill;
  clipsToBounds = true;
  userInteractionEnabled = false;
  accessibilityLabel = "camera preview";
}

std::string VideoPreviewLayer::consoleDescription() const {
  return image ? "camera picture" : "camera preview (no picture)";
}

CameraController::CameraController() : captureSession(std::make_shared<platform::ui::CaptureSession>()) {}

CameraController::~CameraController() {
  if (captureSession) captureSession->stopRunning();
}

void CameraController::addVideoInput() {
  auto device = platform::ui::CaptureDevice::defaultVideoDevice();
  if (!device) {
    platform::Console::log("Couldn't create video capture device");
    return;
  }
  if (!platform::ui::CaptureDevice::canMakeInput()) {
    platform::Console::log("Couldn't create video input");
    return;
  }
  if (has_input_) {  // the capture takes one camera input
    platform::Console::log("Couldn't add video input");
    return;
  }
  has_input_ = true;
}

void CameraController::addVideoPreviewLayer() {
  previewLayer = std::make_shared<VideoPreviewLayer>();
  previewLayer->contentMode = platform::ui::ContentMode::ScaleAspectFill;
  previewLayer->videoOrientation = kVideoPortrait;
}

void CameraController::setPortrait() {
  if (!previewLayer) return;
  previewLayer->videoOrientation = kVideoPortrait;
  previewLayer->setFrame(platform::ui::Rect(0, 0, platform::ui::Screen::width(), platform::ui::Screen::height()));
}

void CameraController::setLandscapeLeft() {
  if (!previewLayer) return;
  // The value is the opposite of the method's name: setLandscapeLeft stores 3 and
  // setLandscapeRight stores 4.
  previewLayer->videoOrientation = kVideoLandscapeRight;
  // Width and height change places for landscape: a screen reported as 400 by 800 gives a frame of
  // 800 by 400.
  previewLayer->setFrame(platform::ui::Rect(0, 0, platform::ui::Screen::height(), platform::ui::Screen::width()));
}

void CameraController::setLandscapeRight() {
  if (!previewLayer) return;
  previewLayer->videoOrientation = kVideoLandscapeLeft;
  previewLayer->setFrame(platform::ui::Rect(0, 0, platform::ui::Screen::height(), platform::ui::Screen::width()));
}

void CameraController::screenLayer(platform::ui::Rect rect) {
  if (!previewLayer) return;
  previewLayer->setBounds(platform::ui::Rect(0, 0, rect.size.width, rect.size.height));
  previewLayer->contentMode = platform::ui::ContentMode::ScaleAspectFill;
  // Bounds carry the size and the centre carries the place, so rect (10, 20, 100, 50) puts the
  // centre at (60, 45).
  previewLayer->setCenter(platform::ui::Point{rect.midX(), rect.midY()});
}

void CameraController::startRunning() {
  if (!has_input_ || !captureSession || captureSession->isRunning()) return;
  // The callback holds the preview weakly, so frames arriving after the preview is gone are
  // dropped. It is bound to the preview present at this moment; replacing previewLayer during a
  // run does not redirect the frames.
  std::weak_ptr<VideoPreviewLayer> layer = previewLayer;
  captureSession->startRunning([layer](const platform::ui::VideoFrame& frame) {
    if (auto l = layer.lock()) l->image = frame.picture;
  });
}

void CameraController::stopRunning() {
  if (captureSession) captureSession->stopRunning();
}

}  // namespace hybrid::ar
