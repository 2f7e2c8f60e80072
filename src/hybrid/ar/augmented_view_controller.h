// The augmented-reality view: the live camera picture with the points of
// interest drawn over it where they lie in the direction the phone points,
// each labelled with its title and distance; a radar in the top-left corner
// with every loaded point around the user (north up) and a wedge for the
// camera's field of view; the radar radius, and buttons and a radius slider
// in the top-right corner. The variant AugmentedGeoViewController measures
// every point from a given centre.
//
// How it is reached: no page, link or plug-in of the portal opens it. It is
// a page class of the page registry ("AugmentedViewController",
// "AugmentedGeoViewController"), made by class name like any portal page,
// but no router address maps to it; the console's `ar` command opens it.
//
// Angles are radians; azimuths clockwise from north in [0, 2pi).
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hybrid/ar/camera_controller.h"
#include "hybrid/ar/data_source.h"
#include "hybrid/ar/marker_view.h"
#include "hybrid/ar/radar.h"
#include "platform/location_manager.h"
#include "platform/run_loop.h"
#include "platform/ui/accelerometer.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/slider.h"
#include "shell/qz_view_controller.h"

namespace hybrid::ar {

// The camera's field of view, and its halves.
inline constexpr double kFieldOfViewWidth = 0.5;
inline constexpr double kFieldOfViewHeight = 0.7392;
inline constexpr double kFieldOfViewHalfWidth = 0.25;
inline constexpr double kFieldOfViewHalfHeight = 0.3696;
// The projection and the markers' turn divide by these.
static_assert(kFieldOfViewWidth > 0 && kFieldOfViewHeight > 0 && kFieldOfViewHalfHeight > 0,
              "the field of view must have an extent");
inline constexpr double kUpdateFrequencySeconds = 0.05;
inline constexpr double kAccelerometerIntervalSeconds = 0.01;
inline constexpr double kMinimumScaleFactor = 0.3;
inline constexpr double kGeoMinimumScaleFactor = 0.1;
inline constexpr double kMaximumRotationAngle = M_PI / 4;
inline constexpr double kPerspectiveDepth = 1.0 / 300;
inline constexpr double kEarthDiameterMeters = 12742008;
inline constexpr float kDefaultRadarRadiusKm = 5.0f;
inline constexpr float kMaximumStoredRadiusKm = 100.0f;
// Each unit of a position's altitude value raises its marker by this much;
// only values in (-6, 6] are shown.
inline constexpr double kAltitudeTierPoints = 50;
inline constexpr double kLowestAltitudeTier = -6;
inline constexpr double kHighestAltitudeTier = 6;
// The preference that holds the radar radius in km.
inline constexpr const char* kRadiusKey = "radius";

class AugmentedViewController : public QZViewController,
                                public platform::LocationManager::Delegate,
                                public platform::ui::Accelerometer::Delegate {
 public:
  // Made from a page URL, as every portal page; plainly; or listening to a
  // location manager from the start.
  AugmentedViewController(const std::string& url, const shell::Query& query);
  AugmentedViewController();
  explicit AugmentedViewController(std::shared_ptr<platform::LocationManager> manager);
  ~AugmentedViewController() override;

  // Sensors.
  void startListening(std::shared_ptr<platform::LocationManager> manager);
  void stopListening();
  void locationManagerDidUpdateHeading(platform::LocationManager& m, const platform::Heading& h) override;
  void locationManagerDidUpdateToLocationFromLocation(platform::LocationManager& m, const platform::Location& now,
                                                      const std::optional<platform::Location>& before) override;
  void locationManagerDidFailWithError(platform::LocationManager& m, int code) override;
  bool locationManagerShouldDisplayHeadingCalibration(platform::LocationManager& m) override;
  void accelerometerDidAccelerate(platform::ui::Accelerometer& a, const platform::Acceleration& acc) override;

  // Points.
  void setMaxDisAndMinDis(int maxKm, int minKm);
  bool isNeedShow(const Position& position) const;
  void refresh(const std::vector<DataSource*>& sources);
  void addPoiItemsFromDataSource(const DataSource& source);
  void addCoordinate(const PoiItemPtr& item) { addCoordinateAnimated(item, true); }
  virtual void addCoordinateAnimated(const PoiItemPtr& item, bool animated);
  void addCoordinates(const std::vector<PoiItemPtr>& items);
  void removeCoordinate(const PoiItemPtr& item) { removeCoordinateAnimated(item, true); }
  void removeCoordinateAnimated(const PoiItemPtr& item, bool animated);
  void removeCoordinates();
  virtual std::shared_ptr<MarkerView> viewForCoordinate(const PoiItem& item);
  const std::vector<PoiItemPtr>& coordinates() const { return coordinates_; }
  const std::vector<std::shared_ptr<MarkerView>>& coordinateViews() const { return coordinate_views_; }

  // Geometry.
  bool viewportContainsCoordinate(const PoiItem& item) const;
  platform::ui::Point pointInViewForCoordinate(const platform::ui::View& realityView, const PoiItem& item) const;
  platform::ui::Point pointInSizeForCoordinate(platform::ui::Size size, const PoiItem& item) const;
  static platform::ui::Point rotatePointAboutOriginAngle(platform::ui::Point p, double angle);
  static double distanceBetweenOrderBy(double lat1, double lat2, double lon1, double lon2);
  // The marker's scale and turn for the item, as the tick gives them.
  platform::ui::Transform3D markerTransformForCoordinate(const PoiItem& item) const;

  // Display.
  void setsUpdateFrequency(double seconds);
  double updateFrequency() const { return update_frequency_; }
  bool updateTimerRunning() const { return update_timer_ != nullptr; }
  void updateLocations();
  void setViewToPortrait();
  void setViewToLandscape();
  void closeCameraView();
  // The radar radius kept under "radius", or 5.0 km outside (0, 100].
  static float storedRadarRadius();
  // The two running tilt values every instance shares, back to 0 (tests).
  static void resetTilt();

  void loadView() override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidUnload() override;
  void viewWillDisappear(bool animated) override;
  bool shouldAutorotate() override;
  unsigned supportedInterfaceOrientations() override;

  std::shared_ptr<platform::LocationManager> locationManager;
  platform::ui::Accelerometer* accelerometerManager = nullptr;
  PoiItemPtr centerCoordinate;
  std::unique_ptr<CameraController> cameraController;
  platform::LocationManager::Delegate* locationDelegate = nullptr;          // weak
  platform::ui::Accelerometer::Delegate* accelerometerDelegate = nullptr;  // weak
  bool scaleViewsBasedOnDistance = true;
  double maximumScaleDistance = 0;
  double minimumScaleFactor = kMinimumScaleFactor;
  bool rotateViewsBasedOnPerspective = true;
  double maximumRotationAngle = kMaximumRotationAngle;
  std::shared_ptr<platform::ui::View> overlay;
  std::shared_ptr<Radar> radarView;
  std::shared_ptr<RadarViewPortView> radarViewPort;
  std::shared_ptr<platform::ui::Label> northLabel;
  std::shared_ptr<platform::ui::Label> maxRadiusLabel;
  std::shared_ptr<platform::ui::Label> valueLabel;
  std::shared_ptr<platform::ui::Slider> slider;
  std::shared_ptr<platform::ui::Button> sliderButton;
  std::shared_ptr<platform::ui::Button> menuButton;
  std::shared_ptr<platform::ui::Button> backToPlugin;
  int minDis = 0;  // km
  int maxDis = 0;  // km
  std::optional<platform::Location> selfLocation;

 protected:
  void loadSettings();

 private:
  void buildControls();
  // The radar, labels, slider and buttons, in their order on the overlay.
  std::vector<std::shared_ptr<platform::ui::View>> controlViews() const;
  // Puts the controls on the overlay and the overlay on the view.
  void attachControls();
  void attachControlActions();
  void startUpdateTimer();
  void radiusSliderChanged();
  std::vector<PoiItemPtr> coordinates_;
  std::vector<std::shared_ptr<MarkerView>> coordinate_views_;
  // The positions the last refresh was given, so that the band can be
  // applied once the first fix arrives (nothing passes before it).
  std::vector<PositionPtr> refreshed_positions_;
  double update_frequency_ = kUpdateFrequencySeconds;
  std::shared_ptr<platform::Timer> update_timer_;
  bool controls_wired_ = false;
  bool hid_status_bar_ = false;
  bool status_bar_was_hidden_ = false;
};

class AugmentedGeoViewController : public AugmentedViewController {
 public:
  AugmentedGeoViewController(const std::string& url, const shell::Query& query);
  AugmentedGeoViewController();
  explicit AugmentedGeoViewController(std::shared_ptr<platform::LocationManager> manager);

  const std::optional<platform::Location>& centerLocation() const { return center_location_; }
  void setCenterLocation(const platform::Location& location);
  // Points added while a centre is set are measured from it first.
  void addCoordinateAnimated(const PoiItemPtr& item, bool animated) override;

 private:
  void geoSettings();
  std::optional<platform::Location> center_location_;
};

}  // namespace hybrid::ar
