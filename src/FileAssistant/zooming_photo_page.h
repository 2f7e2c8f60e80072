// A full-screen picture page that zooms between 1x and 3x: a double tap
// zooms in on the tapped point and the next one zooms back out; a single
// tap, told from the first tap of a double tap by a half-second timer, is
// the page's tap (pageTapped). The pages of the picked-picture preview and
// of the picture viewer are such pages.
#pragma once

#include <memory>

#include "platform/run_loop.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/touch.h"

namespace platform::ui {
class ImageView;
}

namespace fileassistant {

class ZoomingPhotoPage : public platform::ui::ScrollView, public platform::ui::ScrollViewDelegate {
 public:
  static constexpr double kMaximumZoom = 3.0;
  static constexpr double kTapSeconds = 0.5;
  static constexpr double kDecelerationRate = 0.85;

  explicit ZoomingPhotoPage(platform::ui::Rect frame);
  ~ZoomingPhotoPage() override;

  platform::ui::ImageView& imageView() const { return *image_view_; }
  bool isZoomed() const { return is_zoomed_; }
  bool hasPendingTap() const { return tap_timer_ && tap_timer_->isValid(); }

  // Back to 1x at once, a pending single tap dropped.
  void resetZoom();
  // Resizes the page, keeping its zoom.
  void setFrame(platform::ui::Rect frame) override;
  // What a double tap at the point (page coordinates) does: zooms in on it,
  // or back out when zoomed.
  void doubleTapAt(platform::ui::Point p);
  // The rectangle a double tap at the point zooms to (page coordinates).
  platform::ui::Rect zoomRectForDoubleTapAt(platform::ui::Point p) const;

  void touchesBegan(const platform::ui::Touch& t) override;
  void touchesEnded(const platform::ui::Touch& t) override;

  // ScrollViewDelegate (its own)
  platform::ui::View* viewForZoomingInScrollView(platform::ui::ScrollView&) override;
  void scrollViewDidEndZoomingWithViewAtScale(platform::ui::ScrollView&, platform::ui::View*, double) override;

 protected:
  // A single tap, half a second after the finger lifted.
  virtual void pageTapped() {}
  // Where the page's parts follow a new frame (after the picture view did).
  virtual void layoutPageParts(platform::ui::Size size) { (void)size; }

 private:
  void startTapTimer();
  void stopTapTimer();
  void tapTimerFired();

  std::shared_ptr<platform::ui::ImageView> image_view_;
  bool is_zoomed_ = false;
  std::shared_ptr<platform::Timer> tap_timer_;
};

}  // namespace fileassistant
