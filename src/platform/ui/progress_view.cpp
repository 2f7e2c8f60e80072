/*
 * Shows determinate progress as a bar or a ring, each from a stored fraction. The setters clamp
 * that fraction and request a redraw. Drawing then reads it back, the bar through progressRect and
 * the ring through endAngle, painting the track first and the done part over it. The console
 * strings are built from the same fraction.
 */
#include "platform/ui/progress_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui/graphics_context.h"

namespace platform::ui {

namespace {

// Not-a-number is caught first because std::clamp would hand it straight back, its comparisons all
// being false.
double clamp01(double v) { return std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0); }

// Rounds to the nearest whole percent, so 0.996 already reads 100%.
std::string percent(double p) { return std::to_string(static_cast<int>(std::lround(p * 100))) + "%"; }

}  // namespace

ProgressView::ProgressView(ProgressViewStyle style)
    : View(Rect(0, 0, 150, style == ProgressViewStyle::Bar ? kBarHeightPoints : kDefaultHeightPoints)),
      style_(style) {
  userInteractionEnabled = false;
}

ProgressView::ProgressView(Rect frame) : ProgressView(ProgressViewStyle::Default) { setFrame(frame); }

void ProgressView::setProgress(double progress, bool) {
  progress_ = clamp01(progress);
  setNeedsDisplay();
}

Rect ProgressView::progressRect() const {
  Rect b = bounds();
  return Rect(b.minX(), b.minY(), b.width() * progress_, b.height());
}

std::string ProgressView::bar(int cells) const { return consoleProgressBar(progress_, cells); }

Size ProgressView::sizeThatFits(Size size) const {
  double h = style_ == ProgressViewStyle::Bar ? kBarHeightPoints : kDefaultHeightPoints;
  // Without a positive width on offer the current width stays; the offered height is ignored.
  return Size{size.width > 0 ? size.width : frame().width(), h};
}

void ProgressView::drawRect(GraphicsContext& context, Rect rect) {
  double radius = rect.height() / 2;
  if (trackImage) {
    context.drawImage(trackImage, rect);
  } else {
    context.fillRoundedRect(rect, radius, trackTintColor);
  }
  Rect done = progressRect();
  if (done.width() <= 0) return;
  if (progressImage) {
    context.drawImage(progressImage, done);
  } else {
    context.fillRoundedRect(done, radius, progressTintColor);
  }
}

ProgressRing::ProgressRing() : ProgressRing(Rect(0, 0, 40, 40)) {}

ProgressRing::ProgressRing(Rect frame) : View(frame) {
  userInteractionEnabled = false;
  opaque = false;
}

void ProgressRing::setProgress(double progress, bool) {
  progress_ = clamp01(progress);
  setNeedsDisplay();
}

double ProgressRing::radius() const {
  Rect b = bounds();
  // The stroke straddles the radius, so half the line width is held back: 40 points with a 3 point
  // line give 18.5, and the outer edge lands on 20. A line wider than the view gives zero, not a
  // negative radius.
  return std::max(0.0, (std::min(b.width(), b.height()) - lineWidth) / 2);
}

double ProgressRing::endAngle() const { return 2 * std::numbers::pi * progress_; }

void ProgressRing::drawRect(GraphicsContext& context, Rect rect) {
  Point c{rect.midX(), rect.midY()};
  // Turns endAngle, counted from the top, into the context's angles: at 0.25 the arc runs from
  // -pi/2 to 0, a quarter turn clockwise.
  constexpr double top = -std::numbers::pi / 2;
  context.strokeArc(c, radius(), 0, 2 * std::numbers::pi, true, trackColor, lineWidth);
  if (progress_ > 0) {
    context.strokeArc(c, radius(), top, top + endAngle(), true, progressColor, lineWidth, true);
  }
  if (!centerText.empty()) {
    AttributedString s(centerText);
    s.defaultFont = font;
    s.defaultColor = textColor;
    TextLayout layout(s, Size{0, 0}, 1);
    Size size = layout.size();
    context.drawTextLayout(layout, Point{c.x - size.width / 2, c.y - size.height / 2});
  }
}

std::string ProgressRing::consoleDescription() const {
  std::string s = "progress ring " + percent(progress_);
  if (!centerText.empty()) s += " \"" + centerText + "\"";
  return s;
}

}  // namespace platform::ui
