#include "FileAssistant/zooming_photo_page.h"

#include <chrono>

#include "platform/ui/image_view.h"
#include "platform/ui/touch.h"

using namespace platform::ui;

namespace fileassistant {

namespace {
constexpr auto kTrackingRecheck = std::chrono::milliseconds(20);
}  // namespace

ZoomingPhotoPage::ZoomingPhotoPage(Rect frame) : ScrollView(frame) {
  userInteractionEnabled = true;
  clipsToBounds = true;
  scrollDelegate = this;
  contentMode = ContentMode::Center;
  maximumZoomScale = kMaximumZoom;
  minimumZoomScale = 1.0;
  // A flick over a zoomed picture coasts only a little.
  decelerationRate = kDecelerationRate;
  setContentSize(frame.size);
  image_view_ = std::make_shared<ImageView>(Rect(0, 0, frame.width(), frame.height()));
  image_view_->contentMode = ContentMode::ScaleAspectFit;
  image_view_->backgroundColor = Color::clear();
  addSubview(image_view_);
}

ZoomingPhotoPage::~ZoomingPhotoPage() { stopTapTimer(); }

void ZoomingPhotoPage::resetZoom() {
  is_zoomed_ = false;
  stopTapTimer();
  setZoomScale(minimumZoomScale, false);
  const Rect f = frame();
  zoomToRect(Rect(0, 0, f.width(), f.height()), false);
  setContentSize(Size{f.width() * zoomScale(), f.height() * zoomScale()});
}

void ZoomingPhotoPage::setFrame(Rect frame) {
  const Point origin = image_view_ ? image_view_->frame().origin : Point{};
  ScrollView::setFrame(frame);
  if (!image_view_) return;
  const Size zoomed{frame.width() * zoomScale(), frame.height() * zoomScale()};
  setContentSize(zoomed);
  image_view_->setFrame(Rect(origin.x, origin.y, zoomed.width, zoomed.height));
  layoutPageParts(frame.size);
}

Rect ZoomingPhotoPage::zoomRectForDoubleTapAt(Point p) const {
  const Rect f = frame();
  const double w = f.width() / maximumZoomScale;
  const double h = f.height() / maximumZoomScale;
  double x = p.x - w * 0.5;
  double y = p.y - h * 0.5;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (x + w > f.width()) x = f.width() - w;
  if (y + h > f.height()) y = f.height() - h;
  return Rect(x, y, w, h);
}

void ZoomingPhotoPage::touchesBegan(const Touch& t) {
  if (t.tapCount == 2) doubleTapAt(t.locationInView(this));
}

void ZoomingPhotoPage::doubleTapAt(Point p) {
  // The first tap's timer goes: a double tap is never a single one.
  stopTapTimer();
  if (!is_zoomed_) {
    is_zoomed_ = true;
    zoomToRect(zoomRectForDoubleTapAt(p), true);
  } else {
    is_zoomed_ = false;
    setZoomScale(minimumZoomScale, true);
  }
}

void ZoomingPhotoPage::touchesEnded(const Touch& t) {
  if (t.tapCount != 1) return;
  stopTapTimer();
  startTapTimer();
}

void ZoomingPhotoPage::startTapTimer() {
  // One shot, half a second after the finger lifts; a second tap within it
  // arrives with a tap count of 2 and cancels it.
  tap_timer_ = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(static_cast<int>(kTapSeconds * 1000)), false, [this] { tapTimerFired(); });
}

void ZoomingPhotoPage::stopTapTimer() {
  if (tap_timer_ && tap_timer_->isValid()) tap_timer_->invalidate();
  tap_timer_.reset();
}

void ZoomingPhotoPage::tapTimerFired() {
  // The tap timer runs in the default mode: while a finger drags a scroll
  // view it waits, and fires once the drag has ended.
  if (ScrollView::anyTracking()) {
    tap_timer_ = platform::RunLoop::main().scheduleTimer(kTrackingRecheck, false, [this] { tapTimerFired(); });
    return;
  }
  tap_timer_.reset();
  pageTapped();
}

View* ZoomingPhotoPage::viewForZoomingInScrollView(ScrollView&) { return image_view_.get(); }

void ZoomingPhotoPage::scrollViewDidEndZoomingWithViewAtScale(ScrollView&, View*, double) {
  is_zoomed_ = zoomScale() != minimumZoomScale;
}

}  // namespace fileassistant
