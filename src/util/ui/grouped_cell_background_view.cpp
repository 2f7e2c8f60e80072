// The grouped-style cell background: its outline by the row's position and
// its drawing.
#include "util/ui/grouped_cell_background_view.h"

#include <numbers>

#include "platform/ui/graphics_context.h"

using namespace platform::ui;

Path GroupedCellBackgroundView::outline() const {
  const double w = bounds().width(), h = bounds().height(), r = cornerRadiusPoints;
  constexpr double pi = std::numbers::pi;
  Path path;
  switch (shape) {
    case Shape::All:
      path.addRoundedRect(Rect(0, 0, w, h), r);
      break;
    case Shape::Top:
      // Starts at the bottom left and ends at the bottom right without closing, which leaves the
      // bottom edge out of the stroke.
      path.moveTo(Point{0, h});
      path.arc(Point{r, r}, r, pi, 1.5 * pi);
      path.arc(Point{w - r, r}, r, 1.5 * pi, 2 * pi);
      path.lineTo(Point{w, h});
      break;
    case Shape::Bottom:
      path.moveTo(Point{0, 0});
      // Here the angles fall, hence the false flag. With r = 6 and h = 44 the centre is (6, 38),
      // and the arc runs from (0, 38) to (6, 44).
      path.arc(Point{r, h - r}, r, pi, 0.5 * pi, false);
      path.arc(Point{w - r, h - r}, r, 0.5 * pi, 0, false);
      path.lineTo(Point{w, 0});
      break;
    case Shape::None:
      path.addRect(Rect(0, 0, w, h));
      break;
  }
  return path;
}

void GroupedCellBackgroundView::drawRect(GraphicsContext& context, Rect rect) {
  View::drawRect(context, rect);
  const Path path = outline();
  // Filled before it is stroked, so that the fill does not cover the inner half of the line.
  context.fillPath(path, fillColor);
  context.strokePath(path, strokeColor);
}
