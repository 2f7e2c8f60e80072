// The augmented-reality downloads against the loopback server: marker
// pictures and source logos fetched in the background while the main
// thread goes on, and feeds that come, do not come, or do not read.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <string>

#include "hybrid/ar/data_source.h"
#include "hybrid/ar/json_data.h"
#include "hybrid_fixture.h"
#include "platform/ui/image.h"

namespace {

using hybrid::ar::DataSource;
using hybrid::ar::JsonData;
using hybrid::ar::Position;

std::string arDownloadsPng(int points) {
  return *platform::ui::Image::filled(platform::ui::Color::rgb255(20, 120, 220), {double(points), double(points)}, 1)
              ->pngData();
}

platform::Location arDownloadsHere() {
  platform::Location l;
  l.coordinate = {39.93, 116.48};
  l.altitude = 40;
  return l;
}

class ArDownloads : public hybridtest::HybridFixture {
 protected:
  std::shared_ptr<Position> position() {
    return Position::initWithTitleWithSummaryWithUrlWithLatitudeWithLongitudeWithAltitudeWithSource(
        "P", "", "", 39.9f, 116.4f, 0, nullptr);
  }
  // True when a task posted to the main loop runs while the server holds
  // every request at its door: the main thread is not waiting for it.
  bool mainLoopRunsWhileHeld() {
    bool ran = false;
    platform::RunLoop::main().post([&ran] { ran = true; });
    platform::RunLoop::main().runUntilIdle();
    return ran;
  }
};

TEST_F(ArDownloads, AMarkerLinkArrivesInTheBackgroundAsA30PointPicture) {
  server_.setFile("/ar/pin.png", arDownloadsPng(64));
  auto p = position();
  server_.hold();
  p->setMarker(page("/ar/pin.png"));
  EXPECT_TRUE(p->markerDownloading());
  EXPECT_TRUE(server_.waitForArrivals(1));
  EXPECT_TRUE(mainLoopRunsWhileHeld());
  EXPECT_FALSE(p->image());
  server_.release();
  ASSERT_TRUE(pumpUntil([&] { return p->image() != nullptr; }));
  EXPECT_DOUBLE_EQ(p->image()->size().width, 30);
  EXPECT_DOUBLE_EQ(p->image()->size().height, 30);
  EXPECT_EQ(p->image()->pixelWidth(), 60);  // at the screen's scale
}

TEST_F(ArDownloads, WhatIsNoPictureLeavesTheMarkerEmpty) {
  server_.setFile("/ar/pin_mini", "<html>not a picture</html>");
  struct Case {
    std::string link;
  } cases[] = {{page("/ar/pin_mini")}, {page("/ar/missing.png")}, {"http://127.0.0.1:1/x.png"}};
  for (const auto& c : cases) {
    auto p = position();
    p->setMarker(c.link);
    ASSERT_TRUE(p->markerDownloading()) << c.link;
    ASSERT_TRUE(pumpUntil([&] { return !p->markerDownloading(); }, 20000)) << c.link;
    EXPECT_FALSE(p->image()) << c.link;
  }
  // A name that is no link is a picture of the application, or none.
  auto named = position();
  named->setMarker("no_such_marker_picture");
  EXPECT_FALSE(named->markerDownloading());
  EXPECT_FALSE(named->image());
}

TEST_F(ArDownloads, APositionThatGoesAwayStopsWaitingForItsMarker) {
  server_.setFile("/ar/pin.png", arDownloadsPng(30));
  server_.hold();
  {
    auto p = position();
    p->setMarker(page("/ar/pin.png"));
    EXPECT_TRUE(server_.waitForArrivals(1));
  }
  server_.release();
  platform::RunLoop::main().runUntilIdle();  // nothing to call back into
}

TEST_F(ArDownloads, AFeedRefreshesTheSourceAndBringsItsLogo) {
  server_.setFile("/ar/logo.png", arDownloadsPng(20));
  const nlohmann::json feed = {{"status", "OK"},
                               {"results", {{{"title", "A"}, {"lat", 39.9}, {"logo", page("/ar/logo.png")}}}}};
  server_.setFile("/ar/feed.json", feed.dump());
  DataSource source("feed", page("/ar/feed.json?lat=PARAM_LAT&lon=PARAM_LON&radius=PARAM_RAD"), false);
  JsonData data;
  std::optional<bool> ok;
  server_.hold();
  data.loadSourceLocationRadius(source, arDownloadsHere(), 5, [&](bool done, const std::string&) { ok = done; });
  EXPECT_TRUE(data.fetching());
  EXPECT_TRUE(server_.waitForArrivals(1));
  EXPECT_TRUE(mainLoopRunsWhileHeld());
  EXPECT_FALSE(ok);
  server_.release();
  ASSERT_TRUE(pumpUntil([&] { return ok.has_value(); }));
  EXPECT_TRUE(*ok);
  EXPECT_EQ(source.positions.size(), 40u);
  ASSERT_TRUE(pumpUntil([&] { return source.logo() != nullptr; }));
  EXPECT_DOUBLE_EQ(source.logo()->size().width, 20);  // unscaled
  bool asked = false;
  for (const auto& r : server_.requests()) {
    if (r.path != "/ar/feed.json") continue;
    asked = true;
    EXPECT_EQ(r.params.find("lat")->second, "39.930000");
    EXPECT_EQ(r.params.find("radius")->second, "5.000000");
  }
  EXPECT_TRUE(asked);
}

TEST_F(ArDownloads, AFeedThatDoesNotComeOrDoesNotReadLeavesTheSourceAsItWas) {
  server_.setFile("/ar/broken.json", R"({"results": [{"title": "A")");
  server_.setFile("/ar/page.json", "<html>portal busy</html>");
  server_.setFile("/ar/latin1.json", std::string("[{\"title\": \"caf\xe9\"}]"));
  portalserver::Behavior failing = portalserver::Behavior::make(portalserver::Behavior::Kind::Json, nlohmann::json::array());
  failing.httpStatus = 500;
  server_.setBehavior("/ar/error.json", failing);
  server_.setBehavior("/ar/dropped.json", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  DataSource source("feed", "", false);
  source.refreshPositions({});
  const auto before = source.positions;
  for (const char* path : {"/ar/broken.json", "/ar/page.json", "/ar/latin1.json", "/ar/error.json",
                                 "/ar/dropped.json", "/ar/missing.json"}) {
    source.jsonUrl = page(path);
    JsonData data;
    std::optional<std::string> error;
    data.loadSourceLocationRadius(source, arDownloadsHere(), 5, [&](bool done, const std::string& why) {
      EXPECT_FALSE(done) << path;
      error = why;
    });
    ASSERT_TRUE(pumpUntil([&] { return error.has_value(); }, 20000)) << path;
    EXPECT_FALSE(error->empty()) << path;
    EXPECT_EQ(source.positions, before) << path;
  }
}

TEST_F(ArDownloads, AFeedGoneBeforeItsAnswerCallsNobody) {
  server_.setFile("/ar/feed.json", "[]");
  int calls = 0;
  server_.hold();
  {
    JsonData data;
    data.createDataStringLocationRadius(page("/ar/feed.json"), arDownloadsHere(), 1,
                                        [&](std::optional<std::string>) { ++calls; });
    EXPECT_TRUE(server_.waitForArrivals(1));
  }
  // A newer request replaces one on its way: only the newer one answers.
  JsonData data;
  std::optional<std::string> text;
  data.createDataStringLocationRadius(page("/ar/feed.json"), arDownloadsHere(), 1,
                                      [&](std::optional<std::string>) { ++calls; });
  data.createDataStringLocationRadius(page("/ar/feed.json"), arDownloadsHere(), 1,
                                      [&](std::optional<std::string> t) { text = t; });
  server_.release();
  ASSERT_TRUE(pumpUntil([&] { return text.has_value(); }));
  EXPECT_EQ(*text, "[]");
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(calls, 0);
}

TEST_F(ArDownloads, AFeedsLogoIsALinkOrOneOfOurPicturesNeverAFile) {
  const std::string secret = (home_.path() / "secret.png").string();
  {
    std::ofstream f(secret, std::ios::binary);
    f << arDownloadsPng(8);
  }
  // A bare name is read nowhere either, also when the working folder holds
  // a picture of that name.
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(home_.path());
  for (const std::string& logo : {secret, std::string("../../secret"), std::string("Documents/secret.png"),
                                  std::string("secret.png"), std::string("ftp://host/secret.png"),
                                  std::string("secret.png?http://x.png")}) {
    DataSource source("feed", "", false);
    source.refreshPositions({{{"logo", logo}}});
    EXPECT_FALSE(source.logo()) << logo;
    EXPECT_FALSE(source.logoDownloading()) << logo;
  }
  std::filesystem::current_path(cwd);
  // One of the application's own pictures, by name.
  DataSource bundled("feed", "", false);
  bundled.refreshPositions({{{"logo", "face_sj"}}});
  EXPECT_TRUE(bundled.logo());
  // A link is fetched over http and https only: a file address that looks
  // like a picture link reads nothing.
  const std::string linkLike = (home_.path() / "http.png").string();
  std::filesystem::copy_file(secret, linkLike);
  DataSource linked("feed", "", false);
  linked.refreshPositions({{{"logo", "file://" + linkLike}}});
  ASSERT_TRUE(pumpUntil([&] { return !linked.logoDownloading(); }));
  EXPECT_FALSE(linked.logo());
  // The application itself may still name a picture file.
  DataSource own("own", "", false);
  own.setListLogo(secret);
  ASSERT_TRUE(own.logo());
  EXPECT_DOUBLE_EQ(own.logo()->size().width, 8);
}

}  // namespace
