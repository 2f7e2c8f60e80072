/*
 * Turns finger movement into a mask of rubbed pixels and reports when enough of the cover is gone.
 * resetSTScratchView builds a fresh ScratchSurface and must run before there is anything to rub; a
 * mask view set earlier is kept and applied then. Touches draw strokes into the surface's mask,
 * and the end of a touch measures it, stores the share in the card's curPercent and calls
 * scratchViewComplete, which may tell the delegate. The surface points back to its card without
 * owning it, so the card clears that pointer when it replaces the surface or is destroyed.
 */
#include "Utils/scratch_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/console_log.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/touch.h"

using platform::ui::Point;
using platform::ui::Rect;

ScratchSurface::ScratchSurface(Rect frame, double brush, ScratchView* owner)
    : View(frame), brush_(brush), owner_(owner), scale_(platform::ui::Screen::kScale) {
  resetMask();
}

void ScratchSurface::resetMask() {
  width_ = static_cast<int>(std::lround(frame().size.width * scale_));
  height_ = static_cast<int>(std::lround(frame().size.height * scale_));
  mask_.assign(static_cast<size_t>(std::max(0, width_) * std::max(0, height_)), 0);  // all covered
  drawn_mask_ = {};
  setNeedsDisplay();
}

platform::ui::LayerMask ScratchSurface::currentMask() const {
  // A surface smaller than one pixel has no mask to build. Otherwise the image is made once and
  // reused until drawn_mask_ is emptied, which whatever changes mask_ must do.
  if (width_ < 1 || height_ < 1) return {};
  if (!drawn_mask_) {
    // White in the mask takes the cover away: its alpha is the mask turned over.
    std::vector<uint8_t> rgba(mask_.size() * 4, 0);
    for (size_t i = 0; i < mask_.size(); ++i) rgba[i * 4 + 3] = static_cast<uint8_t>(255 - mask_[i]);
    drawn_mask_.contents = std::make_shared<platform::ui::Image>(width_, height_, scale_, std::move(rgba));
    // The image is counted in pixels but its frame in points, hence the division by the scale.
    drawn_mask_.frame = Rect(0, 0, width_ / scale_, height_ / scale_);
  }
  return drawn_mask_;
}

void ScratchSurface::setFrame(Rect frame) {
  View::setFrame(frame);
  // What was rubbed stays rubbed: a new size keeps the part of the mask
  // that still lies on the surface, and a move keeps all of it.
  const int w = static_cast<int>(std::lround(frame.size.width * scale_));
  const int h = static_cast<int>(std::lround(frame.size.height * scale_));
  // Comparing pixel sizes lets a plain move return with the mask and its drawn image untouched.
  if (w == width_ && h == height_) return;
  std::vector<uint8_t> kept(static_cast<size_t>(std::max(0, w) * std::max(0, h)), 0);
  for (int y = 0; y < std::min(h, height_); ++y) {
    for (int x = 0; x < std::min(w, width_); ++x) {
      // Source and target rows have different lengths, so each index uses its own width. Both
      // start at the top left corner, and newly gained area stays 0, covered.
      kept[static_cast<size_t>(y * w + x)] = mask_[static_cast<size_t>(y * width_ + x)];
    }
  }
  width_ = w;
  height_ = h;
  mask_ = std::move(kept);
  drawn_mask_ = {};
  setNeedsDisplay();
}

void ScratchSurface::setCover(std::shared_ptr<View> container, Rect maskFrame) {
  if (cover_) cover_->removeFromSuperview();
  cover_ = std::move(container);
  mask_frame_ = maskFrame;
  if (cover_) {
    // Touches must reach the surface, not the cover lying on it.
    cover_->userInteractionEnabled = false;
    // The cover is the container's picture: its content from its own
    // corner, wherever the container's frame was put.
    cover_->setFrame(Rect(0, 0, cover_->frame().width(), cover_->frame().height()));
    addSubview(cover_);
  }
}

uint8_t ScratchSurface::maskAt(double x, double y) const {
  const int px = static_cast<int>(x * scale_), py = static_cast<int>(y * scale_);
  // Points outside the surface read as still covered.
  if (px < 0 || py < 0 || px >= width_ || py >= height_) return 0;
  return mask_[static_cast<size_t>(py * width_ + px)];
}

void ScratchSurface::stroke(Point from, Point to) {
  // A round-capped line: every pixel within half the brush of the segment.
  const double r = brush_ * scale_ / 2;
  const double ax = from.x * scale_, ay = from.y * scale_, bx = to.x * scale_, by = to.y * scale_;
  // The box around the stroke is cut to the surface, which keeps the mask index below in range. A
  // stroke wholly outside leaves the loops empty.
  const int x0 = std::max(0, static_cast<int>(std::floor(std::min(ax, bx) - r)));
  const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(std::max(ax, bx) + r)));
  const int y0 = std::max(0, static_cast<int>(std::floor(std::min(ay, by) - r)));
  const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(std::max(ay, by) + r)));
  const double dx = bx - ax, dy = by - ay, len2 = dx * dx + dy * dy;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      // t is the pixel centre's projection on the segment, 0 at its start and 1 at its end; a
      // segment without length uses 0 and draws a disc. The clamp makes the round caps: from (0,0)
      // to (10,0), centre (12.5,0.5) gives 1.25, clamped to 1, and a squared distance of 6.5,
      // inside a radius of 3.
      double t = len2 > 0 ? ((cx - ax) * dx + (cy - ay) * dy) / len2 : 0;
      t = std::clamp(t, 0.0, 1.0);
      const double ex = ax + t * dx - cx, ey = ay + t * dy - cy;
      if (ex * ex + ey * ey <= r * r) mask_[static_cast<size_t>(y * width_ + x)] = 255;
    }
  }
  drawn_mask_ = {};
  setNeedsDisplay();
}

// Nothing is rubbed yet; this sets where the first stroke starts.
void ScratchSurface::touchesBegan(const platform::ui::Touch& t) { last_ = t.locationInView(this); }

void ScratchSurface::touchesMoved(const platform::ui::Touch& t) {
  const Point now = t.locationInView(this);
  stroke(last_, now);
  last_ = now;
}

double ScratchSurface::measuredShare() const {
  // The area is offset from the mask view's frame, not from the surface's corner.
  const int x0 = static_cast<int>(scale_ * (mask_frame_.origin.x + kAreaXPoints));
  const int y0 = static_cast<int>(scale_ * (mask_frame_.origin.y + kAreaYPoints));
  const int w = static_cast<int>(scale_ * kAreaWidthPoints), h = static_cast<int>(scale_ * kAreaHeightPoints);
  int found = 0;
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      // Pixels beyond the surface are not found but still count in the total. At a scale of 2 the
      // area is 190 x 56 = 10640 pixels, so a share above one half needs more than 5320 rubbed.
      if (x >= 0 && y >= 0 && x < width_ && y < height_ && mask_[static_cast<size_t>(y * width_ + x)] != 0) ++found;
    }
  }
  platform::Console::log("cvframe:" + platform::ui::toString(mask_frame_));
  char line[96];
  std::snprintf(line, sizeof line, "total:%d, totalValid:%d", w * h, found);
  platform::Console::log(line);
  return w * h > 0 ? static_cast<double>(found) / (w * h) : 0;
}

void ScratchSurface::touchesEnded(const platform::ui::Touch& t) {
  // The last stretch is drawn before measuring, so even a tap without movement leaves a dot.
  touchesMoved(t);
  if (!owner_) return;
  owner_->curPercent = static_cast<float>(measuredShare());
  // This stays the last statement: a delegate that resets the card replaces this surface.
  owner_->scratchViewComplete();
}

ScratchView::~ScratchView() {
  if (sv) sv->ownerGone();
}

void ScratchView::resetSTScratchView() {
  if (sv) {
    sv->removeFromSuperview();
    sv->ownerGone();
  }
  sv = std::make_shared<ScratchSurface>(Rect(0, 0, frame().size.width, frame().size.height), sizeBrush, this);
  addSubview(sv);
  // The new surface has no cover yet, so the remembered mask view is put on it again.
  if (maskView) setMaskView(maskView);
  showResult = true;
}

void ScratchView::setMaskView(std::shared_ptr<View> view) {
  maskView = std::move(view);
  if (!sv || !maskView) return;
  auto container = std::make_shared<View>(frame());
  container->backgroundColor = platform::ui::Color::clear();
  if (maskView->superview() != container.get()) maskView->removeFromSuperview();
  container->addSubview(maskView);
  // The mask view's frame goes along because it places the measured area.
  sv->setCover(container, maskView->frame());
}

void ScratchView::setContentView(std::shared_ptr<View> view) {
  if (contentView) contentView->removeFromSuperview();
  contentView = std::move(view);
  if (!contentView) return;
  // Content goes above the background, or to the very bottom without one, so it lies under the
  // surface in either case.
  if (backgroundView && backgroundView->superview() == this) {
    insertSubviewAboveSubview(contentView, backgroundView.get());
  } else {
    insertSubviewAtIndex(contentView, 0);
  }
}

void ScratchView::setBackgroundView(std::shared_ptr<View> view) {
  if (backgroundView) backgroundView->removeFromSuperview();
  backgroundView = std::move(view);
  if (!backgroundView) return;
  // Index 0 keeps the background beneath content that was set earlier.
  insertSubviewAtIndex(backgroundView, 0);
  backgroundView->setCenter({bounds().midX(), bounds().midY()});
}

void ScratchView::setSizeBrush(float brush) {
  sizeBrush = brush;
  if (sv) sv->setSizeBrush(brush);
}

void ScratchView::setFrame(Rect frame) {
  View::setFrame(frame);
  if (sv) sv->setFrame(Rect(0, 0, frame.size.width, frame.size.height));
}

void ScratchView::scratchViewComplete() {
  // The share must exceed the limit; exactly 0.5 against the default does not complete.
  if (curPercent > validPercent) scratchViewCompleteWith(true);
}

void ScratchView::scratchViewCompleteWith(bool) {
  // The lock keeps the delegate alive during the call. Without a delegate showResult stays true,
  // so a later touch can still report.
  auto told = delegate.lock();
  if (!showResult || !told) return;
  told->scratchViewComplete(*this);
  showResult = false;
}
