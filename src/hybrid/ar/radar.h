// The radar of the augmented-reality view: a 60-point disc with a dot for
// every loaded point around the user, north up, east right; and the
// field-of-view overlay over it, which dims the disc except a window (45
// degrees at first) in the viewing direction.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hybrid/ar/poi_item.h"
#include "platform/ui/view.h"

namespace hybrid::ar {

class Radar : public platform::ui::View {
 public:
  static constexpr double kCentrePoints = 30;
  // Dots farther from the centre than this are not drawn (the disc's rim).
  static constexpr double kPlotRadiusPoints = 26;
  static constexpr const char* kRadarPicture = "ar_radar";

  explicit Radar(platform::ui::Rect frame);
  std::vector<PoiItemPtr> pois;
  float radius = 0;  // km
  float range() const { return range_; }  // metres, set at each drawing

  // Where the item's dot goes in the radar's coordinates, or nothing when
  // it lies beyond the rim (or the radar has no radius to scale by).
  static std::optional<platform::ui::Point> plotPoint(const PoiItem& item, float radiusKm);
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;

 private:
  float range_ = 0;
};

class RadarViewPortView : public platform::ui::View {
 public:
  explicit RadarViewPortView(platform::ui::Rect frame);
  float newAngle = 45.0f;         // degrees: the window's width
  float referenceAngle = 247.5f;  // degrees: where the window starts
  void drawRect(platform::ui::GraphicsContext& context, platform::ui::Rect rect) override;
  std::string consoleDescription() const override;
  // The compass direction (degrees clockwise from north on the disc) that
  // the window's middle points to.
  double windowDirectionDegrees() const;
};

}  // namespace hybrid::ar
