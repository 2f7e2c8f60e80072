// The augmented-reality view's sensors, points and geometry: the viewing
// direction from the compass and the tilt, the distance band, the field of
// view, the projection onto the screen and the markers' scale and turn; and
// the variant measured from a centre.
#include <algorithm>
#include <cmath>

#include "hybrid/ar/augmented_view_controller.h"
#include "platform/motion_sensors.h"

namespace hybrid::ar {
namespace {

constexpr double kArGeometryTwoPi = 2 * M_PI;

// The tilt filter's two running values, shared by every instance.
struct ArGeometryTilt {
  double x = 0;
  double z = 0;
};
// Made on first use and kept until the program ends, so a newly opened view starts from the tilt
// the last one had settled on.
ArGeometryTilt& arGeometryTilt() {
  static ArGeometryTilt t;
  return t;
}

bool arGeometryLandscape() {
  const auto o = platform::MotionSensors::orientation();
  return o == platform::DeviceOrientation::LandscapeLeft || o == platform::DeviceOrientation::LandscapeRight;
}

double arGeometryRadians(double degrees) { return degrees * M_PI / 180.0; }

}  // namespace

// ---- sensors ----

void AugmentedViewController::startListening(std::shared_ptr<platform::LocationManager> manager) {
  if (!locationManager && manager) {
    locationManager = std::move(manager);
    locationManager->headingFilter = platform::LocationManager::kHeadingFilterNone;
    locationManager->desiredAccuracy = platform::LocationManager::kLocationAccuracyBest;
    locationManager->startUpdatingHeading();
    locationManager->startUpdatingLocation();
    locationManager->delegate = this;
  }
  if (!accelerometerManager) {
    // There is one shared accelerometer with one delegate, so taking it here replaces whoever
    // listened before.
    accelerometerManager = &platform::ui::Accelerometer::sharedAccelerometer();
    accelerometerManager->updateInterval = kAccelerometerIntervalSeconds;
    accelerometerManager->setDelegate(this);
  }
  if (!centerCoordinate) centerCoordinate = PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(0, 0, 0);
}

// Stops the heading and the location only; the manager stays held and the accelerometer goes on.
void AugmentedViewController::stopListening() {
  if (!locationManager) return;
  locationManager->stopUpdatingHeading();
  locationManager->stopUpdatingLocation();
}

void AugmentedViewController::locationManagerDidUpdateHeading(platform::LocationManager& m,
                                                              const platform::Heading& h) {
  // startListening registers this object before it makes the centre, so the callback makes one
  // itself if it comes first.
  if (!centerCoordinate) centerCoordinate = PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(0, 0, 0);
  const bool landscape = arGeometryLandscape();
  // Brings the azimuth into [0, 2pi), which the field-of-view test and the projection rely on. In
  // landscape a heading of 350 degrees becomes 440 and wraps to 80.
  double a = arGeometryRadians(std::fmod(h.magneticHeading, 360.0));
  if (a < 0) a += kArGeometryTwoPi;
  if (landscape) a += M_PI / 2;
  if (a >= kArGeometryTwoPi) a -= kArGeometryTwoPi;
  centerCoordinate->azimuth = a;

  // A heading of 100 gives -12.5, cut to -12 and then wrapped to 348; in landscape it gives 78. No
  // upper wrap is needed, as a heading below 360 reaches at most 247 + 90 = 337.
  int angle = static_cast<int>(h.trueHeading - 90 - 22.5);  // truncated towards zero
  if (landscape) angle += 90;
  if (angle < 0) angle += 360;
  if (radarViewPort) {
    radarViewPort->referenceAngle = static_cast<float>(angle);
    radarViewPort->setNeedsDisplay();
  }
  // Passed on last, so the delegate finds the new azimuth already in place.
  if (locationDelegate) locationDelegate->locationManagerDidUpdateHeading(m, h);
}

void AugmentedViewController::accelerometerDidAccelerate(platform::ui::Accelerometer& acc,
                                                         const platform::Acceleration& a) {
  ArGeometryTilt& t = arGeometryTilt();
  // Each sample moves the running value a small step towards the reading: from 0, two readings of
  // -1 give -0.05 and then -0.0975. The sideways value below moves far more slowly; after 100
  // equal samples it has covered about 18 percent of the way, z about 99.
  t.z = 0.05 * a.z + 0.95 * t.z;
  t.x = 0.002 * (arGeometryLandscape() ? a.x : a.y) + 0.998 * t.x;
  double inclination;
  // The arctangent alone covers half a turn, so the quarter turn added or taken depends on the
  // sign of z. This keeps the angle continuous around the horizon: with x at -1, a z of 0.1 gives
  // about 0.1 and a z of -0.1 about -0.1.
  if (t.z > 0) {
    inclination = std::atan(t.x / t.z) + M_PI / 2;
  } else if (t.z < 0) {
    inclination = std::atan(t.x / t.z) - M_PI / 2;
  } else {
    inclination = t.x < 0 ? M_PI / 2 : 3 * M_PI / 2;
  }
  if (!centerCoordinate) centerCoordinate = PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(0, 0, 0);
  centerCoordinate->inclination = inclination;
  if (accelerometerDelegate) accelerometerDelegate->accelerometerDidAccelerate(acc, a);
}

void AugmentedViewController::resetTilt() { arGeometryTilt() = ArGeometryTilt{}; }

void AugmentedViewController::locationManagerDidUpdateToLocationFromLocation(
    platform::LocationManager& m, const platform::Location& now, const std::optional<platform::Location>& before) {
  // Must be read before the assignment below, which makes every later fix a non-first one.
  const bool first = !selfLocation;
  selfLocation = now;
  // Before the first fix no point can pass the band: the last refresh is
  // applied again now that the position is known.
  if (first && !refreshed_positions_.empty() && coordinates_.empty()) {
    // Runs only while the list is empty, so points already added are not doubled. Later fixes do
    // not apply the band again; that takes a new refresh.
    for (const auto& p : refreshed_positions_) {
      if (p && isNeedShow(*p)) addCoordinateAnimated(p->poiItem(), false);
    }
  }
  if (locationDelegate) locationDelegate->locationManagerDidUpdateToLocationFromLocation(m, now, before);
}

void AugmentedViewController::locationManagerDidFailWithError(platform::LocationManager& m, int code) {
  if (locationDelegate) locationDelegate->locationManagerDidFailWithError(m, code);
}

bool AugmentedViewController::locationManagerShouldDisplayHeadingCalibration(platform::LocationManager& m) {
  // With no delegate to ask, the calibration display is allowed.
  return locationDelegate ? locationDelegate->locationManagerShouldDisplayHeadingCalibration(m) : true;
}

// ---- points ----

double AugmentedViewController::distanceBetweenOrderBy(double lat1, double lat2, double lon1, double lon2) {
  const double p1 = arGeometryRadians(lat1), p2 = arGeometryRadians(lat2);
  const double l1 = arGeometryRadians(lon1), l2 = arGeometryRadians(lon2);
  double inner = 2 - 2 * std::cos(p1) * std::cos(p2) * std::cos(l1 - l2) - 2 * std::sin(p1) * std::sin(p2);
  inner = std::clamp(inner, 0.0, 4.0);  // rounding at equal or opposite points
  return kEarthDiameterMeters * std::asin(0.5 * std::sqrt(inner));
}

// The maximum comes first. Points already on the view are not judged again until the next refresh,
// and with both limits at their initial 0 no point passes.
void AugmentedViewController::setMaxDisAndMinDis(int maxKm, int minKm) {
  maxDis = maxKm;
  minDis = minKm;
}

bool AugmentedViewController::isNeedShow(const Position& p) const {
  if (!selfLocation) return false;  // no position, no distance to judge by
  const double d = std::trunc(distanceBetweenOrderBy(p.latitude(), selfLocation->coordinate.latitude, p.longitude(),
                                                     selfLocation->coordinate.longitude));
  // The lower limit is excluded and the upper included, after cutting to whole metres. For a band
  // of 0 to 5 km, a point 0.7 m away counts as 0 and is left out, 5000.9 m counts as 5000 and is
  // shown, and 5001 m is left out.
  return minDis * 1000.0 < d && d <= maxDis * 1000.0;
}

void AugmentedViewController::refresh(const std::vector<DataSource*>& sources) {
  removeCoordinates();
  refreshed_positions_.clear();
  for (const DataSource* s : sources) {
    if (!s) continue;
    // All positions are noted, even those the band rejects, because without a fix it rejects every
    // one and the first fix has to go through them again. The source pointers themselves are used
    // only during this call.
    refreshed_positions_.insert(refreshed_positions_.end(), s->positions.begin(), s->positions.end());
    addPoiItemsFromDataSource(*s);
  }
}

void AugmentedViewController::addPoiItemsFromDataSource(const DataSource& source) {
  for (const auto& p : source.positions) {
    if (p && isNeedShow(*p)) addCoordinateAnimated(p->poiItem(), false);
  }
}

// The only place where the two lists grow: an item and its marker are added together, and a null
// item adds neither, which keeps the indexes matched.
void AugmentedViewController::addCoordinateAnimated(const PoiItemPtr& item, bool /*animated*/) {
  if (!item) return;
  coordinates_.push_back(item);
  // This only ever grows. Removing points leaves it alone, so the remaining markers keep their
  // size.
  if (item->radialDistance > maximumScaleDistance) maximumScaleDistance = item->radialDistance;
  coordinate_views_.push_back(viewForCoordinate(*item));
}

void AugmentedViewController::addCoordinates(const std::vector<PoiItemPtr>& items) {
  for (const auto& i : items) addCoordinateAnimated(i, false);
}

void AugmentedViewController::removeCoordinateAnimated(const PoiItemPtr& item, bool /*animated*/) {
  // Finds the item by pointer, not by content. If the same item was added twice, only the first
  // entry goes.
  auto it = std::find(coordinates_.begin(), coordinates_.end(), item);
  if (it == coordinates_.end()) return;
  // The index is taken before the erase, which makes the iterator unusable, and is then needed for
  // the marker's entry.
  const size_t i = static_cast<size_t>(it - coordinates_.begin());
  if (coordinate_views_[i]) coordinate_views_[i]->removeFromSuperview();
  coordinates_.erase(it);
  coordinate_views_.erase(coordinate_views_.begin() + static_cast<std::ptrdiff_t>(i));
}

void AugmentedViewController::removeCoordinates() {
  for (const auto& v : coordinate_views_) {
    if (v) v->removeFromSuperview();
  }
  coordinates_.clear();
  coordinate_views_.clear();
}

std::shared_ptr<MarkerView> AugmentedViewController::viewForCoordinate(const PoiItem& item) {
  auto v = std::make_shared<MarkerView>();
  // An item whose position is gone still gets a marker, without title or link, so the lists stay
  // matched. A picture that is not there yet is filled in by updateLocations later.
  if (auto p = item.position.lock()) {
    v->titleLabel->text = p->title();
    v->url = p->url();
    v->accessibilityLabel = p->title();
    if (p->image()) {
      v->markerImageView->image = p->image();
      v->markerImageView->hidden = false;
    }
  }
  return v;
}

// ---- geometry ----

bool AugmentedViewController::viewportContainsCoordinate(const PoiItem& item) const {
  const PoiItem c = centerCoordinate ? *centerCoordinate : PoiItem();
  double left = c.azimuth - kFieldOfViewHalfWidth;
  if (left < 0) left += kArGeometryTwoPi;
  double right = c.azimuth + kFieldOfViewHalfWidth;
  if (right > kArGeometryTwoPi) right -= kArGeometryTwoPi;
  const double a = item.azimuth;
  // When the window spans north, its left edge is the larger number and either side of the wrap
  // counts. With the centre at 0.1 the edges are 6.133 and 0.35, so points at 6.2 and 0.2 are both
  // inside.
  const bool inAzimuth = left > right ? (a < right || a > left) : (a > left && a < right);
  const bool inInclination = item.inclination > c.inclination - kFieldOfViewHalfHeight &&
                             item.inclination < c.inclination + kFieldOfViewHalfHeight;
  const auto p = item.position.lock();
  const double tier = p ? p->altitude() : 0;
  return inAzimuth && inInclination && tier > kLowestAltitudeTier && tier <= kHighestAltitudeTier;
}

// Meant for items that pass viewportContainsCoordinate. One just left of the left edge would count
// almost a full turn and land about twelve widths to the right.
platform::ui::Point AugmentedViewController::pointInSizeForCoordinate(platform::ui::Size size,
                                                                      const PoiItem& item) const {
  const PoiItem c = centerCoordinate ? *centerCoordinate : PoiItem();
  double left = c.azimuth - kFieldOfViewHalfWidth;
  if (left < 0) left += kArGeometryTwoPi;
  // The clockwise angle from the left edge, across north if need be. With the centre at 0.1 the
  // left edge is 6.133, and an item at 0.1 gives 0.25, the middle of the width.
  const double delta = item.azimuth < left ? item.azimuth + (kArGeometryTwoPi - left) : item.azimuth - left;
  const auto p = item.position.lock();
  const double tier = p ? p->altitude() : 0;
  const double x = (delta / kFieldOfViewWidth) * size.width;
  // Screen y grows downwards, so a greater inclination gives a smaller y. On a height of 480, an
  // item at the centre's inclination lies at 240, and an altitude value of 2 lifts it to 140.
  const double y = size.height -
                   ((item.inclination - (c.inclination - kFieldOfViewHalfHeight)) / kFieldOfViewHeight) * size.height -
                   kAltitudeTierPoints * tier;
  return {x, y};
}

platform::ui::Point AugmentedViewController::pointInViewForCoordinate(const platform::ui::View& realityView,
                                                                      const PoiItem& item) const {
  return pointInSizeForCoordinate(realityView.bounds().size, item);
}

// A plain rotation about (0, 0): (1, 0) turned by pi/2 becomes (0, 1), which is clockwise on a
// screen whose y grows downwards.
platform::ui::Point AugmentedViewController::rotatePointAboutOriginAngle(platform::ui::Point p, double a) {
  return {p.x * std::cos(a) - p.y * std::sin(a), p.y * std::cos(a) + p.x * std::sin(a)};
}

platform::ui::Transform3D AugmentedViewController::markerTransformForCoordinate(const PoiItem& item) const {
  platform::ui::Transform3D t = platform::ui::Transform3D::identity();
  // Without a farthest distance (no point measured yet) every marker keeps
  // its full size: the shrink has nothing to be relative to.
  if (scaleViewsBasedOnDistance && maximumScaleDistance > 0) {
    // With a factor of 0.3 the farthest point is drawn at 0.7 of its size and one half as far at
    // 0.85. The factor is thus the largest shrink, not the smallest scale.
    const double s = 1 - minimumScaleFactor * (item.radialDistance / maximumScaleDistance);
    t = t.scaled(s, s, s);
  }
  if (rotateViewsBasedOnPerspective) {
    // Gives the turn below its depth; without it a turned marker would only look narrower.
    t.m34 = kPerspectiveDepth;
    double viewAzimuth = centerCoordinate ? centerCoordinate->azimuth : 0;
    double pointAzimuth = item.azimuth;
    // These two lines make the difference go the short way round. With the view at 6.2 and the
    // point at 0.1, the raw -6.1 becomes 0.183; without them a marker just across north would be
    // turned many times too far.
    if (pointAzimuth - viewAzimuth > M_PI) viewAzimuth += kArGeometryTwoPi;
    if (pointAzimuth - viewAzimuth < -M_PI) pointAzimuth += kArGeometryTwoPi;
    // The turn grows with the distance from the view's middle and is 0 there. At the side edge,
    // 0.25 away, it comes to about 0.53, below the maximum of pi/4.
    const double angle = maximumRotationAngle * (pointAzimuth - viewAzimuth) / kFieldOfViewHalfHeight;
    t = t.concat(platform::ui::Transform3D::makeRotation(angle, 0, 1, 0));
  }
  return t;
}

// ---- the variant measured from a centre ----

AugmentedGeoViewController::AugmentedGeoViewController(const std::string& url, const shell::Query& query)
    : AugmentedViewController(url, query) {
  geoSettings();
}

AugmentedGeoViewController::AugmentedGeoViewController() { geoSettings(); }

AugmentedGeoViewController::AugmentedGeoViewController(std::shared_ptr<platform::LocationManager> manager)
    : AugmentedViewController(std::move(manager)) {
  geoSettings();
}

// Has to run after the base constructor, whose loadSettings sets the base scale factor that is
// replaced here.
void AugmentedGeoViewController::geoSettings() {
  scaleViewsBasedOnDistance = true;
  minimumScaleFactor = kGeoMinimumScaleFactor;
  rotateViewsBasedOnPerspective = true;
}

void AugmentedGeoViewController::setCenterLocation(const platform::Location& location) {
  center_location_ = location;
  for (const auto& item : coordinates()) {
    if (!item) continue;
    item->calibrateUsingOrigin(location);
    // Compared after the calibration, so that the new distance counts. A farther centre raises the
    // maximum, while a nearer one does not lower it.
    if (item->radialDistance > maximumScaleDistance) maximumScaleDistance = item->radialDistance;
  }
}

void AugmentedGeoViewController::addCoordinateAnimated(const PoiItemPtr& item, bool animated) {
  // Measured before the base method runs, because that reads the distance to update the maximum.
  // The base's refresh reaches this override too, so its points are measured the same way; a null
  // item is left for the base to ignore.
  if (item && center_location_) item->calibrateUsingOrigin(*center_location_);
  AugmentedViewController::addCoordinateAnimated(item, animated);
}

}  // namespace hybrid::ar
