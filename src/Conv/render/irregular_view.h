// The picture of a picture message, clipped to the outline of a chat bubble:
// a polygon (its corners in the view's coordinates, in drawing order) whose
// corners are cut back by cornerRadius along both edges and rounded with a
// quadratic curve. setMask builds the outline from the points and applies
// it; without points the outline is empty and hides the whole picture.
// Once masked, the view's background colour too shows only inside the
// outline.
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/display_list.h"
#include "platform/ui/geometry.h"
#include "platform/ui/image_view.h"

namespace conv {

class IrregularView : public platform::ui::ImageView {
 public:
  IrregularView();
  explicit IrregularView(platform::ui::Rect frame);

  std::vector<platform::ui::Point> trackPoints;
  void setTrackPoints(std::vector<platform::ui::Point> points) { trackPoints = std::move(points); }
  // 0 or less: sharp corners.
  double cornerRadius = 0;
  double borderWidth = 0;
  std::optional<platform::ui::Color> borderColor;
  // The shadow the outline casts (a layer's shadow: none while the opacity
  // is 0; the radius is the blur in points).
  platform::ui::Color shadowColor = platform::ui::Color::black();
  platform::ui::Size shadowOffset{0, -3};
  double shadowOpacity = 0;
  double shadowRadius = 3;

  void setMask();
  // The outline the last setMask built; nothing before the first.
  const std::optional<platform::ui::Path>& tempPath() const { return temp_path_; }
  // The outline of the points with the radius.
  static platform::ui::Path outlineOfPoints(const std::vector<platform::ui::Point>& points,
                                            double radius);

  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;

 private:
  std::optional<platform::ui::Path> temp_path_;
  platform::ui::Color masked_background_ = platform::ui::Color::clear();
};

}  // namespace conv
