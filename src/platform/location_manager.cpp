/*
 * Joins a location service and the heading sensor into one manager with one delegate. Position
 * events come from the service through the private Receiver, which stores each fix before passing
 * it on; headings come through a listener registered while heading updates run. Both paths read
 * the delegate at the moment of the event, so it may be changed or cleared between events.
 */
#include "platform/location_manager.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {
constexpr double kLocationManagerEarthRadiusMeters = 6371009;
double locationManagerRadians(double degrees) { return degrees * M_PI / 180.0; }
}  // namespace

double Location::distanceFromLocation(const Location& o) const {
  const double p1 = locationManagerRadians(coordinate.latitude), p2 = locationManagerRadians(o.coordinate.latitude);
  const double dp = p2 - p1;
  const double dl = locationManagerRadians(o.coordinate.longitude - coordinate.longitude);
  // Haversine formula: one degree along the equator gives h = sin²(0.5°) and about 111195 m. The
  // squared sine also handles the 180° meridian, since a difference of 359° gives the same h as
  // 1°.
  const double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
  // Rounding could push h just past 1, where asin would return NaN.
  return 2 * kLocationManagerEarthRadiusMeters * std::asin(std::sqrt(std::clamp(h, 0.0, 1.0)));
}

class LocationManager::Receiver : public LocationService::Delegate {
 public:
  explicit Receiver(LocationManager& owner) : owner_(owner) {}
  void didUpdateUserLocation(const Coordinate2D& c) override {
    Location fix;
    fix.coordinate = c;
    fix.horizontalAccuracy = 10;
    fix.hasTimestamp = true;
    // Copied before the overwrite, so the delegate gets the previous fix while location() already
    // returns the new one.
    const std::optional<Location> old = owner_.location_;
    owner_.location_ = fix;
    if (owner_.delegate) owner_.delegate->locationManagerDidUpdateToLocationFromLocation(owner_, fix, old);
  }
  void didFailToLocateUserWithError(int code) override {
    if (owner_.delegate) owner_.delegate->locationManagerDidFailWithError(owner_, code);
  }

 private:
  LocationManager& owner_;
};

LocationManager::LocationManager() : receiver_(std::make_unique<Receiver>(*this)) { service_.delegate = receiver_.get(); }

LocationManager::~LocationManager() {
  // The listener captures this, so it must be removed before the manager goes away.
  stopUpdatingHeading();
  service_.stopUserLocationService();
  service_.delegate = nullptr;
}

void LocationManager::startUpdatingHeading() {
  // A token of 0 means no listener; this check keeps repeated starts from registering a second
  // one.
  if (heading_token_ != 0) return;
  heading_token_ = MotionSensors::addHeadingListener([this](const Heading& h) {
    if (delegate) delegate->locationManagerDidUpdateHeading(*this, h);
  });
}

void LocationManager::stopUpdatingHeading() {
  if (heading_token_ == 0) return;
  MotionSensors::removeListener(heading_token_);
  heading_token_ = 0;
}

void LocationManager::startUpdatingLocation() {
  if (!service_.running()) service_.startUserLocationService();
}

void LocationManager::stopUpdatingLocation() { service_.stopUserLocationService(); }

bool LocationManager::shouldDisplayHeadingCalibration() {
  return delegate ? delegate->locationManagerShouldDisplayHeadingCalibration(*this) : true;
}

}  // namespace platform
