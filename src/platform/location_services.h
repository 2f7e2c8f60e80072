// Stand-ins for the map service: the location service (fixes and failures
// fed by tests and the console's `location LAT,LON`), reverse geocoding and
// the nearby-place search (answered from tables that tests set), and the
// map view, which records its centre, zoom, pins and the open callout.
// Every answer arrives on the main run loop, as the map service delivers it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform {

struct Coordinate2D {
  double latitude = 0;
  double longitude = 0;
};
// Latitude in [-90, 90] and longitude in [-180, 180].
bool isValidCoordinate(const Coordinate2D& c);

class LocationService {
 public:
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void didUpdateUserLocation(const Coordinate2D&) {}
    virtual void didFailToLocateUserWithError(int /*code*/) {}
  };
  LocationService();
  ~LocationService();
  LocationService(const LocationService&) = delete;
  LocationService& operator=(const LocationService&) = delete;

  double desiredAccuracyMeters = 10;
  double distanceFilterMeters = 0;
  Delegate* delegate = nullptr;  // not owned
  void startUserLocationService();
  void stopUserLocationService();
  bool running() const { return running_; }

  // The device side: a fix or a failure reaches every running service on
  // the next turn of the main loop. The last fix is kept for services that
  // start later ("location LAT,LON" once serves every later request).
  static void feedFix(Coordinate2D fix);
  static void feedFailure(int code = 1);
  static void clearFeed();
  // Number of services started so far (tests).
  static int startCount();

 private:
  void deliver();
  bool running_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct AddressComponent {
  std::string province, city, district, streetName, streetNumber;
};

struct ReverseGeoCodeResult {
  std::string address;
  AddressComponent addressDetail;
  Coordinate2D location;
};

class GeoCodeSearch {
 public:
  using Callback = std::function<void(const ReverseGeoCodeResult&, int errorCode)>;
  // False when the service refuses the request; otherwise the callback runs
  // once on the main loop with the table's answer (error 1 when none).
  bool reverseGeoCode(Coordinate2D where, Callback callback);

  static void setAnswer(std::optional<ReverseGeoCodeResult> answer, int errorCode = 0);
  static void setRefusesRequests(bool refuse);
  static void reset();
};

struct PoiInfo {
  std::string name;
  std::string address;
  Coordinate2D pt;
};

class PoiSearch {
 public:
  using Callback = std::function<void(const std::vector<PoiInfo>&, int errorCode)>;
  // The page of the places listed for the keyword; error 1 when the keyword
  // has no entry. False when the request cannot be sent (empty keyword).
  bool poiSearchNearBy(int pageIndex, int pageCapacity, const std::string& keyword, Callback callback);
  static void setPlaces(const std::string& keyword, std::vector<PoiInfo> places);
  static void reset();

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

struct PointAnnotation {
  Coordinate2D coordinate;
  std::string title;
  std::string subtitle;
};

// The map: no tiles are drawn; it records what the application shows on it.
// The view of one pin on the map, made by the map's delegate or, when it
// gives none, the map's default view.
class AnnotationView : public ui::View {
 public:
  explicit AnnotationView(std::string reuseIdentifier);
  std::string reuseIdentifier;
  // A pin falling onto the map when it is shown.
  bool animatesDrop = true;
  // The application's own callout, held in the map's custom-callout
  // container and open while the pin is selected.
  std::shared_ptr<ui::View> paopaoView;
};

class MapView;
class MapViewDelegate {
 public:
  virtual ~MapViewDelegate() = default;
  // The view for a pin as it is added; nothing gives the default view.
  virtual std::shared_ptr<AnnotationView> mapViewViewForAnnotation(MapView&, const PointAnnotation&) {
    return nullptr;
  }
};

class MapView : public ui::View {
 public:
  explicit MapView(ui::Rect frame);
  std::optional<Coordinate2D> centerCoordinate;
  double zoomLevel = 3;
  bool showsUserLocation = false;
  int mapType = 1;  // standard
  MapViewDelegate* delegate = nullptr;  // not owned
  std::vector<PointAnnotation> annotations;
  // One per annotation, in the same order.
  std::vector<std::shared_ptr<AnnotationView>> annotationViews;
  // The callout of the selected pin (its view's custom callout).
  std::shared_ptr<ui::View> calloutView;
  std::optional<size_t> selectedAnnotation;
  bool lastSelectionAnimated = false;
  // Asks the delegate for the pin's view.
  void addAnnotation(PointAnnotation a);
  // Selects the pin and opens its view's callout.
  void selectAnnotation(size_t index, bool animated);
  void layoutSubviews() override;
  std::string consoleDescription() const override;
};

}  // namespace platform
