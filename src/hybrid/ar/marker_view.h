// The marker of one point over the camera picture: the point's marker
// picture (when it has one) above its title and distance. Touches on a
// marker stop there. The view's layer transform (scale with distance, a
// turn towards the edges) shows through its flat part.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/transform3d.h"
#include "platform/ui/view.h"

namespace hybrid::ar {

class MarkerView : public platform::ui::View {
 public:
  static constexpr double kWidthPoints = 120;
  static constexpr double kHeightPoints = 64;
  MarkerView();

  std::shared_ptr<platform::ui::Label> titleLabel;
  std::string url;
  std::shared_ptr<platform::ui::View> viewTouched;
  std::shared_ptr<platform::ui::ImageView> markerImageView;

  const platform::ui::Transform3D& layerTransform() const { return layer_transform_; }
  void setLayerTransform(const platform::ui::Transform3D& t);

  void touchesBegan(const platform::ui::Touch&) override {}
  void touchesMoved(const platform::ui::Touch&) override {}
  void touchesEnded(const platform::ui::Touch&) override {}
  void touchesCancelled(const platform::ui::Touch&) override {}
  std::string consoleDescription() const override;

 private:
  platform::ui::Transform3D layer_transform_;
};

}  // namespace hybrid::ar
