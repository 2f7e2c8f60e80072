/*
 * Places geographic points in a camera view and on a small radar disc. calibrateUsingOrigin turns
 * a location seen from an origin into distance, inclination and azimuth in radians, which Viewport
 * maps to screen points and radarPlot to disc points. These values are stored in the item, so it
 * must be calibrated again whenever the origin moves. ViewingDirection supplies viewing angles
 * from compass and accelerometer readings.
 */
#include "hybrid/ar/ar_points.h"

#include <cmath>
#include <cstdlib>

#include "platform/debug_log.h"

namespace hybrid::ar {
namespace {
constexpr double kTwoPi = 2 * M_PI;
double radians(double degrees) { return degrees * M_PI / 180.0; }
bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

PoiItem PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(double d, double inclination, double azimuth) {
  PoiItem p;
  p.radialDistance = d;
  p.inclination = inclination;
  p.azimuth = azimuth;
  return p;
}

PoiItem::PoiItem(double latitude, double longitude, double altitude, Position* owner) : position(owner) {
  geoLocation = GeoLocation{{latitude, longitude}, altitude};
}

// Bearing in radians, clockwise from north. atan gives the angle from the east-west axis, hence
// the subtraction from a quarter turn, and western targets need another half turn. With dLon 1 and
// dLat 1 the result is pi/4; with dLon -1 and dLat 1 it is 3pi/4 + pi = 7pi/4. Equal longitudes
// are handled first to avoid dividing by zero, and identical points give 0.
float PoiItem::angleFromCoordinateToCoordinate(const platform::Coordinate2D& f, const platform::Coordinate2D& s) {
  const float dLon = static_cast<float>(s.longitude - f.longitude);
  const float dLat = static_cast<float>(s.latitude - f.latitude);
  if (dLon == 0) return dLat < 0 ? static_cast<float>(M_PI) : 0.0f;
  const float a = static_cast<float>(M_PI / 2) - std::atan(dLat / dLon);
  return dLon > 0 ? a : a + static_cast<float>(M_PI);
}

void PoiItem::calibrateUsingOrigin(const GeoLocation& o) {
  // Items built directly from distance and angles have no location and keep the values they were
  // given.
  if (!geoLocation) return;
  const GeoLocation& g = *geoLocation;
  const double b = Viewport::distanceBetweenOrderBy(o.coordinate.latitude, g.coordinate.latitude, o.coordinate.longitude,
                                                    g.coordinate.longitude);
  const double h = o.altitude - g.altitude;
  radialDistance = std::sqrt(b * b + h * h);
  const double a = radialDistance > 0 ? std::sin(std::fabs(h) / radialDistance) : 0.0;
  inclination = o.altitude > g.altitude ? -a : a;
  azimuth = angleFromCoordinateToCoordinate(o.coordinate, g.coordinate);
}

// poiItem stores a pointer back to this Position, so it must not outlive the object or be left
// pointing at an old address.
Position::Position(std::string t, std::string s, std::string u, float lat, float lon, float alt, DataSource* src)
    : title(std::move(t)), summary(std::move(s)), url(std::move(u)), latitude(lat), longitude(lon), altitude(alt),
      source(src), poiItem(lat, lon, alt, this) {}

platform::Coordinate2D Position::annotationCoordinate() const {
  if (latitude == 0 || longitude == 0) return {0, 0};
  return {static_cast<double>(latitude), static_cast<double>(longitude)};
}

bool Position::isImageUrl(const std::string& t) {
  return contains(t, "http") && contains(t, ".") &&
         (contains(t, "jpeg") || contains(t, "png") || contains(t, "jpg") || contains(t, "_mini"));
}

bool DataSource::isImageUrl(const std::string& t) {
  return contains(t, "http") && contains(t, ".") && (contains(t, "jpeg") || contains(t, "png") || contains(t, "jpg"));
}

DataSource::DataSource(std::string t, std::string url, bool l) : title(std::move(t)), jsonUrl(std::move(url)), locked(l) {}

void DataSource::refreshPositions(const std::vector<std::string>& /*entries*/, unsigned seed) {
  static const char* kNames[] = {"天安门", "大望路", "金地中心", "军事博物馆", "肯德基", "朝阳体育中心", "万受无疆", "攻德无量"};
  // Destroys the old Position objects, so pointers to them or to their poiItem end here.
  positions.clear();
  std::srand(seed);
  for (int i = 0; i < kSampleCount; ++i) {
    // Drawn in separate statements to fix their order, which makes a given seed repeat the same
    // points. Each offset runs from -0.05 to +0.04 degrees.
    const int r1 = std::rand();
    const int r2 = std::rand();
    const float lat = static_cast<float>(39.9295662 + 0.01 * (r1 % 10 - 5));
    const float lon = static_cast<float>(116.4783114 + 0.01 * (r2 % 10 - 5));
    // Gives steps of 3 between -6 and 6: i = 0 yields -20 % 3 = -2 and so -6, i = 1 yields -3, and
    // i = 2 yields 0.
    const float alt = static_cast<float>(3 * ((i - 20) % 3));  // C++'s % keeps the sign of i - 20
    positions.push_back(std::make_unique<Position>(kNames[i % 8], "sldkjfslkdjflskdjflskdfj", "http://www.example.com/",
                                                   lat, lon, alt, this));
  }
  platform::debugLog("positions count: %d", static_cast<int>(positions.size()));
}

bool Viewport::viewportContainsCoordinate(const PoiItem& c, const PoiItem& p, double altitudeValue) {
  double left = c.azimuth - kHalfWidth;
  if (left < 0) left += kTwoPi;
  double right = c.azimuth + kHalfWidth;
  if (right > kTwoPi) right -= kTwoPi;
  // After wrapping, left exceeds right when the view spans north. With a centre of 0.1 and, say, a
  // half width of 0.2, left is about 6.18 and right 0.3, so azimuths 6.2 and 0.2 are both inside.
  const bool across = left > right;
  const bool inAzimuth = across ? (p.azimuth < right || p.azimuth > left) : (p.azimuth > left && p.azimuth < right);
  const bool inInclination = p.inclination > c.inclination - kHalfHeight && p.inclination < c.inclination + kHalfHeight;
  return inAzimuth && inInclination && altitudeValue > -6 && altitudeValue <= 6;
}

platform::ui::Point Viewport::pointInViewForCoordinate(const PoiItem& c, const PoiItem& p, double altitudeValue,
                                                       platform::ui::Size size) {
  double left = c.azimuth - kHalfWidth;
  if (left < 0) left += kTwoPi;
  // Angle clockwise from the left edge, carried across north: with left at 6.18, azimuth 0.1 gives
  // about 0.2. A point just left of the view comes out at nearly a full turn, so test with
  // viewportContainsCoordinate first.
  const double delta = p.azimuth < left ? p.azimuth + (kTwoPi - left) : p.azimuth - left;
  // Screen y grows downwards, so the view's lower inclination edge maps to size.height, and a
  // higher altitudeValue moves the point up.
  const double x = (delta / kWidth) * size.width;
  const double y = size.height - ((p.inclination - (c.inclination - kHalfHeight)) / kHeight) * size.height -
                   kAltitudePoints * altitudeValue;
  return {x, y};
}

// Great-circle distance in metres from the chord between two points on a unit sphere; `inner` is
// the chord squared. For the two poles it is 4, asin(1) is pi/2, and the result is half the
// circumference. Note the argument order: both latitudes, then both longitudes.
double Viewport::distanceBetweenOrderBy(double lat1, double lat2, double lon1, double lon2) {
  const double p1 = radians(lat1), p2 = radians(lat2), l1 = radians(lon1), l2 = radians(lon2);
  double inner = 2 - 2 * std::cos(p1) * std::cos(p2) * std::cos(l1 - l2) - 2 * std::sin(p1) * std::sin(p2);
  if (inner < 0) inner = 0;  // rounding for equal points
  return kEarthDiameterMeters * std::asin(0.5 * std::sqrt(inner));
}

bool Viewport::isNeedShow(double distanceMeters, int minDisKm, int maxDisKm) {
  // Whole metres are compared, with the lower bound excluded and the upper included: for 1 to 2
  // km, 1000.9 m is hidden and 2000.9 m is shown.
  const double d = std::trunc(distanceMeters);
  return minDisKm * 1000.0 < d && d <= maxDisKm * 1000.0;
}

double Viewport::markerScale(double radialDistance, double maximumScaleDistance, double minimumScaleFactor) {
  if (maximumScaleDistance <= 0) return 1.0;
  // The factor is the amount taken off at the maximum distance, not the smallest scale: 0.3 gives
  // 0.7 there, and markers keep shrinking beyond it.
  return 1.0 - minimumScaleFactor * (radialDistance / maximumScaleDistance);
}

double ViewingDirection::azimuthFromHeading(double magnetic, bool landscape) {
  double a = std::fmod(magnetic, 360.0) * M_PI / 180.0;
  // fmod keeps the sign, so -90 degrees becomes 270. In landscape, 350 degrees becomes 440 and
  // wraps to 80.
  if (a < 0) a += kTwoPi;
  if (landscape) a += M_PI / 2;
  if (a >= kTwoPi) a -= kTwoPi;
  return a;
}

int ViewingDirection::referenceAngleFromHeading(double trueHeading, bool landscape) {
  // Heading 0 gives -112.5, cut to -112, and so 248, or 338 in landscape.
  int angle = static_cast<int>(trueHeading - 90 - 22.5);  // truncated towards zero
  if (landscape) angle += 90;
  if (angle < 0) angle += 360;
  return angle;
}

double ViewingDirection::inclinationFromAcceleration(double sideways, double z) {
  // Low-pass filters with memory: each call moves runningZ by 5% and runningX by 0.2% of the way
  // to the new reading, so the result depends on earlier calls and their rate.
  runningZ = 0.05 * z + 0.95 * runningZ;
  runningX = 0.002 * sideways + 0.998 * runningX;
  if (runningZ > 0) return std::atan(runningX / runningZ) + M_PI / 2;
  if (runningZ < 0) return std::atan(runningX / runningZ) - M_PI / 2;
  return runningX < 0 ? M_PI / 2 : 3 * M_PI / 2;
}

std::optional<platform::ui::Point> radarPlot(const PoiItem& item, float radiusKm) {
  const double range = static_cast<double>(radiusKm) * 1000.0;
  if (range <= 0) return std::nullopt;
  // Metres per point on a disc centred at (30, 30). With a 1 km radius this is 33.3, so an item
  // 500 m due east lands at (45, 30).
  const double scale = range / 30.0;
  // An azimuth outside one turn leaves the point at (0, 0), whose squared distance of 1800 fails
  // the test below.
  double x = 0, y = 0;
  if (item.azimuth >= 0 && item.azimuth < kTwoPi) {
    x = 30 + (item.radialDistance / scale) * std::sin(item.azimuth);
    y = 30 - (item.radialDistance / scale) * std::cos(item.azimuth);
  }
  const double r2 = (x - 30) * (x - 30) + (y - 30) * (y - 30);
  // 676 is 26 squared, so items are dropped from 26 points outwards, about 867 m for a 1 km
  // radius.
  if (std::floor(r2) >= 676) return std::nullopt;
  return platform::ui::Point{x, y};
}

}  // namespace hybrid::ar
