// Where a point of interest lies as seen from an origin: its straight-line
// distance, its elevation and its bearing. The augmented-reality view also
// uses a bare item (no position, no location) as its viewing direction.
#pragma once

#include <memory>
#include <optional>

#include "platform/location_manager.h"
#include "platform/ui/geometry.h"

namespace hybrid::ar {

class Position;

class PoiItem {
 public:
  // A viewing direction: no position and no location.
  static std::shared_ptr<PoiItem> initCoordinateWithRadialDistanceInclinationAzimuth(double radialDistance,
                                                                                     double inclination, double azimuth);
  // The item of a position at its place; the position is not owned.
  static std::shared_ptr<PoiItem> initWithLatitudeLongitudeAltitudePosition(double latitude, double longitude,
                                                                            double altitude,
                                                                            const std::shared_ptr<Position>& position);

  double radialDistance = 0;  // metres, the altitude difference included
  double inclination = 0;     // radians, negative when below the origin
  double azimuth = 0;         // radians clockwise from north, in [0, 2pi)
  std::weak_ptr<Position> position;
  const std::optional<platform::Location>& geoLocation() const { return geo_location_; }
  platform::ui::Point radarPos;  // kept for the radar; nothing sets or reads it

  // Measures the item from the origin; nothing without a location.
  void calibrateUsingOrigin(const platform::Location& origin);
  // The bearing from the first coordinate to the second (single precision).
  static float angleFromCoordinateToCoordinate(const platform::Coordinate2D& first,
                                               const platform::Coordinate2D& second);

 private:
  std::optional<platform::Location> geo_location_;
};

using PoiItemPtr = std::shared_ptr<PoiItem>;

}  // namespace hybrid::ar
