// The augmented-reality view: what lies in the field of view, the altitude
// tiers and the distance band, the marker's scale and turn, the radar and
// its field-of-view wedge, the sensors fed through the stand-ins, the tick
// that places the markers, the controls and the camera preview.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hybrid/ar/augmented_view_controller.h"
#include "hybrid/ar/marker_view.h"
#include "hybrid_fixture.h"
#include "platform/console_log.h"
#include "platform/location_manager.h"
#include "platform/motion_sensors.h"
#include "platform/ui/application.h"
#include "platform/ui/capture_device.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "support/settling_clock.h"

namespace {

using hybrid::ar::AugmentedGeoViewController;
using hybrid::ar::AugmentedViewController;
using hybrid::ar::DataSource;
using hybrid::ar::PoiItem;
using hybrid::ar::Position;
using hybrid::ar::PositionPtr;
using hybrid::ar::Radar;
using platform::ui::View;

constexpr double kArCentreLat = 39.9;
constexpr double kArCentreLon = 116.4;

platform::Location arViewPlace(double lat, double lon) {
  platform::Location l;
  l.coordinate = {lat, lon};
  return l;
}

// Base for the tests of the view. The sensors, the location feed, the camera, the tilt and the
// stored radius are shared by the whole process, so they are reset before and after each test;
// otherwise one test's readings would show up in the next.
class ArView : public hybridtest::HybridFixture {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    resetDevices();
    // The sink captures this fixture, so TearDown has to remove it before the fixture is
    // destroyed.
    platform::Console::setSink([this](const std::string& line) { console_.push_back(line); });
  }
  void TearDown() override {
    // Pages are let go first, while the console sink and the base fixture they were used with are
    // still in place.
    for (auto& p : pages_) p.reset();
    platform::Console::setSink(nullptr);
    resetDevices();
    HybridFixture::TearDown();
  }
  static void resetDevices() {
    platform::MotionSensors::reset();
    platform::LocationService::clearFeed();
    platform::ui::CaptureDevice::reset();
    // The tilt is reset through the class, not through a controller, so a new page alone would not
    // start from a clean reading.
    AugmentedViewController::resetTilt();
    platform::UserDefaults::standard().removeObjectForKey(hybrid::ar::kRadiusKey);
  }
  template <typename T = AugmentedViewController>
  std::shared_ptr<T> make() {
    auto page = std::make_shared<T>();
    // Points the view north and level, so a test only has to set the angle it is about. Tests that
    // check the controller's own starting direction build it without this helper.
    page->centerCoordinate = PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(0, 0, 0);
    pages_.push_back(page);
    return page;
  }
  // A point with its direction set by hand (as if measured).
  PositionPtr point(double azimuth, double inclination = 0, float tier = 0, double distance = 0,
                    const std::string& title = "P") {
    auto p = Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
        title, "", "http://a.example/", 39.9f, 116.4f, tier, nullptr);
    p->poiItem()->azimuth = azimuth;
    p->poiItem()->inclination = inclination;
    p->poiItem()->radialDistance = distance;
    // The item holds its position only weakly. Tests often pass on just the item, so the position
    // is kept here until the fixture goes; otherwise it would be gone after the statement that
    // made it.
    kept_.push_back(p);
    return p;
  }
  // Compares whole lines, so an extra prefix or full stop in the logged text makes this false.
  bool logged(const std::string& line) const {
    for (const auto& l : console_) {
      if (l == line) return true;
    }
    return false;
  }
  bool tap(View& v) {
    // A null target converts to window coordinates. The tap then goes through the window's own hit
    // test, so a control that is covered or lies elsewhere does not get it.
    auto p = v.convertPointToView({v.bounds().midX(), v.bounds().midY()}, nullptr);
    return router_.window->tap(p);
  }
  std::vector<std::string> console_;
  std::vector<std::shared_ptr<AugmentedViewController>> pages_;
  std::vector<PositionPtr> kept_;
};

TEST_F(ArView, TheFieldOfViewWrapsThroughNorthAndExcludesItsEdges) {
  auto ar = make();
  struct Case {
    // The view spans 0.25 radians to each side and 0.3696 up and down. Looking at 0.1, the left
    // edge is 0.1 - 0.25 = -0.15, which wraps to about 6.133: 6.2 is inside and 6.13 outside.
    // Looking at 6.2, the right edge wraps to about 0.167, so 0.1 is inside. The values 0.75 and
    // 1.25 are exact in binary, so those rows really test the edge itself.
    double viewAzimuth, viewInclination, azimuth, inclination;
    float tier;
    bool shown;
  } cases[] = {
      {0.1, 0, 6.2, 0, 0, true},        // west of north, inside the wrapped span
      {0.1, 0, 0.4, 0, 0, false},       // beyond the right edge (0.35)
      {0.1, 0, 0.34, 0, 0, true},
      {0.1, 0, 6.13, 0, 0, false},      // beyond the left edge (2pi - 0.15)
      {1.0, 0, 0.75, 0, 0, false},      // exactly on the left edge
      {1.0, 0, 1.25, 0, 0, false},      // exactly on the right edge
      {1.0, 0.2, 1.0, 0.2 + 0.3696, 0, false},
      {1.0, 0.2, 1.0, 0.2 - 0.3696, 0, false},
      {1.0, 0.2, 1.0, 0.2 + 0.3695, 0, true},
      {6.2, 0, 0.1, 0, 0, true},        // right of the view across north
      {1.0, 0, 1.0, 0, 6, true},        // the highest tier shows
      {1.0, 0, 1.0, 0, -6, false},      // the lowest does not
      {1.0, 0, 1.0, 0, 6.5f, false},
  };
  for (const auto& c : cases) {
    ar->centerCoordinate->azimuth = c.viewAzimuth;
    ar->centerCoordinate->inclination = c.viewInclination;
    EXPECT_EQ(ar->viewportContainsCoordinate(*point(c.azimuth, c.inclination, c.tier)->poiItem()), c.shown)
        << "view " << c.viewAzimuth << " point " << c.azimuth << "/" << c.inclination << " tier " << c.tier;
  }
}

TEST_F(ArView, EachAltitudeTierRaisesTheMarkerBy50Points) {
  auto ar = make();
  ar->centerCoordinate->azimuth = 1.0;
  const platform::ui::Size size{320, 568};
  // A point straight ahead lands in the middle of the given size, 320 / 2 and 568 / 2.
  const auto flat = ar->pointInSizeForCoordinate(size, *point(1.0, 0, 0)->poiItem());
  EXPECT_DOUBLE_EQ(flat.x, 160);
  EXPECT_DOUBLE_EQ(flat.y, 284);
  for (float tier : {-3.f, 3.f, 6.f}) {
    const auto p = ar->pointInSizeForCoordinate(size, *point(1.0, 0, tier)->poiItem());
    // The y axis runs downwards, so a higher point has the smaller y and the difference is taken
    // from the flat one. Altitude 3 gives 150 points up, -3 gives 150 down and 6 gives 300 up.
    EXPECT_DOUBLE_EQ(flat.y - p.y, 50 * tier) << tier;
  }
  // Across north: a point just east of north in a view looking north-west.
  ar->centerCoordinate->azimuth = 6.2;
  const auto across = ar->pointInSizeForCoordinate(size, *point(0.05, 0, 0)->poiItem());
  // The offset is counted from the left edge of a span 0.5 wide. Adding a full turn to 0.05 gives
  // 0.1332 to the right of the view; with 0.25 for the left half that is 0.3832 of 0.5, so x is
  // about 245. Without the full turn the point would land far off to the left.
  EXPECT_NEAR(across.x, (0.05 + 2 * M_PI - 6.2 + 0.25) / 0.5 * 320, 1e-9);
  // A quarter turn takes (1, 0) to (0, 1). The tolerance is there because the cosine of a rounded
  // pi/2 is not exactly 0.
  const auto turned = AugmentedViewController::rotatePointAboutOriginAngle({1, 0}, M_PI / 2);
  EXPECT_NEAR(turned.x, 0, 1e-12);
  EXPECT_NEAR(turned.y, 1, 1e-12);
}

TEST_F(ArView, TheDistanceBandTakesWholeMetresAboveTheMinimumUpToTheMaximum) {
  auto ar = make();
  // Near the equator a single-precision latitude is exact to a millimetre.
  ar->selfLocation = arViewPlace(0.0001, 0.0001);
  // Uses the controller's own great-circle distance, about 111195 m per degree, so the metres in
  // the table mean the same as the metres being tested.
  const double metresPerDegree = AugmentedViewController::distanceBetweenOrderBy(0, 1, 0, 0);
  auto north = [&](double metres) {
    return Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
        "n", "", "", static_cast<float>(0.0001 + metres / metresPerDegree), 0.0001f, 0, nullptr);
  };
  struct Case {
    // The band is given in kilometres, the maximum first. The distance is cut to whole metres,
    // then has to be above the minimum and not above the maximum. With 5 and 1, 1000.5 m becomes
    // 1000 and is refused, while 5000.5 m becomes 5000 and still passes. A band of 0 to 0 lets
    // nothing through.
    int maxKm, minKm;
    double metres;
    bool shown;
  } cases[] = {{0, 0, 100, false},   {5, 1, 999, false},    {5, 1, 1000.5, false}, {5, 1, 1001.5, true},
               {5, 1, 5000.5, true}, {5, 1, 5001.5, false}, {5, 0, 0.5, false},    {5, 0, 1.5, true}};
  for (const auto& c : cases) {
    ar->setMaxDisAndMinDis(c.maxKm, c.minKm);
    EXPECT_EQ(ar->isNeedShow(*north(c.metres)), c.shown) << c.metres << " m in " << c.minKm << ".." << c.maxKm;
  }
  // Without a position of its own nothing passes.
  ar->selfLocation.reset();
  // The point 2000 m away lies well inside 0 to 5 km, so only the missing location can be what
  // refuses it.
  ar->setMaxDisAndMinDis(5, 0);
  EXPECT_FALSE(ar->isNeedShow(*north(2000)));
}

TEST_F(ArView, MarkersShrinkWithDistanceAndTurnTowardsTheEdges) {
  auto ar = make();
  // With the turn switched off, m11 holds the scale alone; a turn would multiply its cosine into
  // the same cell.
  ar->rotateViewsBasedOnPerspective = false;
  ar->maximumScaleDistance = 800;
  // At the farthest distance the marker is at its smallest, 0.7 of full size; at distance 0 it is
  // full size.
  EXPECT_DOUBLE_EQ(ar->markerTransformForCoordinate(*point(0, 0, 0, 800)->poiItem()).m11, 0.7);
  EXPECT_DOUBLE_EQ(ar->markerTransformForCoordinate(*point(0, 0, 0, 0)->poiItem()).m11, 1.0);
  // No farthest distance yet (points never measured): full size, no NaN.
  ar->maximumScaleDistance = 0;
  const auto unmeasured = ar->markerTransformForCoordinate(*point(0, 0, 0, 0)->poiItem());
  EXPECT_TRUE(unmeasured.isIdentity());

  auto geo = make<AugmentedGeoViewController>();
  geo->rotateViewsBasedOnPerspective = false;
  geo->maximumScaleDistance = 800;
  // The geo controller shrinks less: its farthest marker keeps 0.9 of its size, against 0.7 in the
  // base class.
  EXPECT_DOUBLE_EQ(geo->markerTransformForCoordinate(*point(0, 0, 0, 800)->poiItem()).m22, 0.9);

  ar->rotateViewsBasedOnPerspective = true;
  // Now the scale is off instead, so the arc cosine of m11 gives back the angle of the turn. It
  // gives only the size of the angle and not its direction.
  ar->scaleViewsBasedOnDistance = false;
  ar->centerCoordinate->azimuth = 1.0;
  const auto edge = ar->markerTransformForCoordinate(*point(1.0 + 0.3696)->poiItem());
  // The m34 cell carries the perspective; without it a turned marker would only look narrower,
  // with no near and far side.
  EXPECT_NEAR(edge.m34, 1.0 / 300, 1e-15);
  EXPECT_NEAR(std::acos(edge.m11), M_PI / 4, 1e-9);
  // Across north the turn is the short way round, not nearly a full turn.
  ar->centerCoordinate->azimuth = 6.2;
  const auto across = ar->markerTransformForCoordinate(*point(0.1)->poiItem());
  // The turn grows in proportion to the offset and reaches pi/4 at 0.3696. Here the offset is 0.1
  // + 2 pi - 6.2 = 0.1832, which gives about 0.389 radians. Unwrapped, the offset would be -6.1.
  EXPECT_NEAR(std::acos(across.m11), (0.1 + 2 * M_PI - 6.2) * (M_PI / 4) / 0.3696, 1e-9);
}

TEST_F(ArView, TheRadarPlotsWithin26PointsOfItsCentre) {
  struct Case {
    // The centre is (30, 30) and the full radius is 30 points long, but a point is drawn only
    // within 26. At 5 km, 2500 m to the east is 15 points, so x is 45. Straight north, 4300 m is
    // 25.8 points and y is 4.2, while 4500 m is 27 points and left out. An azimuth of exactly 2 pi
    // gives no point, nor does a radius of 0 or below.
    double azimuth, distance;
    float radiusKm;
    bool drawn;
    double x, y;
  } cases[] = {{M_PI / 2, 2500, 5, true, 45, 30},  {0, 4500, 5, false, 0, 0},   {0, 4300, 5, true, 30, 4.2},
               {M_PI, 1000, 5, true, 30, 36},       {2 * M_PI, 10, 5, false, 0, 0}, {0, 10, 0, false, 0, 0},
               {M_PI / 2, 2500, -1, false, 0, 0}};
  for (const auto& c : cases) {
    auto got = Radar::plotPoint(*PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(c.distance, 0, c.azimuth),
                                c.radiusKm);
    ASSERT_EQ(got.has_value(), c.drawn) << c.azimuth << " " << c.distance << " " << c.radiusKm;
    // A point that is not drawn has no coordinates to compare; the zeros in its row are fillers.
    if (!got) continue;
    EXPECT_NEAR(got->x, c.x, 1e-9);
    EXPECT_NEAR(got->y, c.y, 1e-9);
  }
  Radar radar(platform::ui::Rect(2, 52, 61, 61));
  radar.radius = 5;
  radar.pois = {PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(2500, 0, M_PI / 2),
                PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(4500, 0, 0),
                PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(100, 0, 1)};
  const auto drawing = radar.drawing();
  // Two of the three points fit: 2500 m is 15 points out and 100 m is 0.6, while 4500 m would be
  // 27. Ellipses stand for the points alone, as the background is drawn as an image.
  EXPECT_EQ(drawing.all<platform::ui::draw::Ellipse>().size(), 2u);
  ASSERT_FALSE(drawing.all<platform::ui::draw::DrawImage>().empty());
  // Finding the text at index 0 means the name starts with it; whatever follows is left open.
  EXPECT_EQ(drawing.all<platform::ui::draw::DrawImage>()[0]->name.find("ar_radar"), 0u);
  // The radius is set in kilometres, but the range is given in metres.
  EXPECT_FLOAT_EQ(radar.range(), 5000);
}

TEST_F(ArView, TheStoredRadiusFallsBackOutsideItsRange) {
  struct Case {
    // Values of 0, -2 and 150 fall back to 5 km, while 100 is still accepted. The label tells the
    // cases apart: the fallback reads "5.0 km" with one decimal, a stored value has two.
    double stored;
    const char* label;
    float radar;
  } cases[] = {{0, "5.0 km", 5}, {150, "5.0 km", 5}, {-2, "5.0 km", 5}, {7, "7.00 km", 7}, {100, "100.00 km", 100}};
  for (const auto& c : cases) {
    // The value has to be stored before the page is made, since the label is checked straight
    // after construction. The radar gets its radius only with the tick below.
    platform::UserDefaults::standard().setDouble(hybrid::ar::kRadiusKey, c.stored);
    auto ar = make();
    EXPECT_EQ(ar->valueLabel->text, c.label) << c.stored;
    ar->updateLocations();
    EXPECT_FLOAT_EQ(ar->radarView->radius, c.radar) << c.stored;
  }
}

// Stands at the end of both delegate chains and counts what the controller hands on. The
// controller is given a bare pointer to it, so the test must clear that pointer before the record
// goes out of scope.
class ArDelegateRecord : public platform::LocationManager::Delegate, public platform::ui::Accelerometer::Delegate {
 public:
  void locationManagerDidUpdateHeading(platform::LocationManager&, const platform::Heading&) override { ++headings; }
  void locationManagerDidUpdateToLocationFromLocation(platform::LocationManager&, const platform::Location&,
                                                      const std::optional<platform::Location>&) override {
    ++fixes;
  }
  void locationManagerDidFailWithError(platform::LocationManager&, int code) override { failure = code; }
  // Answers false because the controller without a delegate answers true; that way the test can
  // tell whose answer came back.
  bool locationManagerShouldDisplayHeadingCalibration(platform::LocationManager&) override { return false; }
  void accelerometerDidAccelerate(platform::ui::Accelerometer&, const platform::Acceleration&) override {
    ++accelerations;
  }
  int headings = 0, fixes = 0, failure = 0, accelerations = 0;
};

TEST_F(ArView, HeadingsAndTiltComeThroughTheStandInsAndAreHandedOn) {
  auto manager = std::make_shared<platform::LocationManager>();
  // Built directly instead of with make(), so the direction checked below is the one the
  // controller sets itself.
  auto ar = std::make_shared<AugmentedViewController>(manager);
  pages_.push_back(ar);
  ArDelegateRecord record;
  ar->locationDelegate = &record;
  ar->accelerometerDelegate = &record;
  // Before any reading the view looks north and level; the wedge points up.
  EXPECT_DOUBLE_EQ(ar->centerCoordinate->azimuth, 0);
  EXPECT_DOUBLE_EQ(ar->radarViewPort->windowDirectionDegrees(), 0);

  struct Case {
    // The view's azimuth follows the magnetic heading and the radar's wedge the true one; the
    // second row tells them apart with 450 and 0. A magnetic 450 wraps to 90 degrees, or pi/2. In
    // landscape a quarter turn is added, so 300 becomes 390 and wraps to 30 degrees.
    double magnetic, trueHeading;
    platform::DeviceOrientation orientation;
    double azimuth;
    float reference;
  } cases[] = {{90, 90, platform::DeviceOrientation::Portrait, M_PI / 2, 338},
               {450, 0, platform::DeviceOrientation::Portrait, M_PI / 2, 248},
               {200, 200, platform::DeviceOrientation::Portrait, 200 * M_PI / 180, 87},
               {300, 300, platform::DeviceOrientation::LandscapeLeft, 300 * M_PI / 180 + M_PI / 2 - 2 * M_PI, 277},
               {10, 10, platform::DeviceOrientation::LandscapeRight, 10 * M_PI / 180 + M_PI / 2, 348}};
  for (const auto& c : cases) {
    platform::MotionSensors::setOrientation(c.orientation);
    platform::MotionSensors::feedHeading({c.magnetic, c.trueHeading});
    // Readings are delivered by the run loop, so nothing has changed in the controller until it
    // has run.
    platform::RunLoop::main().runUntilIdle();
    EXPECT_NEAR(ar->centerCoordinate->azimuth, c.azimuth, 1e-12) << c.magnetic;
    EXPECT_FLOAT_EQ(ar->radarViewPort->referenceAngle, c.reference) << c.trueHeading;
  }
  // The last row left the device in landscape; the tilt checks below are meant for an upright
  // phone.
  platform::MotionSensors::setOrientation(platform::DeviceOrientation::Portrait);
  EXPECT_EQ(record.headings, 5);

  // A first reading of no acceleration: the running z is 0, no division.
  platform::MotionSensors::feedAcceleration({0, 0, 0});
  platform::RunLoop::main().runUntilIdle();
  EXPECT_DOUBLE_EQ(ar->centerCoordinate->inclination, 3 * M_PI / 2);
  // Held upright and tilted a little back, for long: level again.
  for (int i = 0; i < 3000; ++i) platform::MotionSensors::feedAcceleration({0, -1, -0.1});
  platform::RunLoop::main().runUntilIdle();
  // The ratio is 10, and atan(10) - pi/2 is about -0.0997 radians, close to level. The tilt is a
  // running value that nears this figure step by step, which is why the loop feeds 3000 readings
  // and the tolerance is 0.01.
  EXPECT_NEAR(ar->centerCoordinate->inclination, std::atan(-1 / -0.1) - M_PI / 2, 0.01);
  // One zero reading plus 3000 tilted ones: each is handed on, even when many are queued before
  // the run loop gets its turn.
  EXPECT_EQ(record.accelerations, 3001);

  platform::LocationService::feedFix({kArCentreLat, kArCentreLon});
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(ar->selfLocation);
  EXPECT_DOUBLE_EQ(ar->selfLocation->coordinate.latitude, kArCentreLat);
  EXPECT_EQ(record.fixes, 1);
  // The manager asks the controller, which passes the question to its own delegate. The record
  // says no; with the delegate taken away the controller itself says yes.
  EXPECT_FALSE(manager->shouldDisplayHeadingCalibration());
  ar->locationDelegate = nullptr;
  EXPECT_TRUE(manager->shouldDisplayHeadingCalibration());
  ar->locationDelegate = &record;
  platform::LocationService::feedFailure(3);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(record.failure, 3);
  // The record is a local of this test, but the page lives in the fixture until TearDown. Both
  // pointers are cleared so that no late reading reaches a record that is gone.
  ar->locationDelegate = nullptr;
  ar->accelerometerDelegate = nullptr;
}

TEST_F(ArView, TheTickShowsThePointsThePhoneFacesAndMovesThemAsItTurns) {
  auto manager = std::make_shared<platform::LocationManager>();
  auto ar = std::make_shared<AugmentedGeoViewController>(manager);
  pages_.push_back(ar);
  const double metresPerDegreeLon = AugmentedViewController::distanceBetweenOrderBy(kArCentreLat, kArCentreLat,
                                                                                    kArCentreLon, kArCentreLon + 1);
  DataSource source("test", "", true);
  auto add = [&](const std::string& title, double eastMetres, float tier) {
    // Points are put into the source by hand, without a refresh that would fill in the forty
    // samples. The source holds the positions, so they stay alive while the controller works with
    // their items.
    source.positions.push_back(
        Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
            title, "", "", static_cast<float>(kArCentreLat), static_cast<float>(kArCentreLon + eastMetres / metresPerDegreeLon),
            tier, &source));
  };
  add("东", 1000, 0);
  add("西", -2000, 0);
  add("东高", 1500, 3);
  add("东低", 1200, -6);  // never shown: the lowest tier
  ar->setMaxDisAndMinDis(10, 0);
  ar->setCenterLocation(arViewPlace(kArCentreLat, kArCentreLon));
  ar->refresh({&source});
  // Nothing passes the band before the phone knows where it is...
  EXPECT_TRUE(ar->coordinates().empty());
  // ...and the refresh is applied once the first fix arrives.
  platform::LocationService::feedFix({kArCentreLat, kArCentreLon});
  platform::RunLoop::main().runUntilIdle();
  // All four lie within 0 to 10 km. The low one is included too: the band looks at distance, and
  // the altitude tier matters only when the tick decides what is in view.
  ASSERT_EQ(ar->coordinates().size(), 4u);
  ASSERT_EQ(ar->coordinateViews().size(), 4u);
  // The farthest point is the one 2000 m to the west. A float longitude near 116.4 moves in steps
  // of about 0.65 m on the ground, so an exact match cannot be expected.
  EXPECT_NEAR(ar->maximumScaleDistance, 2000, 5);

  auto shownTitles = [&] {
    std::vector<std::string> shown;
    for (const auto& v : ar->coordinateViews()) {
      // A marker out of view stays in the controller's list but is taken off the overlay, so the
      // superview tells whether it is shown.
      if (v->superview() == ar->overlay.get()) shown.push_back(v->titleLabel->text);
    }
    return shown;
  };
  platform::MotionSensors::feedHeading({90, 90});
  platform::RunLoop::main().runUntilIdle();
  // The page was never pushed, so no timer runs and the test makes each tick itself.
  ar->updateLocations();
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"东 \n 1.00km", "东高 \n 1.50km"}));
  // The higher tier is drawn 150 points higher (and a little more: its
  // 3 m of altitude also raise it as seen from here); the nearer marker is larger.
  const auto& views = ar->coordinateViews();
  // Markers keep the order in which the points were added: 0 is the near eastern one, 1 the
  // western, 2 the high eastern and 3 the low one.
  EXPECT_NEAR(views[0]->center().y - views[2]->center().y, 150, 3);
  EXPECT_GT(views[0]->layerTransform().m22, views[2]->layerTransform().m22);
  // Markers go behind the radar and the buttons.
  ASSERT_GE(ar->overlay->subviews().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<hybrid::ar::MarkerView>(ar->overlay->subviews()[0]));
  EXPECT_TRUE(std::dynamic_pointer_cast<hybrid::ar::MarkerView>(ar->overlay->subviews()[1]));
  // Every point is on the radar, in view or not.
  EXPECT_EQ(ar->radarView->pois.size(), 4u);

  platform::MotionSensors::feedHeading({270, 270});
  platform::RunLoop::main().runUntilIdle();
  ar->updateLocations();
  EXPECT_EQ(shownTitles(), (std::vector<std::string>{"西 \n 2.00km"}));
  // The first marker has left the view, and its transform has gone back to plain. Otherwise the
  // old scale and turn would still be on it.
  EXPECT_TRUE(views[0]->layerTransform().isIdentity());

  // Points removed one by one take their markers with them; the controls stay.
  ar->removeCoordinate(ar->coordinates()[3]);
  EXPECT_EQ(ar->coordinates().size(), 3u);
  EXPECT_EQ(ar->coordinateViews().size(), 3u);
  ar->removeCoordinates();
  EXPECT_TRUE(ar->coordinateViews().empty());
  // The controls are subviews of the same overlay as the markers, so clearing it must pick out the
  // markers and not remove all subviews.
  EXPECT_EQ(ar->radarView->superview(), ar->overlay.get());
  EXPECT_EQ(ar->backToPlugin->superview(), ar->overlay.get());
  EXPECT_TRUE(shownTitles().empty());
}

TEST_F(ArView, WithoutALocationEveryMarkerShowsZeroKilometres) {
  auto ar = make();
  // Adding the item directly goes past the distance band, which would refuse every point while the
  // phone's own location is unknown.
  ar->addCoordinate(point(0, 0, 0, 0, "塔")->poiItem());
  ar->updateLocations();
  EXPECT_EQ(ar->coordinateViews()[0]->titleLabel->text, "塔 \n 0.00km");
  EXPECT_EQ(ar->coordinateViews()[0]->superview(), ar->overlay.get());
  // Never measured: the farthest distance is 0 and the marker keeps its size.
  EXPECT_DOUBLE_EQ(ar->maximumScaleDistance, 0);
  EXPECT_FALSE(std::isnan(ar->coordinateViews()[0]->frame().origin.x));
  EXPECT_DOUBLE_EQ(ar->coordinateViews()[0]->layerTransform().m22, 1.0);
}

TEST_F(ArView, ANewPeriodWaitsForTheViewToComeIntoView) {
  auto ar = make();
  // The value is a period in seconds despite the name: a smaller number ticks more often.
  ar->setsUpdateFrequency(0.2);
  EXPECT_DOUBLE_EQ(ar->updateFrequency(), 0.2);
  EXPECT_FALSE(ar->updateTimerRunning());  // nothing ticks off screen
  nav_->pushViewController(ar, false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(ar->updateTimerRunning());
  EXPECT_DOUBLE_EQ(ar->updateFrequency(), 0.2);
  ar->setsUpdateFrequency(0.1);  // replaces the running timer
  EXPECT_TRUE(ar->updateTimerRunning());
  EXPECT_DOUBLE_EQ(ar->updateFrequency(), 0.1);
}

// On the manual clock: a new period takes over the running timer at once,
// so the markers move at the new pace.
TEST_F(ArView, ANewPeriodTicksAtItsOwnPace) {
  // The clock is in place before the page exists, so the timer made later counts manual time.
  testsupport::SettlingClock clock;
  auto ar = make();
  ar->addCoordinate(point(0, 0, 0, 0, "塔")->poiItem());
  ar->setsUpdateFrequency(0.4);
  nav_->pushViewController(ar, false);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(ar->updateTimerRunning());
  // A reference to the marker's own text, so clearing it below changes the label itself. It holds
  // as long as the marker is not replaced.
  std::string& title = ar->coordinateViews()[0]->titleLabel->text;
  const auto tickedWithin = [&](int millis) {
    // Each tick writes the title afresh. Emptying it first turns it into a flag: text after the
    // advance means at least one tick came.
    title.clear();
    clock.clock().advance(std::chrono::milliseconds(millis));
    platform::RunLoop::main().runUntilIdle();
    return !title.empty();
  };
  // With a period of 0.4 s the first tick is due at 400 ms, inside the first 450. The next would
  // be at 800, so nothing happens up to 600. The new 0.1 s timer then starts at 600 and is due at
  // 700, so a tick by 750 can only be its own.
  EXPECT_TRUE(tickedWithin(450));
  EXPECT_FALSE(tickedWithin(150));
  ar->setsUpdateFrequency(0.1);
  EXPECT_TRUE(tickedWithin(150));  // the 0.4 s timer would not be due for another 0.1 s
  EXPECT_TRUE(tickedWithin(100));
  // The page leaves the screen while the manual clock still exists. The fixture lets go of the
  // page only later, after this local clock is gone.
  nav_->popViewControllerAnimated(false);
  platform::RunLoop::main().runUntilIdle();
}

// A touch on a marker stops there: the view under the markers never feels
// it; a touch beside the marker reaches that view.
TEST(ArMarker, ATouchOnAMarkerGoesNoFurther) {
  // Counts touches and still passes them to the base class, so the view otherwise behaves as
  // usual.
  struct Under : platform::ui::View {
    using platform::ui::View::View;
    int began = 0, ended = 0;
    void touchesBegan(const platform::ui::Touch& t) override {
      ++began;
      platform::ui::View::touchesBegan(t);
    }
    void touchesEnded(const platform::ui::Touch& t) override {
      ++ended;
      platform::ui::View::touchesEnded(t);
    }
  };
  auto window = std::make_shared<platform::ui::Window>();
  auto under = std::make_shared<Under>(platform::ui::Rect(0, 0, 320, 480));
  window->addSubview(under);
  auto marker = std::make_shared<hybrid::ar::MarkerView>();
  marker->setFrame(platform::ui::Rect(100, 100, hybrid::ar::MarkerView::kWidthPoints,
                                      hybrid::ar::MarkerView::kHeightPoints));
  // The marker is a child of the counting view, so a touch it did not keep would travel up to that
  // parent. That is the path the test closes off.
  under->addSubview(marker);
  // This lies 50 points right of and 30 below the marker's corner; the tap at (20, 20) misses it.
  // One tap both begins and ends a touch, hence the two counters.
  window->tap({150, 130});
  EXPECT_EQ(under->began, 0);
  EXPECT_EQ(under->ended, 0);
  window->tap({20, 20});
  EXPECT_EQ(under->began, 1);
  EXPECT_EQ(under->ended, 1);
}

TEST_F(ArView, TheControlsShowTheSliderKeepTheRadiusAndLeaveTheView) {
  auto ar = make();
  nav_->pushViewController(ar, false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(ar->updateTimerRunning());
  // Without a period set by hand the view ticks every 0.05 s, twenty times a second.
  EXPECT_DOUBLE_EQ(ar->updateFrequency(), 0.05);
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  EXPECT_TRUE(platform::ui::Application::shared().statusBarHidden);
  EXPECT_EQ(ar->sliderButton->currentTitle(), "半径");
  EXPECT_EQ(ar->backToPlugin->currentTitle(), "主菜单");
  EXPECT_TRUE(ar->slider->hidden);
  // The slider starts hidden and the button brings it out; it has to be visible before it is
  // dragged.
  ASSERT_TRUE(tap(*ar->sliderButton));
  EXPECT_FALSE(ar->slider->hidden);
  EXPECT_FALSE(ar->maxRadiusLabel->hidden);
  // Half way is 1 + 0.5 * (15 - 1) = 8. The drag changes the label and the stored value at once,
  // but the radar follows only with the next tick.
  ar->slider->dragToFraction(0.5);  // 1 to 15 km: the middle is 8
  EXPECT_EQ(ar->valueLabel->text, "8.00 km");
  EXPECT_DOUBLE_EQ(platform::UserDefaults::standard().doubleForKey(hybrid::ar::kRadiusKey), 8);
  ar->updateLocations();
  EXPECT_FLOAT_EQ(ar->radarView->radius, 8);
  ar->setsUpdateFrequency(0.2);
  EXPECT_TRUE(ar->updateTimerRunning());
  ASSERT_TRUE(tap(*ar->backToPlugin));
  // Leaving the view may take several turns of the run loop, so the test waits for the page to go.
  // The status bar must come back with it, since it belongs to the whole application.
  EXPECT_TRUE(pumpUntil([&] { return nav_->topViewController() != ar.get(); }));
  EXPECT_FALSE(platform::ui::Application::shared().statusBarHidden);
}

TEST_F(ArView, TheCameraPreviewAndItsFailures) {
  // No camera: said on the console, the view still works.
  auto none = make();
  EXPECT_TRUE(logged("Couldn't create video capture device"));
  EXPECT_FALSE(none->cameraController->hasVideoInput());
  EXPECT_EQ(none->cameraController->previewLayer->superview(), none->view().get());
  // The first subview is the one at the back, so the camera picture lies behind the markers and
  // controls.
  EXPECT_EQ(none->view()->subviews().front(), none->cameraController->previewLayer);

  auto frame = platform::ui::VideoFrame::fromImage(
      platform::ui::Image::filled(platform::ui::Color::rgb255(200, 30, 30), {36, 64}, 1));
  // Supplying a frame is what makes a camera exist here. Access is then denied, so the failure
  // moves from finding the device to opening its input, with a different message.
  platform::ui::CaptureDevice::setFrames({frame});
  platform::ui::CaptureDevice::setAuthorizationStatus(platform::ui::CameraAuthorizationStatus::Denied);
  // Emptied so that the line looked for next can only come from the second page.
  console_.clear();
  auto denied = make();
  EXPECT_TRUE(logged("Couldn't create video input"));

  platform::ui::CaptureDevice::setAuthorizationStatus(platform::ui::CameraAuthorizationStatus::Authorized);
  auto ar = make();
  EXPECT_TRUE(ar->cameraController->hasVideoInput());
  EXPECT_EQ(ar->cameraController->previewLayer->videoOrientation, hybrid::ar::kVideoPortrait);
  // Frames arrive through the run loop some time after the input is opened, so the picture is
  // waited for.
  EXPECT_TRUE(pumpUntil([&] { return ar->cameraController->previewLayer->image != nullptr; }));
  ar->setViewToLandscape();
  EXPECT_EQ(ar->cameraController->previewLayer->videoOrientation, hybrid::ar::kVideoLandscapeRight);
  // In landscape the overlay is as wide as the screen is high; turning back to portrait must undo
  // the swap.
  EXPECT_DOUBLE_EQ(ar->overlay->frame().size.width, platform::ui::Screen::height());
  ar->setViewToPortrait();
  EXPECT_DOUBLE_EQ(ar->overlay->frame().size.width, platform::ui::Screen::width());
  ar->addCoordinate(point(0)->poiItem());
  // Closing the camera also drops the points, so a page that wants to go on has to be given both
  // again.
  ar->closeCameraView();
  EXPECT_FALSE(ar->cameraController);
  EXPECT_TRUE(ar->coordinates().empty());
}

// The controller on its own: each orientation's video value and layer, the
// layer fitted to a rectangle, and a second input refused.
TEST_F(ArView, TheCameraControllerTurnsAndFitsItsPreview) {
  using hybrid::ar::CameraController;
  platform::ui::CaptureDevice::setFrames({platform::ui::VideoFrame::fromImage(
      platform::ui::Image::filled(platform::ui::Color::white(), {8, 8}, 1))});
  CameraController camera;
  ASSERT_TRUE(camera.captureSession);
  camera.addVideoInput();
  ASSERT_TRUE(camera.hasVideoInput());
  // The session already has an input and takes no second one; the refusal goes to the console and
  // the first input stays.
  camera.addVideoInput();
  EXPECT_TRUE(logged("Couldn't add video input"));
  camera.addVideoPreviewLayer();
  ASSERT_TRUE(camera.previewLayer);
  EXPECT_EQ(camera.previewLayer->contentMode, platform::ui::ContentMode::ScaleAspectFill);
  EXPECT_EQ(camera.previewLayer->videoOrientation, 1);

  const double w = platform::ui::Screen::width(), h = platform::ui::Screen::height();
  struct Case {
    // A pointer to the member function lets one loop run all three turns. Portrait comes last, so
    // it is also tested as a return from landscape, with width and height swapped back.
    void (CameraController::*turn)();
    int orientation;
    double width, height;
  } cases[] = {{&CameraController::setLandscapeLeft, 3, h, w},
               {&CameraController::setLandscapeRight, 4, h, w},
               {&CameraController::setPortrait, 1, w, h}};
  for (const auto& c : cases) {
    (camera.*c.turn)();
    EXPECT_EQ(camera.previewLayer->videoOrientation, c.orientation);
    EXPECT_EQ(camera.previewLayer->frame(), platform::ui::Rect(0, 0, c.width, c.height)) << c.orientation;
  }
  // The rectangle is split into a size and a centre: 10 + 100 / 2 = 60 and 20 + 50 / 2 = 45. The
  // fill mode must survive, or the picture would be stretched or leave bars.
  camera.screenLayer(platform::ui::Rect(10, 20, 100, 50));
  EXPECT_EQ(camera.previewLayer->bounds().size.width, 100);
  EXPECT_EQ(camera.previewLayer->bounds().size.height, 50);
  EXPECT_EQ(camera.previewLayer->center().x, 60);
  EXPECT_EQ(camera.previewLayer->center().y, 45);
  EXPECT_EQ(camera.previewLayer->contentMode, platform::ui::ContentMode::ScaleAspectFill);
}

// A memory warning takes the view, the overlay and the accelerometer only
// while the view is off screen; other screens keep their views.
TEST_F(ArView, AMemoryWarningOffScreenDropsTheOverlayAndTheAccelerometer) {
  auto manager = std::make_shared<platform::LocationManager>();
  auto ar = std::make_shared<AugmentedViewController>(manager);
  pages_.push_back(ar);
  nav_->pushViewController(ar, false);
  platform::RunLoop::main().runUntilIdle();
  auto& accelerometer = platform::ui::Accelerometer::sharedAccelerometer();
  // The accelerometer is one shared object with a single delegate, so who holds it shows whether
  // the controller is still listening.
  ASSERT_EQ(accelerometer.delegate(), ar.get());

  platform::ui::ViewController::sendMemoryWarning();  // on screen: kept
  EXPECT_TRUE(ar->isViewLoaded());
  EXPECT_TRUE(ar->overlay);
  EXPECT_EQ(accelerometer.delegate(), ar.get());

  auto cover = std::make_shared<platform::ui::ViewController>();
  nav_->pushViewController(cover, false);
  platform::RunLoop::main().runUntilIdle();
  ASSERT_TRUE(ar->isViewLoaded());
  // Covered by another page, the view is still loaded but in no window. That difference decides
  // whether the memory warning may take it.
  ASSERT_FALSE(ar->view()->window());
  platform::ui::ViewController::sendMemoryWarning();
  EXPECT_FALSE(ar->isViewLoaded());
  EXPECT_FALSE(ar->overlay);
  EXPECT_EQ(ar->accelerometerManager, nullptr);
  EXPECT_EQ(accelerometer.delegate(), nullptr);
  EXPECT_TRUE(cover->isViewLoaded());
  EXPECT_TRUE(root_->isViewLoaded());  // covered too, but keeps its view
  const double inclination = ar->centerCoordinate->inclination;
  // This reading would tilt the view if it got through; the unchanged inclination shows the
  // controller is really cut off and not just cleared.
  platform::MotionSensors::feedAcceleration({0, 1, 1});
  platform::RunLoop::main().runUntilIdle();
  EXPECT_DOUBLE_EQ(ar->centerCoordinate->inclination, inclination);

  // Back on screen the view is made again with its camera picture and
  // controls, the accelerometer is taken again, and the tick runs on.
  nav_->popViewControllerAnimated(false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(ar->isViewLoaded());
  ASSERT_TRUE(ar->view()->window());
  ASSERT_TRUE(ar->overlay);
  EXPECT_TRUE(ar->overlay->isDescendantOfView(ar->view().get()));
  // The controls are read from the controller again at this point, so the check holds whether they
  // were kept or made anew. The casts give the list one common type.
  for (const auto& control : {std::static_pointer_cast<platform::ui::View>(ar->radarView),
                              std::static_pointer_cast<platform::ui::View>(ar->backToPlugin),
                              std::static_pointer_cast<platform::ui::View>(ar->sliderButton)}) {
    EXPECT_TRUE(control->isDescendantOfView(ar->overlay.get()));
  }
  EXPECT_TRUE(ar->cameraController->previewLayer->isDescendantOfView(ar->view().get()));
  EXPECT_EQ(accelerometer.delegate(), ar.get());
  // "Main menu" answers a finger again.
  const auto center = ar->backToPlugin->convertPointToView(
      {ar->backToPlugin->bounds().midX(), ar->backToPlugin->bounds().midY()}, nullptr);
  // The hit test starts at the window, so anything lying over the button would be found instead.
  // It may return a view inside the button, hence the test for a descendant.
  auto* hit = ar->view()->window()->hitTest(center);
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->isDescendantOfView(ar->backToPlugin.get()));
  // No expectation follows: the tick simply has to get through with the rebuilt view and overlay.
  ar->updateLocations();
}

}  // namespace
