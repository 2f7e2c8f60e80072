/*
 * Turns a layer's colours into gradient stops and records them as one linear gradient over the
 * bounds, with the view passing its whole bounds to its layer.
 */
#include "platform/ui/gradient_layer.h"

#include "platform/ui/graphics_context.h"

namespace platform::ui {

std::vector<GradientStop> GradientLayer::stops() const {
  std::vector<GradientStop> out;
  const size_t n = colors_.size();
  if (n == 0) return out;
  // Handled apart because even spacing would divide by n - 1, which is zero here.
  if (n == 1) return {{0, colors_[0]}, {1, colors_[0]}};
  const bool placed = locations.size() == n;
  for (size_t i = 0; i < n; ++i) {
    // Three colours without usable locations land at 0, 0.5 and 1.
    const double at = placed ? locations[i] : static_cast<double>(i) / static_cast<double>(n - 1);
    out.push_back({at, colors_[i]});
  }
  return out;
}

void GradientLayer::drawInContext(GraphicsContext& context, Rect bounds) const {
  std::vector<GradientStop> s = stops();
  if (s.empty()) return;
  const auto at = [&](Point unit) {
    // In bounds at (10, 20) sized 100 by 50, the unit point (0.5, 1) becomes (60, 70).
    return Point{bounds.minX() + unit.x * bounds.width(), bounds.minY() + unit.y * bounds.height()};
  };
  context.drawLinearGradient(bounds, at(startPoint), at(endPoint), std::move(s));
}

void GradientLayerView::drawRect(GraphicsContext& context, Rect) { gradientLayer_->drawInContext(context, bounds()); }

}  // namespace platform::ui
