// The augmented-reality geometry: bearings and calibration, the field of
// view's edges, altitude tiers and the distance band, the marker scale and
// the radar's edge.
#include <gtest/gtest.h>

#include <cmath>

#include "hybrid/ar/ar_points.h"
#include "platform/motion_sensors.h"
#include "platform/run_loop.h"

namespace {

using hybrid::ar::DataSource;
using hybrid::ar::GeoLocation;
using hybrid::ar::PoiItem;
using hybrid::ar::Viewport;

PoiItem at(double azimuth, double inclination = 0, double distance = 0) {
  return PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(distance, inclination, azimuth);
}

TEST(ArPoints, CalibrationGivesBearingDistanceAndElevation) {
  const GeoLocation origin{{39.9, 116.4}, 50};
  const double metresPerDegreeLat = Viewport::distanceBetweenOrderBy(39.9, 40.9, 116.4, 116.4);
  struct Case {
    double dLat, dLon, alt, azimuth;
  } cases[] = {{0.001, 0, 50, 0}, {-0.001, 0, 50, M_PI}, {0, 0.001, 50, M_PI / 2}};
  for (const auto& c : cases) {
    PoiItem p(39.9 + c.dLat, 116.4 + c.dLon, c.alt, nullptr);
    p.calibrateUsingOrigin(origin);
    EXPECT_NEAR(p.azimuth, c.azimuth, 1e-3) << c.dLat << "," << c.dLon;
    EXPECT_NEAR(p.inclination, 0, 1e-9);
  }
  // 300 m over the ground, 40 m lower: below the origin.
  PoiItem low(39.9 + 300 / metresPerDegreeLat, 116.4, 10, nullptr);
  low.calibrateUsingOrigin(origin);
  EXPECT_NEAR(low.radialDistance, std::sqrt(91600.0), 0.05);
  EXPECT_NEAR(low.inclination, -std::sin(40 / std::sqrt(91600.0)), 1e-4);
  // The same place: no division by zero.
  PoiItem same(39.9, 116.4, 50, nullptr);
  same.calibrateUsingOrigin(origin);
  EXPECT_EQ(same.radialDistance, 0);
  EXPECT_FALSE(std::isnan(same.inclination));
}

TEST(ArPoints, TheFieldOfViewExcludesItsEdgesAndWrapsThroughNorth) {
  const PoiItem view = at(0.1);
  struct Case {
    double azimuth, inclination, altitude;
    bool shown;
  } cases[] = {
      {6.2, 0, 0, true},   {0.4, 0, 0, false},      {0.34, 0, 0, true},       {0.1, 0.3695, 0, true},
      {0.1, 0.3696, 0, false}, {0.1, -0.3696, 0, false}, {0.1, 0, 6, true},    {0.1, 0, -6, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Viewport::viewportContainsCoordinate(view, at(c.azimuth, c.inclination), c.altitude), c.shown)
        << c.azimuth << " " << c.inclination << " " << c.altitude;
  }
  // Edges exactly: out.
  const PoiItem mid = at(1.0);
  EXPECT_FALSE(Viewport::viewportContainsCoordinate(mid, at(0.75), 0));
  EXPECT_FALSE(Viewport::viewportContainsCoordinate(mid, at(1.25), 0));
  // Each altitude unit raises the marker by 50 points.
  const auto p0 = Viewport::pointInViewForCoordinate(mid, at(1.0), 0, {320, 480});
  const auto p2 = Viewport::pointInViewForCoordinate(mid, at(1.0), 2, {320, 480});
  EXPECT_DOUBLE_EQ(p0.x, 160);
  EXPECT_DOUBLE_EQ(p0.y - p2.y, 100);
}

TEST(ArPoints, TheDistanceBandAndTheMarkerScale) {
  struct Case {
    double metres;
    int minKm, maxKm;
    bool shown;
  } cases[] = {{100, 0, 0, false}, {999, 1, 5, false}, {1000.9, 1, 5, false}, {1001, 1, 5, true}, {5000, 1, 5, true},
               {5000.5, 1, 5, true}, {5001, 1, 5, false}};
  for (const auto& c : cases) EXPECT_EQ(Viewport::isNeedShow(c.metres, c.minKm, c.maxKm), c.shown) << c.metres;
  EXPECT_DOUBLE_EQ(Viewport::markerScale(800, 800, 0.3), 0.7);
  EXPECT_DOUBLE_EQ(Viewport::markerScale(800, 800, 0.1), 0.9);
  EXPECT_DOUBLE_EQ(Viewport::markerScale(0, 800, 0.3), 1.0);
  EXPECT_DOUBLE_EQ(Viewport::markerScale(0, 0, 0.3), 1.0);  // no point with a distance yet
}

TEST(ArPoints, TheRadarPlotsWithin26Points) {
  auto east = hybrid::ar::radarPlot(at(M_PI / 2, 0, 2500), 5.0f);
  ASSERT_TRUE(east);
  EXPECT_NEAR(east->x, 45, 1e-9);
  EXPECT_NEAR(east->y, 30, 1e-9);
  EXPECT_FALSE(hybrid::ar::radarPlot(at(0, 0, 4500), 5.0f));          // 27 points out
  EXPECT_TRUE(hybrid::ar::radarPlot(at(0, 0, 4300), 5.0f));           // 25.8 points
  EXPECT_FALSE(hybrid::ar::radarPlot(at(2 * M_PI, 0, 10), 5.0f));     // put at (0, 0): outside
  EXPECT_FALSE(hybrid::ar::radarPlot(at(0, 0, 10), 0.0f));            // no radius: nothing to scale by
}

TEST(ArPoints, TheViewingDirectionFollowsTheFedSensors) {
  using hybrid::ar::ViewingDirection;
  EXPECT_NEAR(ViewingDirection::azimuthFromHeading(90, false), M_PI / 2, 1e-12);
  EXPECT_NEAR(ViewingDirection::azimuthFromHeading(450, false), M_PI / 2, 1e-12);
  EXPECT_NEAR(ViewingDirection::azimuthFromHeading(300, true), 300 * M_PI / 180 + M_PI / 2 - 2 * M_PI, 1e-12);
  EXPECT_EQ(ViewingDirection::referenceAngleFromHeading(0, false), 248);  // -112.5 truncated, plus 360
  EXPECT_EQ(ViewingDirection::referenceAngleFromHeading(200, false), 87);
  ViewingDirection v;
  EXPECT_DOUBLE_EQ(v.inclinationFromAcceleration(0, 0), 3 * M_PI / 2);  // no reading yet: no division by zero
  const double up = v.inclinationFromAcceleration(0, 1);
  EXPECT_NEAR(up, M_PI / 2, 1e-12);

  // Fed through the stand-in, on the main loop.
  std::vector<double> azimuths;
  const int token = platform::MotionSensors::addHeadingListener([&](const platform::Heading& h) {
    azimuths.push_back(ViewingDirection::azimuthFromHeading(h.magneticHeading, false));
  });
  platform::MotionSensors::feedHeading({180, 182});
  platform::RunLoop::main().runUntilIdle();
  platform::MotionSensors::removeListener(token);
  platform::MotionSensors::feedHeading({90, 90});
  platform::RunLoop::main().runUntilIdle();
  ASSERT_EQ(azimuths.size(), 1u);
  EXPECT_NEAR(azimuths[0], M_PI, 1e-12);
}

TEST(ArPoints, ASourceHoldsFortySamplePoints) {
  DataSource s("demo", "http://x/?lat=PARAM_LAT", false);
  s.refreshPositions({"{}", "{}"});
  ASSERT_EQ(s.positions.size(), 40u);
  int tiananmen = 0;
  for (const auto& p : s.positions) {
    tiananmen += p->title == "天安门";
    EXPECT_GE(p->altitude, -6);
    EXPECT_LE(p->altitude, 6);
    EXPECT_EQ(p->poiItem.position, p.get());
  }
  EXPECT_EQ(tiananmen, 5);
  EXPECT_EQ(s.positions[0]->altitude, -6);
  EXPECT_EQ(s.positions[20]->altitude, 0);
  EXPECT_TRUE(hybrid::ar::Position::isImageUrl("http://a.b/x_mini"));
  EXPECT_FALSE(DataSource::isImageUrl("http://a.b/x_mini"));
}

}  // namespace
