// The global manager's pictures: the home background of day and night and
// the start-up advert, fetched from the loopback portal and stored in the
// caches folder, with the preferences that say whether they are usable.
#include <filesystem>

#include "NetWorks/providers/home_providers.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/date_format.h"
#include "platform/notification_center.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using portalserver::Behavior;

constexpr int64_t kHourMillis = 3600000;

// Serves three picture files from the loopback portal, starts at ten in the morning and counts the
// notifications that announce a new background. The tests wait on that count, because pictures
// arrive only while the run loop is pumped.
class HomePictures : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    atHour(10);
    const auto png = [](double w, double h) {
      return platform::ui::Image::filled(platform::ui::Color{0.2, 0.4, 0.6, 1}, {w, h})->pngData().value_or("");
    };
    server_.setFile("/pics/fits.png", png(360, 588));  // a 320 x 568 screen, 40 wider and 20 higher
    server_.setFile("/pics/small.png", png(320, 568));
    // Served under a picture's name, but its bytes do not decode. This separates a bad picture
    // from a missing file.
    server_.setFile("/pics/not-a-picture.png", "<html>oops</html>");
    // The fixture's own address is the observer key, so TearDown can remove this observer by it.
    // The callback captures the fixture and must be gone before the fixture is destroyed.
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "NN_ChangeAppHomeBgImage", [this](const platform::Notification&) { ++changes_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    ShellFixture::TearDown();
  }
  // The manual clock at the hour of a day in the device's zone.
  void atHour(int hour) {
    // 1767225600000 is a whole number of UTC days (20454 x 86400000), so twelve hours later is UTC
    // noon. Rounding down from noon gives the same calendar day in zones less than twelve hours
    // from UTC; from midnight it would slip a day back west of UTC. atHour(20) is then that local
    // midnight plus 72000000 ms.
    const int64_t day = platform::startOfDay(1767225600000LL + 12 * kHourMillis);
    clock_->setWallMillis(day + hour * kHourMillis);
  }
  std::string url(const std::string& path) { return server_.baseUrl() + path; }
  static std::string pref(const char* key) { return platform::UserDefaults::standard().stringForKey(key); }
  static fs::path caches() { return platform::Paths::cachesFolder(); }

  testsupport::SettlingClock clock_;
  platform::ui::ScopedScreenSize screen_{{320, 568}};
  int changes_ = 0;
};

TEST_F(HomePictures, BackgroundIsStoredForTheTimeOfDayAndJudgedAgainstTheScreen) {
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  server_.setFixture("background.html", {{"status", 0}, {"backgroundurl", url("/pics/fits.png")}});
  m.loadAppHomeBgImage();
  ASSERT_TRUE(pumpUntil([&] { return changes_ == 1; }));
  const fs::path day = fs::path(OAGlobalManager::getBackgroundImageDir()) / "appHomeBgImageDay";
  EXPECT_EQ(pref("UKey_AppHomeImagePath"), day.string());
  EXPECT_EQ(pref("UKey_IsHaveAppHomeBgImage"), "1");
  EXPECT_EQ(m.getAppHomeBgImagePath(), day.string());
  ASSERT_TRUE(m.getAppHomeBgImage());
  EXPECT_EQ(m.getAppHomeBgImage()->size().width, 360);  // the picture itself, read back
  // On a 320 x 568 screen the 360 x 588 picture is accepted: 320 + 40 by 568 + 20. The 320 x 568
  // picture used for the night below covers the screen without that margin and is refused.
  EXPECT_TRUE(m.checkHomeBgImageIfLegalWithImagePath(day.string()));
  // Asserted first because the next line dereferences the result. The portal sent PNG bytes, so
  // the JPEG start marker shows that the picture is encoded again and not saved as received.
  ASSERT_TRUE(platform::readWholeFile(day));
  EXPECT_EQ(platform::readWholeFile(day)->substr(0, 2), "\xFF\xD8");  // stored as JPEG

  // By night the night picture is asked for; one that does not fit is stored
  // but judged unfit.
  atHour(20);
  // The day picture is stored and usable, yet no path is given: the path depends on the hour, and
  // the night file does not exist yet.
  EXPECT_EQ(m.getAppHomeBgImagePath(), "");
  EXPECT_FALSE(m.getAppHomeBgImage());
  server_.setFixture("background.html", {{"status", 0}, {"backgroundurl", url("/pics/small.png")}});
  m.loadAppHomeBgImage();
  ASSERT_TRUE(pumpUntil([&] { return changes_ == 2; }));
  const fs::path night = fs::path(OAGlobalManager::getBackgroundImageDir()) / "appHomeBgImageNight";
  // The path is given once the night file exists, even though its size fails the check on the next
  // line, so a caller has to ask for both.
  EXPECT_EQ(m.getAppHomeBgImagePath(), night.string());
  EXPECT_FALSE(m.checkHomeBgImageIfLegalWithImagePath(night.string()));
  EXPECT_TRUE(fs::exists(day));
  bool sawNight = false;
  // The request list also holds the day's request, so the flag gathers over all of them. A request
  // for the night carries type "0"; the count check makes it valid to dereference the result of
  // find.
  for (const auto& r : server_.requests()) {
    if (r.path.find("background.html") != std::string::npos && r.params.count("type")) {
      sawNight = sawNight || r.params.find("type")->second == "0";
    }
  }
  EXPECT_TRUE(sawNight);
}

TEST_F(HomePictures, FailedBackgroundsFallBackToTheCachedRowAndBadPicturesClearTheMark) {
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  server_.setFixture("background.html", {{"status", 0}, {"backgroundurl", url("/pics/fits.png")}});
  m.loadAppHomeBgImage();
  ASSERT_TRUE(pumpUntil([&] { return changes_ == 1; }));

  // The request fails once the cached row is stale: the cached row's picture
  // is fetched again.
  clock_->advance(std::chrono::seconds(10));
  server_.setBehavior("background.html", Behavior::make(Behavior::Kind::Json, {{"status", 3}, {"msg", "busy"}}));
  m.loadAppHomeBgImage();
  // The failed answer carries no address, so a second change can only come from the address kept
  // in the cached row.
  ASSERT_TRUE(pumpUntil([&] { return changes_ == 2; }));

  struct Case {
    const char* path;
  } unusable[] = {{"/pics/missing.png"}, {"/pics/not-a-picture.png"}};
  for (const Case& c : unusable) {
    // Set back to "1" for each picture; otherwise the "0" left by the first case would end the
    // second wait before its download was judged.
    platform::UserDefaults::standard().setString("UKey_IsHaveAppHomeBgImage", "1");
    auto row = std::make_shared<networks::ManagedObject>();
    row->entity = "HomeImageEntity";
    row->values = {{"imageurl", url(c.path)}};
    m.downLoadAppHomeImageWith(row);
    ASSERT_TRUE(pumpUntil([] { return pref("UKey_IsHaveAppHomeBgImage") == "0"; })) << c.path;
  }
  // Still two: a picture that cannot be used clears the mark but announces no change.
  EXPECT_EQ(changes_, 2);
  EXPECT_FALSE(m.checkHomeBgImageIfLegalWithImagePath(m.getAppHomeBgImagePath()));
}

TEST_F(HomePictures, AdvertRecordAndPictureAreStoredAndACompulsoryUpdateIsPresented) {
  auto window = std::make_shared<platform::ui::Window>();
  auto root = std::make_shared<platform::ui::ViewController>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  auto page = std::make_shared<platform::ui::ViewController>();
  // The same page is handed out each time, so the pointer comparison below can recognise it. The
  // manager is a shared instance, so the factory is cleared at the end of the test.
  m.advertisePageFactory = [page] { return page; };

  const int64_t end = clock_->wallMillis() + 24 * kHourMillis;
  server_.setFixture("getsyncadvert.html", {{"status", 0},
                                           {"id", "ad1"},
                                           {"advertimageurl", url("/pics/small.png")},
                                           {"url", "http://example.org/a"},
                                           {"ifupdate", 1},
                                           {"ifforce", 1},
                                           {"endtime", end}});
  m.isShowAdvertise = true;  // another advert on screen: nothing is presented now
  m.loadStartAppAdvertise();
  ASSERT_TRUE(pumpUntil([] { return pref("UKey_IsHaveAppStartAdvertise") == "1"; }));
  // Draining the queued work gives a presentation the chance to happen, so that the nullptr check
  // below means something.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(root->presentedViewController(), nullptr);
  EXPECT_TRUE(m.isHaveAppStartAdvertise());
  EXPECT_TRUE(m.shouldShowAdvertise());  // compulsory: due whatever the end time
  // An absent file becomes an empty record, so the checks below fail plainly instead of the parser
  // throwing.
  const json record = json::parse(platform::readWholeFile(caches() / "AppStartAdvertise").value_or("{}"));
  EXPECT_EQ(record.value("adurl", ""), "http://example.org/a");
  EXPECT_EQ(record.value("endtime", 0.0), static_cast<double>(end));
  EXPECT_FALSE(record.contains("starttime"));  // what the answer lacks is left out

  m.isShowAdvertise = false;
  clock_->advance(std::chrono::seconds(1));  // the advert is asked for again once a moment has passed
  m.loadStartAppAdvertise();
  ASSERT_TRUE(pumpUntil([&] { return root->presentedViewController() == page.get(); }));
  root->dismissViewControllerAnimated(false, nullptr);

  // An advert without a picture, or whose picture cannot be had, is absent.
  server_.setFixture("getsyncadvert.html", {{"status", 0}, {"id", "ad2"}});
  clock_->advance(std::chrono::seconds(1));
  m.loadStartAppAdvertise();
  ASSERT_TRUE(pumpUntil([] { return pref("UKey_IsHaveAppStartAdvertise") == "0"; }));
  EXPECT_FALSE(m.shouldShowAdvertise());
  server_.setFixture("getsyncadvert.html", {{"status", 0}, {"id", "ad3"}, {"advertimageurl", "file:///etc/passwd"}});
  // The advert before left the mark at "0"; without this the wait below would end at once.
  platform::UserDefaults::standard().setString("UKey_IsHaveAppStartAdvertise", "1");
  clock_->advance(std::chrono::seconds(1));
  m.loadStartAppAdvertise();
  ASSERT_TRUE(pumpUntil([] { return pref("UKey_IsHaveAppStartAdvertise") == "0"; }));
  m.advertisePageFactory = nullptr;
}

TEST_F(HomePictures, AStoredAdvertIsDueByItsPictureUpdateFlagsVersionAndEndTime) {
  OAGlobalManager& m = OAGlobalManager::sharedInstance();
  const double version = AppConfig::sharedInstance().clientVersion();
  const double nowMillis = static_cast<double>(clock_->wallMillis());
  // An update older than the running version (version - 1) is not due, even with time left. A
  // compulsory update of the same version is due although it ended 60000 ms ago; an optional one
  // is not. A start time 30000 ms ahead does not hold an advert back.
  struct Case {
    const char* name;
    const char* mark;  // "UKey_IsHaveAppStartAdvertise"
    size_t pictureBytes;
    json record;
    bool due;
  } cases[] = {
      {"no mark", "", 100, {{"endtime", nowMillis + 60000}}, false},
      {"mark 0", "0", 100, {{"endtime", nowMillis + 60000}}, false},
      {"nine-byte picture", "1", 9, {{"endtime", nowMillis + 60000}}, false},
      {"ten-byte picture", "1", 10, {{"endtime", nowMillis + 60000}}, true},
      {"ends later", "1", 100, {{"endtime", nowMillis + 60000}}, true},
      {"ended", "1", 100, {{"endtime", nowMillis - 60000}, {"starttime", nowMillis - 120000}}, false},
      {"starts later, ends later", "1", 100, {{"endtime", nowMillis + 60000}, {"starttime", nowMillis + 30000}}, true},
      {"update installed", "1", 100,
       {{"isupdate", true}, {"isforceupdate", true}, {"appversion", version - 1}, {"endtime", nowMillis + 60000}}, false},
      {"compulsory, same version, ended", "1", 100,
       {{"isupdate", true}, {"isforceupdate", true}, {"appversion", version}, {"endtime", nowMillis - 60000}}, true},
      {"optional update, same version, ended", "1", 100,
       {{"isupdate", true}, {"appversion", version}, {"endtime", nowMillis - 60000}}, false},
      {"optional update, newer version, ends later", "1", 100,
       {{"isupdate", true}, {"appversion", version + 1}, {"endtime", nowMillis + 60000}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::UserDefaults::standard().setString("UKey_IsHaveAppStartAdvertise", c.mark);
    // The bytes are no real picture: here the size alone decides, nine bytes being too few and ten
    // enough. The mark, the picture and the record are written for each case, so none depends on
    // the one before.
    ASSERT_TRUE(platform::writeFileAtomically(caches() / "adimage", std::string(c.pictureBytes, 'j')));
    ASSERT_TRUE(platform::writeFileAtomically(caches() / "AppStartAdvertise", c.record.dump()));
    EXPECT_EQ(m.shouldShowAdvertise(), c.due);
  }
}

}  // namespace
