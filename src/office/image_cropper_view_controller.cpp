/*
 * Lays a picture in a scroll view exactly as large as the crop frame, so panning and pinching move
 * it under a frame that stands still. viewDidLoad fits and centres the picture, then stacks the
 * overlay, the frame picture and the buttons above it. Zoom callbacks lead to centerPicture, which
 * keeps a small picture in the middle by way of insets. On OK, getSubImage turns the scroll offset
 * and the zoomed frame into pixels through cropPixelsInPicture and cuts them from the original
 * image. The outcome goes to the delegate, which also has to close the screen.
 */
#include "office/image_cropper_view_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/graphics_context.h"

namespace {

using platform::ui::Rect;

// Half-dark over everything but the crop frame.
class CropOverlayView : public platform::ui::View {
 public:
  CropOverlayView(Rect frame, Rect window) : platform::ui::View(frame), window_(window) {
    // The overlay covers the whole screen above the scroll view; taking touches here would keep
    // pans and pinches from reaching the picture.
    userInteractionEnabled = false;
    backgroundColor = platform::ui::Color::clear();
  }
  void drawRect(platform::ui::GraphicsContext& context, Rect) override {
    const Rect b = bounds();
    const platform::ui::Color dark = platform::ui::Color::rgb255(0, 0, 0, 0.5);
    // The four strips meet without overlapping: top and bottom run the full width, the sides fill
    // just the window's height. An overlap would be darkened twice.
    context.fillRect(Rect(0, 0, b.width(), window_.minY()), dark);
    context.fillRect(Rect(0, window_.maxY(), b.width(), b.height() - window_.maxY()), dark);
    context.fillRect(Rect(0, window_.minY(), window_.minX(), window_.height()), dark);
    context.fillRect(Rect(window_.maxX(), window_.minY(), b.width() - window_.maxX(), window_.height()), dark);
  }
  std::string consoleDescription() const override { return "(裁剪框)"; }

 private:
  Rect window_;
};

}  // namespace

namespace office {

platform::ui::Rect cropPixelsInPicture(platform::ui::Size picturePixels, platform::ui::Size shownSize,
                                       platform::ui::Point pictureOrigin, platform::ui::Size cropSize) {
  // Guards the divisions below. A shown size of zero comes about when there is no picture to fit.
  if (picturePixels.width <= 0 || picturePixels.height <= 0 || shownSize.width <= 0 || shownSize.height <= 0) {
    return Rect();
  }
  const double sx = picturePixels.width / shownSize.width;
  // Pixels per point, zoom included. A 640 x 1704 pixel picture shown at 320 x 852 with its origin
  // at (0, -213) has a scale of 2 both ways; a 320 x 426 frame then gives the rectangle (0, 426,
  // 640, 852).
  const double sy = picturePixels.height / shownSize.height;
  // The frame in the picture's pixels, then cut to the picture.
  const double x0 = std::clamp(std::floor(-pictureOrigin.x * sx), 0.0, picturePixels.width);
  const double y0 = std::clamp(std::floor(-pictureOrigin.y * sy), 0.0, picturePixels.height);
  // The near edges round down and the far edges round up, so a pixel partly under the frame is
  // included.
  const double x1 = std::clamp(std::ceil((cropSize.width - pictureOrigin.x) * sx), 0.0, picturePixels.width);
  const double y1 = std::clamp(std::ceil((cropSize.height - pictureOrigin.y) * sy), 0.0, picturePixels.height);
  // A frame wholly beside the picture has both edges clamped to the same bound, which ends here.
  if (x1 <= x0 || y1 <= y0) return Rect();
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

}  // namespace office

// The limit is held at 1 or more, because the scroll view's minimum zoom is 1 and its maximum must
// not fall below that.
ImageCropperViewController::ImageCropperViewController(platform::ui::ImagePtr image, Rect frame,
                                                       double limitScaleRatio)
    : QZViewController("", std::nullopt),
      originalImage(std::move(image)),
      cropFrame(frame),
      limitRatio(std::max(1.0, limitScaleRatio)) {}

ImageCropperViewController::~ImageCropperViewController() {
  // The scroll view is shared and may outlive this controller, while its delegate is a plain
  // pointer to it.
  if (scrollView) scrollView->scrollDelegate = nullptr;
}

unsigned ImageCropperViewController::supportedInterfaceOrientations() { return platform::ui::kOrientationMaskPortrait; }

void ImageCropperViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  navigationItem().leftBarButtonItems.clear();
  auto root = view();
  root->backgroundColor = platform::ui::Color::black();
  root->clipsToBounds = true;
  const Rect b = root->bounds();
  // The picture starts as wide as the frame, centred on it from top to bottom.
  const platform::ui::Size own = originalImage ? originalImage->size() : platform::ui::Size{0, 0};
  // The width always fills the frame and the height follows the picture's proportions; a missing
  // picture gives zero and avoids the division.
  fittedSize = own.width > 0 ? platform::ui::Size{cropFrame.width(), own.height * cropFrame.width() / own.width}
                             : platform::ui::Size{0, 0};
  scrollView = std::make_shared<platform::ui::ScrollView>(cropFrame);
  // The scroll view is no larger than the crop frame, so the picture must be allowed to show
  // beyond it, under the half-dark overlay. The root view does the clipping.
  scrollView->clipsToBounds = false;
  scrollView->showsHorizontalScrollIndicator = false;
  scrollView->showsVerticalScrollIndicator = false;
  scrollView->alwaysBounceVertical = true;
  scrollView->alwaysBounceHorizontal = true;
  scrollView->minimumZoomScale = 1;
  scrollView->maximumZoomScale = limitRatio;
  scrollView->scrollDelegate = this;
  showImgView = std::make_shared<platform::ui::ImageView>(Rect(0, 0, fittedSize.width, fittedSize.height));
  showImgView->image = originalImage;
  showImgView->accessibilityLabel = "裁剪的图片";
  scrollView->addSubview(showImgView);
  scrollView->setContentSize(fittedSize);
  root->addSubview(scrollView);
  centerPicture();
  // Runs after centerPicture, which leaves a tall picture's offset alone but for clamping. A
  // height of 852 in a frame of 426 starts at offset 213.
  if (fittedSize.height > cropFrame.height()) {
    scrollView->setContentOffset({0, (fittedSize.height - cropFrame.height()) / 2});
  }

  overlayView = std::make_shared<CropOverlayView>(b, cropFrame);
  root->addSubview(overlayView);
  ratioView = std::make_shared<platform::ui::ImageView>(cropFrame);
  ratioView->accessibilityLabel = "pic_capture";
  ratioView->userInteractionEnabled = false;
  // The frame's picture from the bundle; without that artwork a thin white
  // outline marks the frame, so the picture under it stays in sight.
  if (auto frameImage = platform::ui::Image::bundleImageNamed("pic_capture")) {
    ratioView->image = frameImage;
  } else {
    ratioView->borderWidth = 1;
    ratioView->borderColor = platform::ui::Color::white();
  }
  root->addSubview(ratioView);

  // Buttons join the root last, so they lie above the overlay and are not dimmed.
  auto button = [&](const std::string& title, Rect frame) {
    auto btn = std::make_shared<platform::ui::Button>(platform::ui::ButtonType::Custom, frame);
    btn->setTitle(title);
    btn->setTitleColor(platform::ui::Color::white());
    btn->titleLabel().font = platform::ui::Font::systemFont(18);
    btn->backgroundColor = platform::ui::Color::black();
    root->addSubview(btn);
    return btn;
  };
  const double y = b.height() - kButtonBarHeightPoints;
  cancelButton = button("Cancel", Rect(0, y, 100, kButtonBarHeightPoints));
  cancelButton->addTarget([this](platform::ui::Control&) { cancel(); }, platform::ui::kTouchUpInside, this);
  confirmButton = button("OK", Rect(b.width() - 100, y, 100, kButtonBarHeightPoints));
  confirmButton->addTarget([this](platform::ui::Control&) { confirm(); }, platform::ui::kTouchUpInside, this);
}

void ImageCropperViewController::centerPicture() {
  if (!scrollView || !showImgView) return;
  const platform::ui::Size shown = showImgView->frame().size;
  const double dy = std::max(0.0, (cropFrame.height() - shown.height) / 2);
  const double dx = std::max(0.0, (cropFrame.width() - shown.width) / 2);
  // Half of the spare room goes on each side as an inset. A picture 240 points tall in a frame of
  // 426 gets 93 above and below; zoomed to 480 it gets 0. The insets are set first because the
  // offset is then clamped against them.
  scrollView->contentInset = platform::ui::EdgeInsets{dy, dx, dy, dx};
  scrollView->setContentOffset(scrollView->clampedOffset(scrollView->contentOffset()));
}

platform::ui::View* ImageCropperViewController::viewForZoomingInScrollView(platform::ui::ScrollView&) {
  // Zooming changes this view's frame, which centerPicture and getSubImage read as the shown size.
  return showImgView.get();
}

void ImageCropperViewController::scrollViewDidZoom(platform::ui::ScrollView&) { centerPicture(); }

void ImageCropperViewController::scrollViewDidEndZoomingWithViewAtScale(platform::ui::ScrollView&, platform::ui::View*,
                                                                       double) {
  centerPicture();
}

platform::ui::ImagePtr ImageCropperViewController::getSubImage() const {
  if (!originalImage || !scrollView || !showImgView) return nullptr;
  const platform::ui::Point offset = scrollView->contentOffset();
  const Rect shown = showImgView->frame();
  // The picture's corner seen from the frame's corner. Scrolled down by 213, it lies at -213; with
  // a top inset of 93 and offset -93, it lies at 93.
  const platform::ui::Point origin{shown.minX() - offset.x, shown.minY() - offset.y};
  const Rect pixels = office::cropPixelsInPicture(
      {static_cast<double>(originalImage->pixelWidth()), static_cast<double>(originalImage->pixelHeight())},
      shown.size, origin, cropFrame.size);
  if (pixels.isEmpty()) return nullptr;
  return originalImage->cropped(pixels);
}

void ImageCropperViewController::confirm() {
  auto edited = getSubImage();
  // With nothing under the frame, OK counts as a cancellation, so the delegate still gets an
  // answer.
  if (!edited) return cancel();
  if (delegate) delegate->imageCropperDidFinished(*this, edited);
}

void ImageCropperViewController::cancel() {
  if (delegate) delegate->imageCropperDidCancel(*this);
}
