// The points of the augmented-reality view: a point of interest
// (`Position`), where it lies as seen from an origin (`PoiItem`), a named
// source of points (`DataSource`, which fills itself with sample points),
// and the geometry of the view: what lies in the field of view, where it is
// drawn, the distance band, the marker scale and the radar's plot.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/location_services.h"

namespace hybrid::ar {

class Position;

struct GeoLocation {
  platform::Coordinate2D coordinate;
  double altitude = 0;
};

class PoiItem {
 public:
  // A viewing direction: no position and no location.
  static PoiItem initCoordinateWithRadialDistanceInclinationAzimuth(double d, double inclination, double azimuth);
  PoiItem() = default;
  PoiItem(double latitude, double longitude, double altitude, Position* position);

  double radialDistance = 0;
  double inclination = 0;
  double azimuth = 0;
  Position* position = nullptr;  // the owner
  std::optional<GeoLocation> geoLocation;

  void calibrateUsingOrigin(const GeoLocation& origin);
  static float angleFromCoordinateToCoordinate(const platform::Coordinate2D& first, const platform::Coordinate2D& second);
};

class DataSource;

class Position {
 public:
  Position(std::string title, std::string summary, std::string url, float latitude, float longitude, float altitude,
           DataSource* source);
  Position(const Position&) = delete;
  Position& operator=(const Position&) = delete;
  std::string title, summary, url;
  float latitude, longitude, altitude;
  DataSource* source;
  PoiItem poiItem;
  platform::Coordinate2D annotationCoordinate() const;
  static bool isImageUrl(const std::string& text);
};

class DataSource {
 public:
  static constexpr int kSampleCount = 40;
  DataSource(std::string title, std::string jsonUrl, bool locked);
  std::string title, jsonUrl;
  bool activated = true;
  bool locked = false;
  std::vector<std::unique_ptr<Position>> positions;
  // Replaces the positions by forty sample points (the feed entries are not
  // read beyond the first entry's logo).
  void refreshPositions(const std::vector<std::string>& entries, unsigned seed = 1);
  static bool isImageUrl(const std::string& text);
};

// The field of view and the tick's geometry.
struct Viewport {
  static constexpr double kHalfWidth = 0.25;
  static constexpr double kHalfHeight = 0.3696;
  static constexpr double kWidth = 0.5;
  static constexpr double kHeight = 0.7392;
  static constexpr double kEarthDiameterMeters = 12742008;
  static constexpr double kAltitudePoints = 50;

  static bool viewportContainsCoordinate(const PoiItem& view, const PoiItem& point, double altitudeValue);
  static platform::ui::Point pointInViewForCoordinate(const PoiItem& view, const PoiItem& point, double altitudeValue,
                                                      platform::ui::Size size);
  static double distanceBetweenOrderBy(double lat1, double lat2, double lon1, double lon2);
  // minDis < d <= maxDis (km), d in whole metres.
  static bool isNeedShow(double distanceMeters, int minDisKm, int maxDisKm);
  // 1 - minimumScaleFactor x (distance / maximumScaleDistance); full size
  // while no point has a distance (never a division by zero).
  static double markerScale(double radialDistance, double maximumScaleDistance, double minimumScaleFactor);
};

// The viewing direction from the sensors: the azimuth from a heading (a
// quarter turn more in landscape), the radar window's start from the true
// heading, and the tilt from the accelerations through two running filters.
class ViewingDirection {
 public:
  static double azimuthFromHeading(double magneticHeadingDegrees, bool landscape);
  static int referenceAngleFromHeading(double trueHeadingDegrees, bool landscape);
  // Feeds one acceleration (x in landscape, y otherwise, and z); gives the
  // viewing inclination.
  double inclinationFromAcceleration(double sideways, double z);
  double runningX = 0, runningZ = 0;
};

// The radar: where each point is plotted in the 60-point disc, or nothing
// when it lies farther than 26 points from the centre.
std::optional<platform::ui::Point> radarPlot(const PoiItem& item, float radiusKm);

}  // namespace hybrid::ar
