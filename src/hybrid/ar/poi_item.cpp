/*
 * Makes items, either as a bare direction or at a place, and measures the latter from an origin. A
 * placed item starts with distance, inclination and azimuth at 0; calibrateUsingOrigin fills them
 * in and has to run again when the origin moves.
 */
#include "hybrid/ar/poi_item.h"

#include <cmath>

namespace hybrid::ar {

std::shared_ptr<PoiItem> PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(double d, double inclination,
                                                                                     double azimuth) {
  auto p = std::make_shared<PoiItem>();
  p->radialDistance = d;
  p->inclination = inclination;
  p->azimuth = azimuth;
  return p;
}

std::shared_ptr<PoiItem> PoiItem::initWithLatitudeLongitudeAltitudePosition(double latitude, double longitude,
                                                                            double altitude,
                                                                            const std::shared_ptr<Position>& position) {
  auto p = std::make_shared<PoiItem>();
  platform::Location g;
  g.coordinate = {latitude, longitude};
  g.altitude = altitude;
  g.horizontalAccuracy = 1.0;
  g.verticalAccuracy = 1.0;
  p->geo_location_ = g;
  p->position = position;
  return p;
}

float PoiItem::angleFromCoordinateToCoordinate(const platform::Coordinate2D& f, const platform::Coordinate2D& s) {
  const float dLon = static_cast<float>(s.longitude - f.longitude);
  const float dLat = static_cast<float>(s.latitude - f.latitude);
  // Equal longitudes would divide by zero below, so due south gives pi here, and due north or the
  // same place gives 0.
  if (dLon == 0) return dLat < 0 ? static_cast<float>(M_PI) : 0.0f;
  // atan covers half a turn, so a lies in the eastern half and western targets get pi more.
  // Differences of 1 and 1 give pi/4 (north-east); dLat 1 with dLon -1 gives 3pi/4 + pi = 7pi/4
  // (north-west).
  const float a = static_cast<float>(M_PI / 2) - std::atan(dLat / dLon);
  return dLon > 0 ? a : a + static_cast<float>(M_PI);
}

void PoiItem::calibrateUsingOrigin(const platform::Location& o) {
  if (!geo_location_) return;
  const platform::Location& g = *geo_location_;
  const double b = o.distanceFromLocation(g);
  const double h = o.altitude - g.altitude;
  // An item 300 m away and 400 m higher or lower is at 500 m.
  radialDistance = std::sqrt(b * b + h * h);
  // At the origin itself there is no elevation to speak of (and no ratio).
  const double a = radialDistance > 0 ? std::sin(std::fabs(h) / radialDistance) : 0.0;
  inclination = o.altitude > g.altitude ? -a : a;
  azimuth = angleFromCoordinateToCoordinate(o.coordinate, g.coordinate);
}

}  // namespace hybrid::ar
