#include "Conv/render/irregular_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/graphics_context.h"

namespace conv {

using platform::ui::Path;
using platform::ui::Point;
using platform::ui::Rect;

namespace {

// An edge from a to b with `r` cut off both ends: its new start and end.
std::pair<Point, Point> shortenedEdge(Point a, Point b, double r) {
  const double sx = b.x > a.x ? 1 : -1;
  const double sy = b.y > a.y ? 1 : -1;
  if (a.y == b.y && a.x != b.x) {
    return {Point{a.x + r * sx, a.y}, Point{b.x - r * sx, b.y}};
  }
  if (a.x == b.x) {
    return {Point{a.x, a.y + r * sy}, Point{b.x, b.y - r * sy}};
  }
  const double k = (b.y - a.y) / (b.x - a.x);
  const double dx = std::sqrt(r * r / (1 + k * k));
  const double dy = std::abs(dx * k);
  return {Point{a.x + dx * sx, a.y + dy * sy}, Point{b.x - dx * sx, b.y - dy * sy}};
}

// Where the picture goes in the bounds, as the content mode says.
Rect imageRect(const platform::ui::Image& image, Rect bounds, platform::ui::ContentMode mode) {
  const auto size = image.size();
  if (size.width <= 0 || size.height <= 0) return bounds;
  using platform::ui::ContentMode;
  if (mode != ContentMode::ScaleAspectFit && mode != ContentMode::ScaleAspectFill) return bounds;
  const double sw = bounds.width() / size.width;
  const double sh = bounds.height() / size.height;
  const double s = mode == ContentMode::ScaleAspectFit ? std::min(sw, sh) : std::max(sw, sh);
  const double w = size.width * s;
  const double h = size.height * s;
  return Rect(bounds.midX() - w / 2, bounds.midY() - h / 2, w, h);
}

}  // namespace

IrregularView::IrregularView() { userInteractionEnabled = true; }
IrregularView::IrregularView(Rect frame) : ImageView(frame) { userInteractionEnabled = true; }

Path IrregularView::outlineOfPoints(const std::vector<Point>& points, double r) {
  Path path;
  const size_t n = points.size();
  if (n == 0) return path;
  if (r <= 0) {
    path.moveTo(points[0]);
    for (size_t i = 1; i < n; ++i) path.lineTo(points[i]);
    path.lineTo(points[0]);
    return path.close();
  }
  std::vector<Point> starts(n), ends(n);
  for (size_t i = 0; i < n; ++i) {
    std::tie(starts[i], ends[i]) = shortenedEdge(points[i], points[(i + 1) % n], r);
  }
  path.moveTo(ends[0]);
  // Each corner from P1 round to P0: a curve about the corner to the next
  // edge's start, then that edge.
  for (size_t k = 1; k <= n; ++k) {
    const size_t corner = k % n;
    path.quadTo(points[corner], starts[corner]);
    path.lineTo(ends[corner]);
  }
  return path.close();
}

void IrregularView::setMask() {
  temp_path_ = outlineOfPoints(trackPoints, cornerRadius);
  // The background goes inside the outline with the picture (a view's own
  // background would fill its whole rectangle).
  if (backgroundColor.alpha > 0) {
    masked_background_ = backgroundColor;
    backgroundColor = platform::ui::Color::clear();
  }
  setNeedsDisplay();
}

void IrregularView::drawRect(platform::ui::GraphicsContext& context, Rect rect) {
  // Unmasked, the view shows its picture as any image view does.
  if (!temp_path_) return;
  if (shadowOpacity > 0 && shadowColor.alpha > 0) {
    // The outline filled once under the picture casts the shadow around it.
    platform::ui::Color shade = shadowColor;
    shade.alpha *= std::min(shadowOpacity, 1.0);
    context.save();
    context.setShadow(shadowOffset, shadowRadius, shade);
    context.fillPath(*temp_path_, masked_background_.alpha > 0 ? masked_background_
                                                                 : platform::ui::Color::white());
    context.restore();
  }
  context.save();
  context.clipToPath(*temp_path_);
  if (masked_background_.alpha > 0) context.fillRect(rect, masked_background_);
  if (auto image = currentImage()) context.drawImage(image, imageRect(*image, rect, contentMode));
  context.restore();
  // One outline stroke for the current mask (a mask applied again replaces
  // it rather than stacking strokes of old outlines).
  if (borderColor && borderWidth > 0) context.strokePath(*temp_path_, *borderColor, borderWidth);
}

}  // namespace conv
