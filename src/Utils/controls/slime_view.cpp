/*
 * Draws a drop stretched between two points and tears it when it is pulled far enough. Points are
 * accepted and anything is drawn only in the stretching state. Reaching the maximum stretch
 * switches to shrinking, runs the callback and starts a delay that ends with the view hidden.
 * show() brings the drop back, since setState does not clear hidden.
 */
#include "Utils/controls/slime_view.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/run_loop.h"
#include "platform/ui/graphics_context.h"

using namespace platform::ui;

namespace {
constexpr double kRadiusPoints = 12;
const Color kDropColor = Color::rgb255(170, 170, 170);
}  // namespace

SlimeView::SlimeView(Rect frame) : View(frame) {
  backgroundColor = Color::clear();
  opaque = false;
  userInteractionEnabled = false;
}

double SlimeView::stretch() const { return std::hypot(end_.x - start_.x, end_.y - start_.y); }

void SlimeView::setStartPoint(Point p) {
  if (state_ != kStretching) return;
  // The drop moves with its start: the stretch it has stays, so that a
  // pull back shortens it from there rather than from nothing.
  end_ = Point{end_.x + (p.x - start_.x), end_.y + (p.y - start_.y)};
  // Assigned after end_, because the shift above needs the old start: moving the start from y 0 to
  // 5 takes an end at 20 to 25.
  start_ = p;
  setNeedsDisplay();
}

void SlimeView::setEndPoint(Point p) {
  if (state_ != kStretching) return;
  end_ = p;
  setNeedsDisplay();
  if (stretch() >= kMaximumStretchPoints) tear();
}

void SlimeView::setState(int s) {
  state_ = s;
  if (s == kGone) hidden = true;
  setNeedsDisplay();
}

void SlimeView::tear() {
  // Set before onTear runs, so that points sent from the callback are ignored unless it calls
  // show() first.
  state_ = kShrinking;
  end_ = start_;
  if (onTear) onTear();
  std::weak_ptr<View> weak = weak_from_this();
  platform::RunLoop::main().performAfterDelay(
      std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(kShrinkSeconds)), [weak] {
        auto s = std::static_pointer_cast<SlimeView>(weak.lock());
        // A drop that is stretching again when the delay ends stays visible.
        if (s && s->state_ == kShrinking) s->setState(kGone);
      });
}

void SlimeView::show() {
  state_ = kStretching;
  hidden = false;
  transform = AffineTransform::identity();
  end_ = start_;
  setNeedsDisplay();
}

void SlimeView::drawRect(GraphicsContext& context, Rect) {
  if (state_ != kStretching) return;
  // Runs from 0 to 1: a stretch of 22.5 points gives 0.5, so radii of 10.5 at the start and 7.8 at
  // the end.
  const double s = std::min(stretch() / kMaximumStretchPoints, 1.0);
  const double r0 = kRadiusPoints * (1 - 0.25 * s);
  const double r1 = kRadiusPoints * (1 - 0.7 * s);
  context.fillEllipse(Rect(start_.x - r0, start_.y - r0, 2 * r0, 2 * r0), kDropColor);
  if (s <= 0) return;
  Path neck;
  neck.moveTo(Point{start_.x - r0, start_.y});
  neck.lineTo(Point{end_.x - r1, end_.y});
  neck.lineTo(Point{end_.x + r1, end_.y});
  neck.lineTo(Point{start_.x + r0, start_.y});
  neck.close();
  context.fillPath(neck, kDropColor);
  context.fillEllipse(Rect(end_.x - r1, end_.y - r1, 2 * r1, 2 * r1), kDropColor);
}
