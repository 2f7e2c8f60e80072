// The indoor poller and the Wi-Fi portal login against their loopback
// servers: the poller's pace with one request outstanding, its answers and
// the simulation; the portal login's form fields, its reports and time-out.
#include <gtest/gtest.h>

#include "hybrid/device/indoor_location_manager.h"
#include "hybrid/device/wifi_portal_manager.h"
#include "hybrid_fixture.h"
#include "platform/deployment_settings.h"
#include "platform/url_cache.h"
#include "portal-server/device_networks.h"

namespace {

using hybridtest::HybridFixture;

// The fixture is itself the delegate of both managers and appends each callback to a vector. Tests
// start an action, pump the run loop until a vector or the server's request count reaches the
// expected size, then check the contents. A callback that comes twice or too early therefore shows
// up as an extra element.
class DeviceNetworks : public HybridFixture,
                       public IndoorLocationDelegate,
                       public wifiportalManagerDelegate {
 protected:
  void SetUp() override {
    HybridFixture::SetUp();
    // The server has to be running before the settings below are built, because they take their
    // addresses from its base URL.
    ASSERT_GT(net_.start(), 0);
    saved_ = platform::DeploymentSettings::current();
    // Only a copy is changed, so settings not named here keep their values and saved_ still holds
    // what TearDown puts back.
    auto s = saved_;
    s.raw["indoor_server_url"] = net_.baseUrl();
    s.raw["wifi_probe_url"] = net_.baseUrl() + "/probe";
    s.raw["wifi_portal_host"] = "127.0.0.1";
    s.raw["wifi_gateway_url"] = net_.baseUrl();
    platform::DeploymentSettings::setCurrent(s);
  }
  void TearDown() override {
    // A test that leaves early at a failed ASSERT may still have answers held, so the hold is
    // lifted before the server is stopped.
    net_.holdPositionAnswers(false);
    // The settings are shared by the whole process. Without this step later tests would go on
    // using the address of a stopped server.
    platform::DeploymentSettings::setCurrent(saved_);
    net_.stop();
    HybridFixture::TearDown();
  }
  void indoorLocationManagerDidUpdate2LocationFromLocation(IndoorLocationManager&, const IndoorLocation& now,
                                                           const IndoorLocation& before) override {
    // The order in the pair matters to the tests: first is the new position, second the one before
    // it.
    updates_.push_back({now, before});
  }
  void indoorLocationManagerDidFailWithError(IndoorLocationManager&, const std::optional<std::string>& e) override {
    // The optional is kept as it came, so a test can tell a failure without an error text from one
    // that has a text.
    failures_.push_back(e);
  }
  void wifiportalManagerAuthResult(wifiportalManager&, bool ok) override { auth_.push_back(ok); }
  void wifiportalManagerNetwrokCheckResult(wifiportalManager&, bool open) override { checks_.push_back(open); }

  portalserver::DeviceNetworkServer net_;
  platform::DeploymentSettings saved_;
  std::vector<std::pair<IndoorLocation, IndoorLocation>> updates_;
  std::vector<std::optional<std::string>> failures_;
  std::vector<bool> auth_, checks_;
};

TEST_F(DeviceNetworks, ThePollerAsksAgainOnlyOnceTheServerHasAnswered) {
  platform::ScopedManualClock clock;
  net_.holdPositionAnswers(true);
  IndoorLocationManager m;
  m.setDelegate(this);
  m.startIndoorLocation();
  // The clock has not moved yet, so this first request comes from the start itself and not from a
  // tick.
  ASSERT_TRUE(pumpUntil([&] { return net_.countOf("/position") == 1; }));
  for (int i = 0; i < 2; ++i) {
    // Each step of five seconds brings one poll tick, and the run loop is drained after each so
    // that the ticks are handled one by one.
    clock->advance(std::chrono::seconds(5));
    platform::RunLoop::main().runUntilIdle();
  }
  EXPECT_EQ(net_.countOf("/position"), 1u);  // two ticks, still one request
  EXPECT_FALSE(m.lastHasResult());

  // The answer is set before the hold is lifted. The clock stands still here, so the update must
  // come from the request held since the start.
  net_.setPositionAnswer(R"({"status":0,"xpos":12.5,"ypos":3,"floor":2})");
  net_.holdPositionAnswers(false);
  ASSERT_TRUE(pumpUntil([&] { return updates_.size() == 1; }));
  EXPECT_DOUBLE_EQ(updates_[0].first.x, 12.5);
  EXPECT_DOUBLE_EQ(updates_[0].first.y, 3);
  EXPECT_EQ(updates_[0].first.floor, 2);
  EXPECT_EQ(updates_[0].second.floor, 0);  // the previous position
  // The answer has no wpid of its own; the value expected here is the floor it sent, 2.
  EXPECT_EQ(m.lastLocation().wpid, 2);

  // A failure status reports no error and keeps the position.
  net_.setPositionAnswer(R"({"status":1})");
  // From here on the answer is replaced first and the clock moved after, so the one request of
  // that tick picks up the new answer.
  clock->advance(std::chrono::seconds(5));
  ASSERT_TRUE(pumpUntil([&] { return failures_.size() == 1; }));
  EXPECT_FALSE(failures_[0].has_value());
  EXPECT_DOUBLE_EQ(m.lastLocation().x, 12.5);

  // Without a status the positions count.
  net_.setPositionAnswer(R"({"xpos":1,"ypos":1,"floor":5})");
  clock->advance(std::chrono::seconds(5));
  ASSERT_TRUE(pumpUntil([&] { return updates_.size() == 2; }));
  EXPECT_EQ(updates_[1].first.floor, 5);
  // The previous floor is 2, from the first answer: the failure in between did not replace the
  // stored position.
  EXPECT_EQ(updates_[1].second.floor, 2);

  // Positions sent as texts are read as numbers; a floor out of range is 0.
  net_.setPositionAnswer(R"({"xpos":"7.25","ypos":"-2","floor":"3"})");
  clock->advance(std::chrono::seconds(5));
  ASSERT_TRUE(pumpUntil([&] { return updates_.size() == 3; }));
  EXPECT_DOUBLE_EQ(updates_[2].first.x, 7.25);
  EXPECT_DOUBLE_EQ(updates_[2].first.y, -2);
  EXPECT_EQ(updates_[2].first.floor, 3);
  // Unusable values do not suppress the update. The text "x" holds no number and gives 0, and
  // 1e300 does not fit an int, where a plain conversion would be undefined.
  net_.setPositionAnswer(R"({"xpos":"x","ypos":1,"floor":1e300})");
  clock->advance(std::chrono::seconds(5));
  ASSERT_TRUE(pumpUntil([&] { return updates_.size() == 4; }));
  EXPECT_DOUBLE_EQ(updates_[3].first.x, 0);
  EXPECT_EQ(updates_[3].first.floor, 0);
  m.stopLocTimer();

  // The MAC request works with the poll timer stopped. The address is empty until its answer
  // arrives, which is what the wait relies on.
  m.startNewMacReq();
  ASSERT_TRUE(pumpUntil([&] { return !m.mac().empty(); }));
  EXPECT_EQ(m.mac(), "a0:b1:c2:d3:e4:f5");
}

TEST_F(DeviceNetworks, ARedirectedAnswerIsNotReadAndPollingGoesOn) {
  platform::ScopedManualClock clock;
  net_.redirectIndoorAnswers(true);
  net_.setPositionAnswer(R"({"status":0,"xpos":4,"ypos":4,"floor":4})");
  IndoorLocationManager m;
  m.setDelegate(this);
  m.startIndoorLocation();
  // The flag turns true although no position was read: it marks the request as finished, not as
  // successful.
  ASSERT_TRUE(pumpUntil([&] { return m.lastHasResult() && net_.countOf("/position") == 1; }));
  m.startNewMacReq();
  ASSERT_TRUE(pumpUntil([&] { return net_.countOf("/getmac/") == 1; }));
  // The condition is never true, so this pumps until the limit is up. A followed redirect or a
  // stray callback gets time to appear before the checks for absence.
  pumpUntil([&] { return false; }, 100);
  EXPECT_EQ(net_.countOf("/elsewhere"), 0u);  // not followed
  EXPECT_TRUE(updates_.empty());
  EXPECT_TRUE(failures_.empty());
  EXPECT_EQ(m.lastLocation().floor, 0);
  EXPECT_EQ(m.mac(), "");

  net_.redirectIndoorAnswers(false);
  // One tick is enough to get a position again, without another call to start.
  clock->advance(std::chrono::seconds(5));
  ASSERT_TRUE(pumpUntil([&] { return updates_.size() == 1; }));
  EXPECT_EQ(updates_[0].first.floor, 4);
}

TEST_F(DeviceNetworks, AStoppedPollerAsksAgainWhenStartedAgain) {
  platform::ScopedManualClock clock;
  // Holding the answer makes sure that the stop falls while the request is still outstanding.
  net_.holdPositionAnswers(true);
  IndoorLocationManager m;
  m.setDelegate(this);
  m.startIndoorLocation();
  ASSERT_TRUE(pumpUntil([&] { return net_.countOf("/position") == 1; }));
  m.stopLocTimer();  // the outstanding request is dropped
  net_.holdPositionAnswers(false);
  pumpUntil([&] { return false; }, 100);
  EXPECT_TRUE(updates_.empty());  // its answer reaches no one
  m.startIndoorLocation();
  ASSERT_TRUE(pumpUntil([&] { return updates_.size() == 1; }));
  // One request was dropped and one came from the restart. The clock never moved, so starting
  // again asks at once and does not wait for a tick.
  EXPECT_EQ(net_.countOf("/position"), 2u);
}

TEST_F(DeviceNetworks, TheSimulationRepeatsTheLastPositionWithoutAsking) {
  platform::ScopedManualClock clock;
  IndoorLocationManager m;
  m.setDelegate(this);
  m.setSimulated(true);
  m.startIndoorLocation();
  // The simulation ticks every second, not every five: two steps of one second give exactly two
  // updates, and the start itself gives none.
  for (int i = 0; i < 2; ++i) {
    clock->advance(std::chrono::seconds(1));
    platform::RunLoop::main().runUntilIdle();
  }
  EXPECT_EQ(updates_.size(), 2u);
  EXPECT_EQ(net_.countOf("/position"), 0u);
}

TEST_F(DeviceNetworks, TheWifiLoginPostsItsFormAndReportsEveryOutcome) {
  net_.setCaptive(true, "AA-BB-CC-DD-EE-FF");
  wifiportalManager w;
  w.setDelegate(this);
  w.startProtalAuth();
  ASSERT_TRUE(pumpUntil([&] { return !auth_.empty(); }));
  EXPECT_EQ(auth_, std::vector<bool>{true});
  std::optional<portalserver::DeviceRequest> post;
  // Each match overwrites the one before, so the last request to the form's address is kept, as a
  // copy.
  for (const auto& r : net_.requests()) {
    if (r.path == "/u/") post = r;
  }
  ASSERT_TRUE(post);
  // A missing field reads as "(absent)", so the checks against "" below prove that the field was
  // sent and was empty.
  auto field = [&](const char* k) {
    auto it = post->params.find(k);
    return it == post->params.end() ? std::string("(absent)") : it->second;
  };
  // The dashes are taken out of the MAC for its own field, while QS carries the portal's query
  // string unchanged, dashes included.
  EXPECT_EQ(field("CMAC"), "AABBCCDDEEFF");
  EXPECT_EQ(field("QS"), "wlanuserip=10.0.0.8&ssid=venue&CMAC=AA-BB-CC-DD-EE-FF");
  EXPECT_EQ(field("username"), "");
  EXPECT_EQ(field("password"), "");
  // A late failing load of the same page still reaches the delegate, and
  // the time-out, once an outcome has come, says nothing.
  ASSERT_TRUE(w.webView->delegate);
  // The failure below counts as one of the success page only if the web view is still at that
  // address.
  ASSERT_EQ(w.webView->url(), w.sucessURL);
  w.webView->delegate->webViewDidFailLoadWithError(*w.webView, -1001, "timed out");
  EXPECT_EQ(auth_, (std::vector<bool>{true, false}));
  // The time-out is not run here; the test checks the flag that records that an outcome has come.
  EXPECT_TRUE(w.bHaveResult);
}

TEST_F(DeviceNetworks, ASignInStartsWithTheSharedAnswerCacheEmptied) {
  platform::ScopedManualClock clock;
  auto& cache = platform::URLCache::sharedURLCache();
  // An entry under the probe's own address could otherwise answer the sign-in in place of the
  // network.
  cache.storeCachedResponse(wifiportalManager::probeUrl(), {200, "<title>百度一下</title>"});
  ASSERT_TRUE(cache.cachedResponseForRequest(wifiportalManager::probeUrl()));
  wifiportalManager w;
  w.setDelegate(this);
  w.startProtalAuth();
  // Nothing has been pumped since the start, so the cache must be emptied within the call itself.
  EXPECT_FALSE(cache.cachedResponseForRequest(wifiportalManager::probeUrl()));
  EXPECT_EQ(cache.currentMemoryUsage(), 0u);
  // The network is open: no portal comes, the time-out fails it once.
  ASSERT_TRUE(pumpUntil([&] { return w.webView && !w.webView->isLoading(); }));
  // The limit is 45 seconds: at 44 nothing is reported, and one second more brings the failure.
  clock->advance(std::chrono::seconds(44));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(auth_.empty());
  clock->advance(std::chrono::seconds(1));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(auth_, std::vector<bool>{false});
  // Another full period passes without a second report, so the time-out does not repeat.
  clock->advance(std::chrono::seconds(45));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(auth_.size(), 1u);
}

TEST_F(DeviceNetworks, TheLoginPageStandsAtThePortalHostsAddress) {
  auto s = platform::DeploymentSettings::current();
  s.raw["wifi_portal_host"] = "portal.venue.example";
  platform::DeploymentSettings::setCurrent(s);
  wifiportalManager w;
  w.startProtalAuth();
  ASSERT_TRUE(w.webView);
  // The page's address is built from the host setting. The "gw." prefix and port 8080 of the
  // portal's address do not carry over.
  w.sendAuthData("http://gw.portal.venue.example:8080/?CMAC=AA-BB&ssid=v");
  EXPECT_EQ(w.webView->tag, wifiportalManager::kTagForm);
  EXPECT_EQ(w.webView->url(), "http://portal.venue.example/post");
}

TEST_F(DeviceNetworks, APortalAddressWithoutTheMacEndsByTheTimeOut) {
  platform::ScopedManualClock clock;
  net_.setCaptive(true, "");
  wifiportalManager w;
  w.setDelegate(this);
  w.startProtalAuth();
  // Waiting for the portal page to be fetched shows that the redirect was met, so the missing form
  // post is due to the empty MAC.
  ASSERT_TRUE(pumpUntil([&] { return net_.countOf("/") == 1; }));
  pumpUntil([&] { return false; }, 100);
  EXPECT_EQ(net_.countOf("/u/"), 0u);
  EXPECT_TRUE(auth_.empty());
  clock->advance(std::chrono::seconds(45));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(auth_, std::vector<bool>{false});
}

TEST_F(DeviceNetworks, TheLoginPageKeepsEveryValueInsideItsString) {
  const std::string page =
      wifiportalManager::htmlStringForPostPasswordQsCMAC("", "", "a\";alert(1);//</script><b>", "AABB");
  EXPECT_EQ(page.find("</script><b>"), std::string::npos);
  EXPECT_NE(page.find("\\u003c/script\\u003e\\u003cb\\u003e"), std::string::npos);
  // The quote in the value is preceded by a backslash, so the text after it remains part of the
  // string.
  EXPECT_NE(page.find("a\\\";alert(1);"), std::string::npos);
  // The line and paragraph separators would end the string in an older
  // script engine: they go in escaped.
  const std::string separated =
      wifiportalManager::htmlStringForPostPasswordQsCMAC("", "", "a\u2028b\u2029c", "AA\u2028");
  EXPECT_EQ(separated.find("\u2028"), std::string::npos);
  EXPECT_EQ(separated.find("\u2029"), std::string::npos);
  EXPECT_NE(separated.find("\"a\\u2028b\\u2029c\""), std::string::npos);
  // The MAC argument goes through the same escaping as the query string.
  EXPECT_NE(separated.find("\"AA\\u2028\""), std::string::npos);
}

TEST_F(DeviceNetworks, ThePortalHostSettingMatchesWhateverItsCase) {
  // The first two settings differ from the host below in case only. The third is just its ending,
  // so a setting may also name the parent domain.
  for (const char* setting : {"Portal.Venue.Example", "portal.venue.example", "VENUE.EXAMPLE"}) {
    SCOPED_TRACE(setting);
    auto s = platform::DeploymentSettings::current();
    s.raw["wifi_portal_host"] = setting;
    platform::DeploymentSettings::setCurrent(s);
    wifiportalManager w;
    w.startProtalAuth();
    ASSERT_TRUE(w.webView && w.webView->delegate);
    // Setting the tag by hand puts the manager in the state after the login form, with no round
    // trip to a server.
    w.webView->tag = wifiportalManager::kTagForm;
    const std::string success = "http://portal.VENUE.example/loginsuccess?user=1";
    EXPECT_TRUE(w.webView->delegate->webViewShouldStartLoadWithRequestNavigationType(
        *w.webView, success, platform::ui::WebViewNavigationType::Other));
    EXPECT_EQ(w.sucessURL, success);
    // The address is cleared first, so the next check cannot pass or fail on what the previous
    // load left behind.
    w.sucessURL.clear();
    w.webView->delegate->webViewShouldStartLoadWithRequestNavigationType(*w.webView, "http://other.example/loginsuccess",
                                                                         platform::ui::WebViewNavigationType::Other);
    EXPECT_EQ(w.sucessURL, "");
  }
}

TEST_F(DeviceNetworks, TheNetworkCheckTellsAnOpenNetworkFromAPortal) {
  wifiportalManager w;
  w.setDelegate(this);
  w.checkNetwork();
  // The first result is awaited before the network changes, so the order in checks_ is the order
  // of the two checks.
  ASSERT_TRUE(pumpUntil([&] { return checks_.size() == 1; }));
  net_.setCaptive(true);
  w.checkNetwork();
  ASSERT_TRUE(pumpUntil([&] { return checks_.size() == 2; }));
  EXPECT_EQ(checks_, (std::vector<bool>{true, false}));
}

}  // namespace
