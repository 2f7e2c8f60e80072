// The full-screen picture cropper: the picture pans and pinches under a
// fixed crop frame (a clear window in a half-dark overlay, with the frame
// picture drawn round it) between its fitted size and a zoom limit, and
// springs back over the frame when let go. "OK" hands the part of the
// picture under the frame to the delegate, "Cancel" reports cancellation.
#pragma once

#include <memory>

#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/scroll_view.h"
#include "shell/qz_view_controller.h"

class ImageCropperViewController;

// Every operation is optional.
class ImageCropperDelegate {
 public:
  virtual ~ImageCropperDelegate() = default;
  virtual void imageCropperDidFinished(ImageCropperViewController&, const platform::ui::ImagePtr& /*edited*/) {}
  virtual void imageCropperDidCancel(ImageCropperViewController&) {}
};

namespace office {
// The pixels of a picture under the crop frame. The picture is shown
// `shownSize` points large (its fitted size times the zoom) with its top
// left corner at `pictureOrigin` relative to the frame's top left corner;
// the result is kept inside the picture, so a picture smaller than the
// frame gives only what it has (an empty rectangle when none of it lies
// under the frame).
platform::ui::Rect cropPixelsInPicture(platform::ui::Size picturePixels, platform::ui::Size shownSize,
                                       platform::ui::Point pictureOrigin, platform::ui::Size cropSize);
}  // namespace office

class ImageCropperViewController : public QZViewController, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kCropTopPoints = 64;
  static constexpr double kCropHeightPoints = 426;
  static constexpr double kMaxZoom = 3;
  static constexpr double kButtonBarHeightPoints = 50;

  ImageCropperViewController(platform::ui::ImagePtr image, platform::ui::Rect cropFrame, double limitScaleRatio);
  ~ImageCropperViewController() override;

  void viewDidLoad() override;
  bool needAddLog() const override { return false; }
  bool shouldAutorotate() override { return false; }
  unsigned supportedInterfaceOrientations() override;

  // The buttons' actions.
  void confirm();
  void cancel();
  // The part of the picture under the crop frame now; nothing when none of
  // the picture lies under it.
  platform::ui::ImagePtr getSubImage() const;

  platform::ui::View* viewForZoomingInScrollView(platform::ui::ScrollView&) override;
  void scrollViewDidZoom(platform::ui::ScrollView&) override;
  void scrollViewDidEndZoomingWithViewAtScale(platform::ui::ScrollView&, platform::ui::View*, double) override;

  ImageCropperDelegate* delegate = nullptr;  // not owned
  platform::ui::ImagePtr originalImage;
  platform::ui::Rect cropFrame;
  double limitRatio;
  // The picture's size fitted to the crop frame's width, in points.
  platform::ui::Size fittedSize;

  std::shared_ptr<platform::ui::ScrollView> scrollView;
  std::shared_ptr<platform::ui::ImageView> showImgView;
  std::shared_ptr<platform::ui::View> overlayView;
  std::shared_ptr<platform::ui::ImageView> ratioView;
  std::shared_ptr<platform::ui::Button> cancelButton;
  std::shared_ptr<platform::ui::Button> confirmButton;

 private:
  // Centres a picture smaller than the frame on it.
  void centerPicture();
};
