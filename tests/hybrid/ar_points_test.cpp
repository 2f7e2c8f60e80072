// The augmented-reality records: bearings and calibration, the map
// annotation, picture links, the sample source, and the feed's address and
// entries.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "hybrid/ar/augmented_view_controller.h"
#include "hybrid/ar/data_source.h"
#include "hybrid/ar/json_data.h"

namespace {

using hybrid::ar::AugmentedViewController;
using hybrid::ar::DataSource;
using hybrid::ar::JsonData;
using hybrid::ar::PoiItem;
using hybrid::ar::Position;

platform::Location arPointsAt(double lat, double lon, double alt) {
  platform::Location l;
  l.coordinate = {lat, lon};
  l.altitude = alt;
  return l;
}

TEST(ArPoints, CalibrationGivesBearingDistanceAndElevation) {
  const platform::Location origin = arPointsAt(39.9, 116.4, 50);
  // The distance over one whole degree turns metres into degrees further down, so the test needs
  // no constant for the Earth's size. A degree of longitude is shorter than one of latitude this
  // far north, hence two factors.
  const double metresPerDegreeLat = origin.distanceFromLocation(arPointsAt(40.9, 116.4, 50));
  const double metresPerDegreeLon = origin.distanceFromLocation(arPointsAt(39.9, 117.4, 50));
  struct Case {
    // Offsets are in degrees, azimuths in radians clockwise from north: east is pi/2, south pi and
    // west 3 pi/2. West is expected as a positive angle, not as -pi/2.
    double dLat, dLon, azimuth;
  } cases[] = {{0.001, 0, 0}, {-0.001, 0, M_PI}, {0, 100 / metresPerDegreeLon, M_PI / 2}, {0, -0.001, 3 * M_PI / 2}};
  for (const auto& c : cases) {
    auto p = PoiItem::initWithLatitudeLongitudeAltitudePosition(39.9 + c.dLat, 116.4 + c.dLon, 50, nullptr);
    p->calibrateUsingOrigin(origin);
    EXPECT_NEAR(p->azimuth, c.azimuth, 1e-3) << c.dLat << "," << c.dLon;
    // Point and origin share an altitude of 50 m, so the line between them is exactly level.
    EXPECT_DOUBLE_EQ(p->inclination, 0);
  }
  auto east = PoiItem::initWithLatitudeLongitudeAltitudePosition(39.9, 116.4 + 100 / metresPerDegreeLon, 50, nullptr);
  east->calibrateUsingOrigin(origin);
  EXPECT_NEAR(east->radialDistance, 100, 0.5);

  // 300 m over the ground and 40 m lower than the origin: below it.
  auto low = PoiItem::initWithLatitudeLongitudeAltitudePosition(39.9 + 300 / metresPerDegreeLat, 116.4, 10, nullptr);
  low->calibrateUsingOrigin(origin);
  // Height counts towards the distance: 300 squared plus 40 squared is 91600, whose root is about
  // 302.65 m, not the 300 m along the ground.
  EXPECT_NEAR(low->radialDistance, std::sqrt(91600.0), 0.05);
  EXPECT_NEAR(low->inclination, -std::sin(40 / std::sqrt(91600.0)), 1e-4);

  // At the origin itself: distance 0 and a number, not NaN.
  auto same = PoiItem::initWithLatitudeLongitudeAltitudePosition(39.9, 116.4, 50, nullptr);
  same->calibrateUsingOrigin(origin);
  EXPECT_EQ(same->radialDistance, 0);
  EXPECT_FALSE(std::isnan(same->inclination));

  // A viewing direction has no location: calibrating it changes nothing.
  auto direction = PoiItem::initCoordinateWithRadialDistanceInclinationAzimuth(0, 0.2, 1.0);
  direction->calibrateUsingOrigin(origin);
  EXPECT_DOUBLE_EQ(direction->azimuth, 1.0);
  EXPECT_FALSE(direction->geoLocation());
}

TEST(ArPoints, APositionMakesItsAnnotationAndItem) {
  auto p = Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
      "天安门", "广场", "http://a.example/", 39.9f, 116.4f, 3, nullptr);
  EXPECT_EQ(p->mapViewAnnotation()->title, "天安门");
  EXPECT_EQ(p->mapViewAnnotation()->subTitle, "广场");
  // The latitude went in as a float, which near 39.9 is off by up to about 2e-6 degrees, so an
  // exact comparison with the double would fail.
  EXPECT_NEAR(p->mapViewAnnotation()->coordinate().latitude, 39.9, 1e-5);
  // The item refers back to its position through a weak pointer, so the two do not keep each other
  // alive. Whoever uses the item must hold the position as well.
  EXPECT_EQ(p->poiItem()->position.lock(), p);
  ASSERT_TRUE(p->poiItem()->geoLocation());
  EXPECT_DOUBLE_EQ(p->poiItem()->geoLocation()->altitude, 3);
  EXPECT_DOUBLE_EQ(p->poiItem()->geoLocation()->horizontalAccuracy, 1.0);
  // Latitude 0 puts the annotation at (0, 0), whatever the longitude.
  auto equator = Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
      "x", "", "", 0, 116.4f, 0, nullptr);
  EXPECT_EQ(equator->mapViewAnnotation()->coordinate().longitude, 0);
}

TEST(ArPoints, PictureLinks) {
  struct Case {
    const char* text;
    bool position, source;
  } cases[] = {{"http://a.b/x.png", true, true},  {"https://a.b/x.jpeg", true, true}, {"http://a.b/x_mini", true, false},
               {"a.b/x.png", false, false},       {"http://ab/png", false, false},    {"pin", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(Position::isImageUrl(c.text), c.position) << c.text;
    EXPECT_EQ(DataSource::isImageUrl(c.text), c.source) << c.text;
  }
}

TEST(ArPoints, ASourceHoldsFortySamplePointsWhateverItIsGiven) {
  DataSource s("demo", "", false);
  for (const std::vector<nlohmann::json>& entries :
       {std::vector<nlohmann::json>{}, std::vector<nlohmann::json>{{{"title", "A"}}, {{"title", "B"}}}}) {
    s.refreshPositions(entries);
    // The second pass refreshes the same source and still finds 40 points, not 80, so a refresh
    // replaces the old points. The assertion also guards the fixed indexes 0 and 20 below.
    ASSERT_EQ(s.positions.size(), 40u);
    std::map<std::string, int> names;
    std::map<float, int> tiers;
    for (const auto& p : s.positions) {
      ++names[p->title()];
      ++tiers[p->altitude()];
      EXPECT_EQ(p->source, &s);
      // The samples spread up to 0.05 degrees either side of the centre; the extra 0.0001 leaves
      // room for rounding.
      EXPECT_NEAR(p->latitude(), DataSource::kSampleCentreLatitude, 0.0501);
      EXPECT_NEAR(p->longitude(), DataSource::kSampleCentreLongitude, 0.0501);
    }
    EXPECT_EQ(names.size(), 8u);
    for (const auto& [name, n] : names) EXPECT_EQ(n, 5) << name;
    // The tier counts add up to 40 (7 + 7 + 13 + 7 + 6), as do eight names used five times each.
    // Whole numbers are exact as floats, so they can serve as map keys here.
    EXPECT_EQ(tiers, (std::map<float, int>{{-6.f, 7}, {-3.f, 7}, {0.f, 13}, {3.f, 7}, {6.f, 6}}));
    EXPECT_EQ(s.positions[0]->altitude(), -6);
    EXPECT_EQ(s.positions[20]->altitude(), 0);
  }
}

TEST(ArPoints, TheFeedAddressIsFilledFromThePosition) {
  JsonData data;
  EXPECT_EQ(data.dataKeys().at("latitude"), "lat");
  EXPECT_EQ(data.dataKeys().at("marker"), "imagemarker");
  // A placeholder is replaced wherever it occurs: PARAM_LAT stands twice in the address and both
  // become 39.500000. Numbers are written with six decimals.
  const std::string url = data.urlWithLocationFixLocationRadius(
      "http://feed.example/?lat=PARAM_LAT&lon=PARAM_LON&alt=PARAM_ALT&r=PARAM_RAD&again=PARAM_LAT",
      arPointsAt(39.5, -116.25, 12), 2.5f);
  EXPECT_EQ(url, "http://feed.example/?lat=39.500000&lon=-116.250000&alt=12.000000&r=2.500000&again=39.500000");
  EXPECT_EQ(data.urlValues().count("PARAM_LANG"), 1u);
  EXPECT_EQ(JsonData::urlUrlInfoFillerUrlInfoReplacer("http://x/plain", "1", "PARAM_LAT"), "http://x/plain");
}

TEST(ArPoints, FeedEntriesAndBrokenFeeds) {
  struct Case {
    const char* text;
    // An empty result list is a valid feed with 0 entries and must stay distinct from -1. The bare
    // 3 among the results is skipped without spoiling the feed, which leaves two entries.
    int entries;  // -1: not a feed
  } cases[] = {{R"([{"title":"a"},{"title":"b"}])", 2},
               {R"({"status":"OK","results":[{"title":"a"},3,{"logo":"x"}]})", 2},
               {R"({"results":[]})", 0},
               {R"({"results":[{"title":"a"})", -1},
               {"<html>busy</html>", -1},
               {"", -1},
               {R"({"status":"OK"})", -1},
               {R"({"results":{"title":"a"}})", -1},
               {R"("text")", -1}};
  for (const auto& c : cases) {
    // A fresh string for each case, so a reason found in it must come from this call.
    std::string why;
    auto got = JsonData::feedEntries(c.text, &why);
    if (c.entries < 0) {
      EXPECT_FALSE(got) << c.text;
      EXPECT_FALSE(why.empty()) << c.text;
    } else {
      ASSERT_TRUE(got) << c.text;
      EXPECT_EQ(static_cast<int>(got->size()), c.entries) << c.text;
    }
  }
}

TEST(ArPoints, TheGreatCircleDistance) {
  // One degree of latitude on a sphere of the Earth's mean diameter.
  EXPECT_NEAR(AugmentedViewController::distanceBetweenOrderBy(39, 40, 116, 116), 12742008 * M_PI / 360, 1e-6);
  EXPECT_DOUBLE_EQ(AugmentedViewController::distanceBetweenOrderBy(39.9, 39.9, 116.4, 116.4), 0);
  // Opposite points on the equator are half a circumference apart, about 20015 km. At that size
  // the tolerance is a millimetre.
  EXPECT_NEAR(AugmentedViewController::distanceBetweenOrderBy(0, 0, 0, 180), 12742008 * M_PI / 2, 1e-3);
}

}  // namespace
