// The portal home against the test portal server: the flat home and its
// style preference, the fixed tiles giving way to six home services, the
// newspaper's "new" mark and read mark, the tiles' targets, the community
// application's install offer, and the logout after an IM kick-out.
#include <algorithm>

#include "NetWorks/cache/portal_store.h"
#include "Utils/controls/view_tilt.h"
#include "Utils/date_helpers.h"
#include "Utils/language_tools.h"
#include "platform/atomic_file.h"
#include "platform/motion_sensors.h"
#include "platform/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/window.h"
#include "platform/user_defaults.h"
#include "shell/app_delegate.h"
#include "shell/home_style_view_controller.h"
#include "shell/home_view_controller.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_web_view_controller.h"
#include "shell_test_support.h"
#include "support/settling_clock.h"

namespace {

using platform::ui::View;

// Each test drives one home at a time: open() fills nav_ and window_, and the helpers below read
// them, so tap() and topUrl() need an earlier open(). Tests that loop over cases call open()
// again, which replaces both members with a fresh pair.
class PortalHome : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    // The portal has to be up before the hosts are changed, since the newspaper address is built
    // from server_.baseUrl(). The hosts are copied, changed and set back whole, so the other
    // addresses stay as they were.
    startPortal();
    // The newspaper lives on its own host, here the same test server.
    networks::PortalHosts h = ServerQZInfo::sharedInstance().hosts();
    h.newspaper = h.newspaperIntranet = server_.baseUrl() + "/newspaper";
    ServerQZInfo::sharedInstance().setHosts(h);
    AppDelegate app;
    app.mappingQZControllers();
    app.mappingOAControllers();
  }
  void TearDown() override {
    // The language tools are a shared instance, so a language chosen in one test would carry over
    // into the titles and alerts the next one compares. Resetting it here also covers a test that
    // stopped at a failed ASSERT.
    YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
    YCLanguageTools::shareInstance().setCurrentLanguage(std::nullopt);
    // The window lets go of its root before nav_ is reset, and the base fixture is torn down last,
    // once no page is held here. The check is needed for tests that never call open().
    if (window_) window_->setRootViewController(nullptr);
    nav_.reset();
    ShellFixture::TearDown();
  }
  // The home as the application opens it; the login form it asks for at
  // a cold start is put away.
  HomeViewController& open() {
    // The returned home belongs to the navigation controller held here, so a reference from an
    // earlier open() must not be used after the next one.
    nav_ = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
        "vivuruza://HomeViewController");
    window_ = std::make_shared<platform::ui::Window>();
    window_->setRootViewController(nav_);
    window_->makeKeyAndVisible();
    // While the login form is presented it would cover the home, and tap() would refuse every
    // tile. Closing it without animation and then draining the run loop leaves the home on top
    // when open() returns.
    if (nav_->presentedViewController()) nav_->dismissViewControllerAnimated(false);
    platform::RunLoop::main().runUntilIdle();
    auto* home = dynamic_cast<HomeViewController*>(nav_->rootViewController());
    EXPECT_NE(home, nullptr);
    return *home;
  }
  // A person's tap on the middle of the view, which must be what shows there.
  bool tap(View& v) {
    // Converting to a null view gives window coordinates, which is what hitTest() and tap() on the
    // window are given.
    const platform::ui::Rect r = v.convertRectToView(v.bounds(), nullptr);
    const platform::ui::Point p{r.midX(), r.midY()};
    View* hit = window_->hitTest(p);
    bool inside = false;
    // The hit view is often a child of v, such as a label or a picture, so the walk goes up
    // through the superviews and accepts the hit if v is met on the way.
    for (View* at = hit; at; at = at->superview()) inside = inside || at == &v;
    // When something else lies over the middle of v, no touch is sent and the result is false. A
    // true result therefore means that v was really reachable, not just that it exists.
    if (!inside) return false;
    const bool ok = window_->tap(p);
    platform::RunLoop::main().runUntilIdle();
    return ok;
  }
  // Makes the service list answer with rows numbered from 1: services(6) gives ids h1 to h6 and
  // addresses ending in /service/1.html to /service/6.html. Tests compare titles and addresses
  // with these numbers, so a change here changes what they expect. A count of 0 still gives an
  // empty array, not null.
  static nlohmann::json services(int count) {
    nlohmann::json data = nlohmann::json::array();
    for (int i = 1; i <= count; ++i) {
      data.push_back({{"id", "h" + std::to_string(i)},
                      {"appcode", "code" + std::to_string(i)},
                      {"serviceName", "服务" + std::to_string(i)},
                      {"enName", "Service " + std::to_string(i)},
                      {"appType", 2},
                      {"appUrl", "http://127.0.0.1:8180/service/" + std::to_string(i) + ".html"},
                      {"orderNo", i}});
    }
    return {{"status", 0}, {"msg", "ok"}, {"data", data}};
  }
  // Collects, in the server's order, the recorded requests whose path ends in the suffix, so the
  // last one is the newest. The server keeps its record through a whole test; a test that loops
  // has to compare counts before and after.
  std::vector<portalserver::RecordedRequest> sentTo(const std::string& suffix) const {
    std::vector<portalserver::RecordedRequest> out;
    for (const auto& r : server_.requests()) {
      // The length is checked first because the subtraction is unsigned: a path shorter than the
      // suffix would wrap round to a huge start position, and compare() would throw.
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        out.push_back(r);
      }
    }
    return out;
  }
  // Gives an empty string when the top page is not an SDKViewController, so a comparison with an
  // expected address fails instead of crashing.
  std::string topUrl() const {
    auto* top = dynamic_cast<SDKViewController*>(nav_->topViewController());
    return top ? top->url() : std::string();
  }
  // Rows stay in the shared store from one open() to the next. Without clearing them, a case could
  // meet the rows of the case before it and be satisfied before its own answer arrives.
  static void clearEntity(const std::string& entity) {
    networks::PortalStore& store = networks::PortalStore::shared();
    for (const auto& row : store.findAll(entity)) store.deleteObject(row);
    store.save();
  }
  // Tags 201 to 206 are the six fixed tiles and 1 to 6 the service slots that can take their
  // place. The view found is dereferenced at once, so the tag must exist and the flat home must be
  // loaded.
  static View& tile(HomeViewController& home, int tag) { return *home.homeStyleFlatteningView->viewWithTag(tag); }
  bool waitForServices(HomeViewController& home, size_t n) {
    // The provider may not exist yet while the home is loading, so it is tested before its rows
    // are. The count must match exactly, not just be reached.
    return pumpUntil([&] { return home.serviceListProvider && home.serviceListProvider->allDatas.size() == n; });
  }

  std::shared_ptr<QZNavigationController> nav_;
  std::shared_ptr<platform::ui::Window> window_;
};

TEST_F(PortalHome, LoadBuildsTheFlatHomeWhateverStyleWasStoredAndEndsTheEarlierLogin) {
  // Both starting values differ from the expected ones, 0 against style 1 and 4 against a count of
  // 0, so the checks after open() can pass only if loading the home changed them.
  platform::UserDefaults::standard().setInteger("HomeStyleType", 0);
  OfficeDataManager::sharedInstance().setOaNumber(4);
  HomeViewController& home = open();
  EXPECT_EQ(platform::UserDefaults::standard().integerForKey("HomeStyleType"), 1);
  EXPECT_EQ(home.homeStyle, 1);
  EXPECT_EQ(OfficeDataManager::sharedInstance().oaNumber(), 0);  // the local logout cleared the counts
  ASSERT_NE(home.homeStyleFlatteningView, nullptr);
  EXPECT_TRUE(nav_->isNavigationBarHidden());
  // The page's view no longer resizes what it holds.
  EXPECT_FALSE(home.view()->autoresizesSubviews);
  // The six fixed tiles show, titled from the string table; the slots wait
  // under them.
  const std::vector<std::string> titles = {"新闻中心", "视频中心", "Tormi月刊", "移动办公", "手机报", "笑脸墙"};
  // The tile 201 + k and the slot 1 + k are checked as a pair: for k = 0, tile 201 shows and slot
  // 1 does not.
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(tile(home, 201 + k).isVisibleInTree()) << k;
    EXPECT_EQ(tile(home, 201 + k).accessibilityLabel, titles[k]);
    EXPECT_FALSE(tile(home, 1 + k).isVisibleInTree()) << k;
  }
  const bool day = utils::isDayTime(platform::Clock::current().wallMillis());
  // The test screen is 568 points high.
  EXPECT_EQ(home.homeStyleFlatteningView->bgImageView->image->name,
            std::string(day ? "bg_home_day" : "bg_home_night") + "_608");
  // The background tilts with the device, 10 points across and 20 up and down.
  const auto tilt = utils::motionEffects(*home.homeStyleFlatteningView->bgImageView);
  ASSERT_EQ(tilt.size(), 1u);
  ASSERT_EQ(tilt[0]->motionEffects.size(), 2u);
  EXPECT_EQ(tilt[0]->motionEffects[0].keyPath, "center.x");
  EXPECT_EQ(tilt[0]->motionEffects[0].maximumRelativeValue, 10);
  EXPECT_EQ(tilt[0]->motionEffects[1].keyPath, "center.y");
  EXPECT_EQ(tilt[0]->motionEffects[1].minimumRelativeValue, -20);

  // Tipped to the right and toward the user, the background shows moved
  // right and down by the effects' full amounts; its frame stays.
  auto& bg = *home.homeStyleFlatteningView->bgImageView;
  // The tilt changes only where the picture is drawn. frame() is the place given by the layout and
  // presentationFrame() the place shown, so the two are equal until the sensors report a tilt.
  const platform::ui::Rect frame = bg.frame();
  EXPECT_EQ(bg.presentationFrame(), frame);
  platform::MotionSensors::feedAcceleration({1, 1, 0});
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(bg.frame(), frame);
  EXPECT_EQ(bg.presentationFrame(), frame.offsetBy(10, 20));
  // The shift is in proportion to the reading: -0.5 across gives half of the 10 points, to the
  // left, hence -5. A reading of 0 on the second axis gives no shift up or down.
  platform::MotionSensors::feedAcceleration({-0.5, 0, -0.87});
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(bg.presentationFrame(), frame.offsetBy(-5, 0));
  // The sensor reading is static and not tied to this home, so it is put back for the tests that
  // follow.
  platform::MotionSensors::reset();
}

// The background tilts with the device from system 7 on; before it, it
// stands still.
TEST_F(PortalHome, TheBackgroundTiltsFromSystemSevenOn) {
  // The number of effect groups on the background stands for tilting or not: 0 for 6.1.3, and a
  // single group for 7.0 and 8.1.
  struct Case {
    const char* version;
    size_t groups;
  } cases[] = {{"6.1.3", 0}, {"7.0", 1}, {"8.1", 1}};
  const std::string before = platform::ui::Device::current().systemVersion;
  for (const Case& c : cases) {
    // The version has to be set before the home is made, as a new home is built for each case. It
    // is changed on the shared device object, which is why the old value is kept and restored
    // after the loop.
    platform::ui::Device::current().systemVersion = c.version;
    auto home = std::make_shared<HomeViewController>("vivuruza://HomeViewController", std::nullopt);
    // Asking for the view is what loads it and creates the flat home; no window or navigation
    // controller is needed for that.
    home->view();
    ASSERT_NE(home->homeStyleFlatteningView, nullptr) << c.version;
    EXPECT_EQ(utils::motionEffects(*home->homeStyleFlatteningView->bgImageView).size(), c.groups) << c.version;
  }
  platform::ui::Device::current().systemVersion = before;
}

TEST_F(PortalHome, FlatHomeAndNewMarkFollowTheScreen) {
  // The default at the end lets the rows leave the idiom answer out. Only the last row sets it to
  // false: there the model says iPad, yet the 568-point phone layout and its mark at 71 are
  // expected.
  struct Case {
    double height;
    const char* model;
    const char* interface;  // "" for no flat home
    double markX;           // < 0 for no mark
    bool answersIdiom = true;
  } cases[] = {{480, "iPhone", "HomeStyleFlatningView480h", 58}, {568, "iPhone", "HomeStyleFlatteningView", 71},
               {667, "iPhone", "HomeView_iPhone6", 87},          {736, "iPhone", "HomeView_iPhone6Plus", 96},
               {600, "iPhone", "", -1},                           {1024, "iPad", "", -1},
               // A device too old to answer the idiom question counts as a phone.
               {568, "iPad", "HomeStyleFlatteningView", 71, false}};
  for (const Case& c : cases) {
    // The size holds for one pass of the loop. Each phone row is 320 points wide, even at 667 and
    // 736 high, so height alone tells those rows apart; 600 fits none of the layouts and must give
    // no flat home.
    platform::ui::ScopedScreenSize screen({c.height == 1024 ? 768.0 : 320.0, c.height});
    const std::string model = platform::ui::Device::current().model;
    platform::ui::Device::current().model = c.model;
    platform::ui::Device::current().respondsToUserInterfaceIdiom = c.answersIdiom;
    auto flat = HomeStyleFlatteningView::loadFromXib();
    EXPECT_EQ(flat ? flat->interfaceName : std::string(), c.interface) << c.height;
    // The layout is checked twice over, once by loading the view directly and once through a whole
    // home, whose mark must sit where that layout puts it or be missing with it.
    auto home = std::make_shared<HomeViewController>("vivuruza://HomeViewController", std::nullopt);
    home->view();
    if (c.markX < 0) {
      EXPECT_EQ(home->newMarkImageView, nullptr) << c.height;
    } else {
      ASSERT_NE(home->newMarkImageView, nullptr) << c.height;
      EXPECT_EQ(home->newMarkImageView->frame().minX(), c.markX);
    }
    // Model and idiom answer belong to the shared device object and do not go back by themselves
    // as the scoped screen size does.
    platform::ui::Device::current().model = model;
    platform::ui::Device::current().respondsToUserInterfaceIdiom = true;
  }
}

// Six rows are the limit: 5 leave the fixed tiles in place, while 6 or more fill all six slots.
// The cases with 8 and 11 rows show that the surplus does no harm.
TEST_F(PortalHome, SixServicesTakeTheSlotsFewerLeaveTheTiles) {
  struct Case {
    int rows;
    bool slots;
  } cases[] = {{5, false}, {6, true}, {8, true}, {11, true}};
  for (const Case& c : cases) {
    clearEntity("ServiceListEntity");
    // The answer is set before open(), because the home asks for its services as it loads.
    server_.setFixture("api/service/list.html", services(c.rows));
    HomeViewController& home = open();
    ASSERT_TRUE(waitForServices(home, static_cast<size_t>(c.rows))) << c.rows;
    // The tiles fade away, then they are hidden.
    ASSERT_TRUE(pumpUntil([&] { return tile(home, 201).hidden == c.slots; }, 3000)) << c.rows;
    // The titles are written again on a language change: rows past the
    // sixth write into no slot.
    platform::NotificationCenter::defaultCenter().post("NN_ChangeAppLanguage");
    // Runs over the six slots whatever the number of rows. With 5 rows even slots 1 to 5 must stay
    // out of sight, since the slots are taken all together or not at all.
    for (int slot = 1; slot <= 6; ++slot) {
      View& area = tile(home, slot);
      EXPECT_EQ(area.isVisibleInTree(), c.slots) << c.rows << "/" << slot;
      auto* title = dynamic_cast<platform::ui::Label*>(area.viewWithTag(22));
      ASSERT_NE(title, nullptr);
      if (c.slots) {
        EXPECT_EQ(title->text, "服务" + std::to_string(slot));
      }
    }
    if (c.slots) {
      // Slot 6 opens row 5, as a web page with its title.
      ASSERT_TRUE(tap(*tile(home, 6).viewWithTag(16)));
      // Slots and the numbers in services() count from 1 while rows count from 0, so slot 6, row 5
      // and /service/6.html are the same service.
      EXPECT_EQ(topUrl(), "http://127.0.0.1:8180/service/6.html");
    } else {
      // A slot under the tiles takes no tap, and the page ignores it.
      home.pushModeuleVCWithTag(1);
      // Only the home is on the stack, so the call pushed nothing.
      EXPECT_EQ(nav_->viewControllers().size(), 1u);
    }
    // Takes the old home out of its window before the next pass builds a new one.
    window_->setRootViewController(nullptr);
  }
}

// Each slot's icon (the view tagged 21) is the picture at its service's
// address, through the image downloader and with no placeholder before it.
TEST_F(PortalHome, SlotIconsArriveThroughTheImageDownloader) {
  const char* icons[] = {"icon_mail.png", "icon_approval.png", "icon_notice.png",
                         "icon_task.png", "icon_report.png", ""};
  nlohmann::json answer = services(6);
  for (size_t i = 0; i < 6; ++i) {
    // services() leaves iconurl out, so it is added here, pointing at pictures on the same test
    // server.
    answer["data"][i]["iconurl"] = icons[i][0] ? server_.baseUrl() + "/pictures/" + icons[i] : "";
  }
  clearEntity("ServiceListEntity");
  server_.setFixture("api/service/list.html", answer);
  HomeViewController& home = open();
  ASSERT_TRUE(waitForServices(home, 6));
  // Looks the view up afresh at each call and gives null if tag 21 is not an image view. The loop
  // after it rules null out for all six slots, which the wait below relies on when it
  // dereferences.
  auto icon = [&](int slot) { return dynamic_cast<platform::ui::ImageView*>(tile(home, slot).viewWithTag(21)); };
  for (int slot = 1; slot <= 6; ++slot) ASSERT_NE(icon(slot), nullptr) << slot;
  // The pictures come in separately and in no fixed order, so the wait ends only when the first
  // five slots each show the picture named for them.
  ASSERT_TRUE(pumpUntil([&] {
    for (int slot = 1; slot <= 5; ++slot) {
      if (!icon(slot)->image || icon(slot)->image->name != icons[slot - 1]) return false;
    }
    return true;
  }));
  auto& downloader = platform::ui::WebImageManager::shared();
  for (int slot = 1; slot <= 5; ++slot) {
    const std::string url = server_.baseUrl() + "/pictures/" + icons[slot - 1];
    auto cached = downloader.imageFromMemoryCache(url);
    ASSERT_TRUE(cached) << url;
    // The name alone would not prove that the right picture was decoded, so a pixel is compared
    // with the downloader's cached copy.
    EXPECT_EQ(icon(slot)->image->pixelAt(30, 30), cached->pixelAt(30, 30)) << slot;
    // Exactly one request for each picture: showing it and caching it must not fetch it twice.
    EXPECT_EQ(sentTo(std::string("/pictures/") + icons[slot - 1]).size(), 1u) << slot;
  }
  // A service without an icon address shows none, not a placeholder.
  EXPECT_EQ(icon(6)->image, nullptr);
  window_->setRootViewController(nullptr);
}

// Three issues are tried. The first is unread and its date 2026-01-05 is sent as 20260105; the
// second is unread, but 2026-01 has no day and no request is expected; the third is already read,
// so neither the mark nor a request may appear.
TEST_F(PortalHome, NewspaperMarkShowsWhileTheIssueIsUnreadAndItsTileReadsIt) {
  struct Case {
    const char* url;
    int ifread;
    const char* history;  // the read request's date, "" for none sent
  } cases[] = {{"http://127.0.0.1:8180/paper/view?date=2026-01-05&n=1", 0, "20260105"},
               {"http://127.0.0.1:8180/paper/view?date=2026-01", 0, ""},
               {"http://127.0.0.1:8180/paper/view?date=2026-01-05", 1, ""}};
  // With the list requests dropped no services arrive, so the fixed tiles stay and tile 205 can be
  // tapped.
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  for (const Case& c : cases) {
    clearEntity("NewsPaperEntity");
    // The requests of earlier cases are still on record, so each case counts from here.
    const size_t readsBefore = sentTo("readnews").size();
    server_.setFixture("newslist", {{"status", 0}, {"msg", "ok"}, {"title", "公司报"}, {"datetime", "2026-01-05"},
                                    {"ifread", c.ifread}, {"url", c.url}});
    HomeViewController& home = open();
    // No services: the mark goes on the newspaper tile.
    ASSERT_TRUE(pumpUntil([&] { return home.newMarkImageView->superview() == &tile(home, 205); }));
    platform::NotificationCenter::defaultCenter().post("RegistDeviceSuccess");
    ASSERT_TRUE(pumpUntil([&] { return home.newsPaperProvider && !home.newsPaperProvider->allDatas.empty(); }));
    // The mark is already on the tile before the issue is known; whether it shows is decided by
    // ifread, and so it is read only after the wait for the issue.
    EXPECT_EQ(home.newMarkImageView->isVisibleInTree(), c.ifread == 0) << c.url;

    ASSERT_TRUE(tap(tile(home, 205)));
    EXPECT_EQ(topUrl(), c.url);
    EXPECT_FALSE(home.newMarkImageView->isVisibleInTree());
    // The row held here turns to read in each case, even in the second, where the server is not
    // told.
    EXPECT_EQ(DataProvider::numberValueFromObject(home.newsPaperProvider->allDatas.front()->valueForKey("ifread")), 1);
    if (*c.history) {
      ASSERT_TRUE(pumpUntil([&] { return sentTo("readnews").size() == readsBefore + 1; }));
      const auto read = sentTo("readnews").back();
      ASSERT_EQ(read.params.count("history"), 1u);
      EXPECT_EQ(read.params.find("history")->second, c.history);
    } else {
      // The result of the wait is left unchecked. It gives calls still under way time to finish,
      // so that an unwanted read request would be on record before the count is compared.
      pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); });
      EXPECT_EQ(sentTo("readnews").size(), readsBefore) << c.url;
    }
    window_->setRootViewController(nullptr);
  }
}

// The cold start asks for the login once; a user who cancelled it is not
// asked again each time the home comes back, only by the office tile.
TEST_F(PortalHome, ACancelledStartLoginIsNotAskedAgainOnReturn) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  HomeViewController& home = open();
  // open() only takes the form off the screen. This call gives the login manager the outcome,
  // false, as a cancelled form would.
  LoginManager::sharedInstance().loginSuccesBlock(false);  // the form was cancelled
  // A page is pushed and popped so that the home really goes away and comes back, the moment at
  // which a second request for the login would appear.
  ASSERT_TRUE(tap(tile(home, 201)));
  EXPECT_NE(nav_->topViewController(), &home);
  nav_->popToRootViewControllerAnimated(false);
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->presentedViewController(), nullptr);
  EXPECT_FALSE(LoginManager::sharedInstance().isShowLogin);
  // The office tile must still ask, which shows that the cancelled login silences only the home's
  // own request.
  ASSERT_TRUE(tap(tile(home, 204)));
  EXPECT_NE(nav_->presentedViewController(), nullptr);
  nav_->dismissViewControllerAnimated(false);
}

TEST_F(PortalHome, FixedTilesOpenTheirPages) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  HomeViewController& home = open();
  const std::string site = HomeViewController::corporateSiteUrl();
  struct Case {
    int tag;
    std::string url;
  } cases[] = {{201, site + "/mobile/newsroom/?s=t"},
               {202, site + "/mobile/videos/?s=t"},
               {203, site + "/mobile/newspaper/?s=t"},
               {205, server_.baseUrl() + "/newspaper/front/news"},  // the host, not the client path
               {207, "vivuruza://SettingViewController?settingType=0"}};
  for (const Case& c : cases) {
    // The settings button is reached through its member and not by tag. The cast to View gives
    // both branches of the choice one type.
    ASSERT_TRUE(tap(c.tag == 207 ? static_cast<View&>(*home.homeStyleFlatteningView->settingBtn) : tile(home, c.tag)))
        << c.tag;
    EXPECT_EQ(topUrl(), c.url) << c.tag;
    // Each page would cover the home, and tap() would then refuse the next tile, so the stack goes
    // back to the home after each case.
    nav_->popToRootViewControllerAnimated(false);
  }
  // The mobile office asks for the login first; the office opens only after it.
  ASSERT_TRUE(tap(tile(home, 204)));
  EXPECT_NE(nav_->presentedViewController(), nullptr);
  // The login is presented over the home, not pushed, so the stack still holds one page and the
  // office has not been opened behind it.
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  nav_->dismissViewControllerAnimated(false);
}

// Signed in, the mobile office tile opens the office home, whose approvals
// to do are asked for with the current time.
TEST_F(PortalHome, TheOfficeTileOpensTheOfficeHomeWhoseApprovalsAreAskedWithTheCurrentTime) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  HomeViewController& home = open();
  // Stands in for a login: the user's cookie and the account's id are both set before the tap, so
  // that the tile goes on to the office instead of asking for the login.
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}}));
  account().userid = "10001";
  // The request carries whole seconds, so the bounds are cut to seconds too: 1999 ms counts as 1.
  // Taken before the tap and after the request was seen, they enclose the time sent, and equal
  // values are allowed.
  const int64_t before = platform::Clock::current().wallMillis() / 1000;
  ASSERT_TRUE(tap(tile(home, 204)));
  ASSERT_TRUE(pumpUntil([&] { return !sentTo("oaapprovelist.html").empty(); }));
  const int64_t after = platform::Clock::current().wallMillis() / 1000;
  const portalserver::RecordedRequest sent = sentTo("oaapprovelist.html").front();
  // Each key must be there exactly once; the find() calls below dereference their result without a
  // check.
  for (const char* key : {"datetime", "type", "start"}) ASSERT_EQ(sent.params.count(key), 1u) << key;
  const int64_t datetime = std::stoll(sent.params.find("datetime")->second);
  EXPECT_GE(datetime, before);
  EXPECT_LE(datetime, after);
  EXPECT_EQ(sent.params.find("type")->second, "1");
  EXPECT_EQ(sent.params.find("start")->second, "1");
}

TEST_F(PortalHome, MissingCommunityAppOffersItsDownload) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  HomeViewController& home = open();
  platform::ui::Application& app = platform::ui::Application::shared();
  // Answering false for each address makes the community application look as if it were not
  // installed.
  app.canOpenURLHandler = [](const std::string&) { return false; };
  ASSERT_TRUE(tap(tile(home, 206)));
  auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(alert, nullptr);
  // The home's two alerts are told apart by tag: 1000 for this offer, 1001 for the kick-out.
  EXPECT_EQ(alert->tag, 1000);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->buttonTitles(), (std::vector<std::string>{"取消", "确定"}));
  // Buttons count from 0, so 1 is the confirming one, and it must lead to the download address.
  ASSERT_TRUE(alert->tapButtonAtIndex(1));
  EXPECT_EQ(app.openedURLs().back(), HomeViewController::communityDownloadUrl());

  app.canOpenURLHandler = [](const std::string&) { return true; };
  ASSERT_TRUE(tap(tile(home, 206)));
  // With the application present the tile opens it straight away. The cast gives null both when no
  // panel is up and when the front one is not an alert, and either will do here.
  EXPECT_EQ(std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel()), nullptr);
  EXPECT_EQ(app.openedURLs().back(), HomeViewController::communityAppUrl());
}

// The home's alerts speak the language the user chose.
TEST_F(PortalHome, TheAlertsComeFromTheChosenLanguagesTable) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  HomeViewController& home = open();
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return false; };
  struct Case {
    const char* language;
    const char* title;
    const char* missing;
    std::vector<std::string> buttons;
    const char* kicked;
    const char* gotIt;
  } cases[] = {{"zh-Hans", "提示", "您尚未安装Tormi社区应用，请先下载后使用。", {"取消", "确定"},
                "您的账号已在其它设备使用，请重新登录!", "知道了"},
               {"en", "Notice", "The Tormi community app is not installed. Please download it first.", {"Cancel", "OK"},
                "Your account is in use on another device. Please log in again!", "OK"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // The string table and the language code are set separately, and the test sets both for each
    // case so that they agree.
    YCLanguageTools::shareInstance().setLanguageBundle(std::string(ORVIX_RESOURCES_DIR) + "/" + c.language +
                                                       ".lproj");
    YCLanguageTools::shareInstance().setCurrentLanguage(std::string(c.language));
    ASSERT_TRUE(tap(tile(home, 206)));
    auto missing = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->title, c.title);
    EXPECT_EQ(missing->message, c.missing);
    EXPECT_EQ(missing->buttonTitles(), c.buttons);
    // Button 0 declines the download and closes this alert, so that the front panel read next is
    // the one for the kick-out.
    ASSERT_TRUE(missing->tapButtonAtIndex(0));
    home.userKicked();
    auto kicked = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
    ASSERT_NE(kicked, nullptr);
    EXPECT_EQ(kicked->message, c.kicked);
    EXPECT_EQ(kicked->buttonTitles(), std::vector<std::string>{c.gotIt});
    // The kick-out alert is closed without its button's action, which would log out and go back to
    // the home while the loop still has a language to try.
    platform::ui::ModalPanel::dismissAllWithoutCalls();
  }
  YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
  YCLanguageTools::shareInstance().setCurrentLanguage(std::nullopt);
}

TEST_F(PortalHome, KickOutLogsOutAndReturnsToTheHome) {
  // The clock is in place before the home opens, so the wait after the alert can be passed by
  // moving the time on instead of really waiting.
  testsupport::SettlingClock clock(1767225600000);
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  open();
  // A second page is needed on the stack, or the return to the home could not be seen.
  nav_->openURLWithQueryAnimate("vivuruza://SettingViewController", std::nullopt, false);
  ASSERT_EQ(nav_->viewControllers().size(), 2u);
  platform::NotificationCenter::defaultCenter().post(shell::kImKickNotification);
  auto alert = std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->tag, 1001);
  EXPECT_EQ(alert->message, "您的账号已在其它设备使用，请重新登录!");
  ASSERT_TRUE(alert->tapButtonAtIndex(0));
  EXPECT_EQ(nav_->viewControllers().size(), 2u);  // not yet
  // The return to the home is put off after the button is tapped, so the page count is still 2
  // just before this. Moving on 1600 ms is enough for it to fall due, and the run loop then
  // carries it out.
  clock->advance(std::chrono::milliseconds(1600));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(nav_->viewControllers().size(), 1u);
  // The logoff request travels to the test server, so it is waited for and not expected at once;
  // exactly one may be sent.
  ASSERT_TRUE(pumpUntil([this] { return sentTo("logoff.html").size() == 1; }));
}

TEST_F(PortalHome, ALanguageChangeRewritesTheTitlesAndANewBackgroundReplacesTheOld) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  HomeViewController& home = open();
  YCLanguageTools::shareInstance().setLanguageBundle(std::string(ORVIX_RESOURCES_DIR) + "/en.lproj");
  YCLanguageTools::shareInstance().setCurrentLanguage("en");
  // The titles are compared only after this notification, which tells the home to write them again
  // from the table just chosen.
  platform::NotificationCenter::defaultCenter().post("NN_ChangeAppLanguage");
  EXPECT_EQ(tile(home, 201).accessibilityLabel, "News Centre");
  auto* slotTitle = dynamic_cast<platform::ui::Label*>(tile(home, 6).viewWithTag(22));
  ASSERT_NE(slotTitle, nullptr);
  // No services arrived, so slot 6 carries the title of the sixth fixed tile, the smiley wall.
  EXPECT_EQ(slotTitle->text, "Smiley Wall");
  YCLanguageTools::shareInstance().setLanguageBundle(std::nullopt);
  YCLanguageTools::shareInstance().setCurrentLanguage(std::nullopt);

  // A downloaded background takes the old one's place; a missing file changes nothing.
  auto& bg = *home.homeStyleFlatteningView->bgImageView;
  const auto before = bg.image;
  platform::UserDefaults::standard().setString("UKey_AppHomeImagePath", (home_.path() / "none.jpg").string());
  platform::NotificationCenter::defaultCenter().post("NN_ChangeAppHomeBgImage");
  // Any change of picture would be animated, so the animations are given time to run out before
  // the picture is found to be the same.
  pumpUntil([] { return platform::ui::pendingAnimationCount() == 0; }, 2000);
  EXPECT_EQ(bg.image, before);
  const auto file = home_.path() / "bg.jpg";
  // The picture is 32 pixels wide, and that width is how the new background is recognised below.
  ASSERT_TRUE(platform::writeFileAtomically(
      file, *platform::ui::Image::filled(platform::ui::Color::rgb255(10, 20, 30), {32, 32})->jpegData(1.0)));
  platform::UserDefaults::standard().setString("UKey_AppHomeImagePath", file.string());
  platform::NotificationCenter::defaultCenter().post("NN_ChangeAppHomeBgImage");
  // Waits for the new picture and for the end of its animation, since the alpha checked afterwards
  // is final only then.
  ASSERT_TRUE(pumpUntil([&] { return bg.image != before && platform::ui::pendingAnimationCount() == 0; }, 3000));
  EXPECT_EQ(bg.image->pixelWidth(), 32);
  EXPECT_EQ(bg.alpha, 1);
}

TEST_F(PortalHome, StyleChooserStoresThePreviewShownAndReturnsHome) {
  server_.setBehavior("list.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  open();
  // The chooser is opened anew for each round and starts at the first preview. The first round
  // moves to the second one and stores 1; the second confirms at once and stores 0, so the number
  // stored is the place of the preview, counted from 0.
  for (int wanted : {1, 0}) {
    nav_->openURLWithQueryAnimate("vivuruza://HomeStyleViewController", std::nullopt, false);
    auto* chooser = dynamic_cast<HomeStyleViewController*>(nav_->topViewController());
    ASSERT_NE(chooser, nullptr);
    EXPECT_TRUE(chooser->leftIndicateBtn->hidden);
    if (wanted == 1) {
      // A finger moves the second preview in.
      const platform::ui::Rect r = chooser->homeScroll.lock()->convertRectToView(
          chooser->homeScroll.lock()->bounds(), nullptr);
      // The finger moves left, from 20 points inside the right edge to 20 points inside the left
      // one, which brings in the preview on the right.
      ASSERT_TRUE(window_->pan({r.maxX() - 20, r.midY()}, {r.minX() + 20, r.midY()}, 6, 0.3));
      platform::RunLoop::main().runUntilIdle();
      // At the second and last preview the arrows change places: there is one to go back to on the
      // left and none further on the right.
      EXPECT_FALSE(chooser->leftIndicateBtn->hidden);
      EXPECT_TRUE(chooser->rightIndicateBtn->hidden);
    }
    ASSERT_TRUE(tap(*chooser->confirmButton));
    EXPECT_EQ(platform::UserDefaults::standard().integerForKey("HomeStyleType"), wanted);
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
  }
}

}  // namespace
