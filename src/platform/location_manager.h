// The compass-and-position manager of the device, as the augmented-reality
// view uses it: position fixes (what the location stand-in is fed) and
// compass headings (what the motion stand-in is fed) reach its delegate on
// the main run loop while the updates run. A fed failure reaches it too.
#pragma once

#include <memory>
#include <optional>

#include "platform/location_services.h"
#include "platform/motion_sensors.h"

namespace platform {

// A place with its altitude (metres) and accuracies (metres; negative when
// unknown). Fixes of the stand-in carry no altitude: it is 0.
struct Location {
  Coordinate2D coordinate;
  double altitude = 0;
  double horizontalAccuracy = -1;
  double verticalAccuracy = -1;
  bool hasTimestamp = false;
  // The ground distance in metres along the Earth's mean sphere.
  double distanceFromLocation(const Location& other) const;
};

class LocationManager {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void locationManagerDidUpdateHeading(LocationManager&, const Heading&) {}
    virtual void locationManagerDidUpdateToLocationFromLocation(LocationManager&, const Location& /*newLocation*/,
                                                                const std::optional<Location>& /*oldLocation*/) {}
    virtual void locationManagerDidFailWithError(LocationManager&, int /*code*/) {}
    // A delegate that does not answer lets the calibration show.
    virtual bool locationManagerShouldDisplayHeadingCalibration(LocationManager&) { return true; }
  };

  static constexpr double kHeadingFilterNone = -1;
  static constexpr double kLocationAccuracyBest = -1;

  LocationManager();
  ~LocationManager();
  LocationManager(const LocationManager&) = delete;
  LocationManager& operator=(const LocationManager&) = delete;

  Delegate* delegate = nullptr;  // not owned
  double headingFilter = 1;
  double desiredAccuracy = 100;

  void startUpdatingHeading();
  void stopUpdatingHeading();
  void startUpdatingLocation();
  void stopUpdatingLocation();
  bool updatingHeading() const { return heading_token_ != 0; }
  bool updatingLocation() const { return service_.running(); }
  // The last fix, or nothing before the first one.
  const std::optional<Location>& location() const { return location_; }
  // Whether the device would show the compass calibration now (it asks the
  // delegate when the compass reports interference; tests ask directly).
  bool shouldDisplayHeadingCalibration();

 private:
  class Receiver;
  std::unique_ptr<Receiver> receiver_;
  LocationService service_;
  std::optional<Location> location_;
  int heading_token_ = 0;
};

}  // namespace platform
