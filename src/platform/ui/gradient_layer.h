// A gradient layer, and a view backed by one. The layer paints a linear
// gradient over the bounds it is drawn in: its colours, first at the start
// point, spread evenly along the way or placed at `locations` (fractions of
// the way, one per colour; a list of another length is not used). The start
// and end points are in the unit square of the bounds, top centre to bottom
// centre unless set. A layer without colours paints nothing; one colour
// fills the bounds with that colour.
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/display_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

namespace platform::ui {

class GraphicsContext;

class GradientLayer {
 public:
  void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
  const std::vector<Color>& colors() const { return colors_; }

  std::vector<double> locations;
  Point startPoint{0.5, 0};
  Point endPoint{0.5, 1};

  // The stops the colours make (empty without colours).
  std::vector<GradientStop> stops() const;
  void drawInContext(GraphicsContext& context, Rect bounds) const;

 private:
  std::vector<Color> colors_;
};

// A view whose backing layer is a gradient layer: what it shows of its own
// is the layer, over its bounds.
class GradientLayerView : public View {
 public:
  using View::View;
  GradientLayer& gradientLayer() { return *gradientLayer_; }
  const GradientLayer& gradientLayer() const { return *gradientLayer_; }
  void drawRect(GraphicsContext& context, Rect rect) override;

 private:
  std::shared_ptr<GradientLayer> gradientLayer_ = std::make_shared<GradientLayer>();
};

}  // namespace platform::ui
