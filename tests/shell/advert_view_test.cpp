// The start-up advert over the home: what the stored record makes of the
// skip button and the closing of its own, what a tap hands on, and the
// home laying it over itself when one is due.
#include "platform/atomic_file.h"
#include "platform/paths.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "shell/advert_view.h"
#include "shell/app_delegate.h"
#include "shell/home_view_controller.h"
#include "shell/login_view_controller.h"
#include "shell/oa_global_manager.h"
#include "shell/sdk_navigation_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

// The type starts at -1, a value that none of the records here use.
struct Tap {
  int32_t type = -1;
  std::string url;
};

class RecordingDelegate : public AdvertViewDelegate {
 public:
  void didTapAdvertViewUrlTypeUrl(AdvertView&, int32_t urlType, const std::string& url) override {
    taps.push_back({urlType, url});
  }
  void didRemoveAdvertView(AdvertView&) override { ++removals; }
  std::vector<Tap> taps;
  int removals = 0;
};

// Stores an advert's record and picture in the caches folder, loads the view from them and moves
// time by hand. Except in the tests that build a home, the view stands alone without a window.
class Advert : public shelltest::ShellFixture {
 protected:
  // Both files are removed first, so a case without a record or a picture really has none,
  // whatever the case before it stored.
  void store(const std::optional<nlohmann::json>& record, bool picture) {
    const auto caches = platform::Paths::cachesFolder();
    std::filesystem::create_directories(caches);
    std::filesystem::remove(caches / "AppStartAdvertise");
    std::filesystem::remove(caches / "adimage");
    if (record) {
      ASSERT_TRUE(platform::writeFileAtomically(caches / "AppStartAdvertise", record->dump()));
    }
    if (picture) {
      auto jpeg = platform::ui::Image::filled(platform::ui::Color::rgb255(200, 40, 40), {32, 48})->jpegData(1.0);
      ASSERT_TRUE(jpeg);
      ASSERT_TRUE(platform::writeFileAtomically(caches / "adimage", *jpeg));
    }
  }
  // The delegate is set after loading, so it hears of what happens from then on. The view does not
  // outlive the pointer returned here unless something else holds it.
  std::shared_ptr<AdvertView> show() {
    auto view = AdvertView::loadFromXib();
    view->advertiseDelegate = &delegate_;
    return view;
  }
  // Time passes on the manual clock; what falls due runs in order.
  void advance(int millis) { platform::RunLoop::main().runFor(std::chrono::milliseconds(millis)); }
  // Requires exactly one removal besides the faded view, so a view that reports its end twice does
  // not count as gone. Tests with several cases therefore need a new recorder for each.
  bool gone(const AdvertView& view) const { return view.alpha < 0.01 && delegate_.removals == 1; }

  testsupport::SettlingClock clock_;
  RecordingDelegate delegate_;
};

TEST_F(Advert, TheRecordDecidesSkipAndClosing) {
  // Any of the isskip values 1 and 2 shows the button. A picture without a record behaves like
  // isskip 0: no button, and the view closes by itself. An optional update brings the button even
  // with isskip 0, while a compulsory one takes it away even with isskip 1.
  struct Case {
    const char* name;
    std::optional<nlohmann::json> record;
    bool skipShown;
    bool closesItself;
  } cases[] = {
      {"no skip", nlohmann::json{{"isskip", 0}}, false, true},
      {"skip", nlohmann::json{{"isskip", 1}}, true, false},
      {"skip 2", nlohmann::json{{"isskip", 2}}, true, false},
      {"optional update", nlohmann::json{{"isskip", 0}, {"isupdate", true}}, true, false},
      {"compulsory update", nlohmann::json{{"isskip", 1}, {"isupdate", true}, {"isforceupdate", true}}, false, false},
      {"no record", std::nullopt, false, true},
  };
  for (const Case& c : cases) {
    delegate_ = RecordingDelegate();
    store(c.record, true);
    auto view = show();
    EXPECT_TRUE(OAGlobalManager::sharedInstance().isShowAdvertise) << c.name;
    ASSERT_TRUE(view->advertiseImageView->image) << c.name;
    EXPECT_EQ(!view->skipButton->hidden, c.skipShown) << c.name;
    // The two steps enclose the two-second limit: nothing may be removed at 1900 ms, and at 2400
    // ms both the limit and the fade are over.
    advance(1900);
    EXPECT_EQ(delegate_.removals, 0) << c.name;
    advance(500);  // past two seconds, and the fade
    EXPECT_EQ(gone(*view), c.closesItself) << c.name;
    EXPECT_EQ(OAGlobalManager::sharedInstance().isShowAdvertise, !c.closesItself) << c.name;
    // A compulsory update is left out, since it neither closes by itself nor offers a button to
    // press.
    if (!c.closesItself && c.skipShown) {
      view->tapSkipButton(*view->skipButton);
      advance(400);
      EXPECT_TRUE(gone(*view)) << c.name;
      EXPECT_TRUE(delegate_.taps.empty()) << c.name;
    }
    // The flag belongs to a shared object and a compulsory update leaves it set. Clearing it makes
    // the check at the start of the next case prove that loading the view sets it.
    OAGlobalManager::sharedInstance().isShowAdvertise = false;
  }
}

// With a picture, isskip 1 would keep the view until the button is pressed. Without one it fades
// regardless, and the flag is cleared with it.
TEST_F(Advert, WithoutAPictureItFadesAtOnce) {
  store(nlohmann::json{{"isskip", 1}}, false);
  auto view = show();
  EXPECT_FALSE(view->advertiseImageView->image);
  advance(350);
  EXPECT_TRUE(gone(*view));
  EXPECT_FALSE(OAGlobalManager::sharedInstance().isShowAdvertise);
}

TEST_F(Advert, ATapHandsTheLinkOnAndACompulsoryUpdateStays) {
  struct Case {
    nlohmann::json record;
    bool stays;
  } cases[] = {
      {{{"isskip", 1}, {"adurl", "http://127.0.0.1:8180/ad.html"}, {"adurltype", 2}}, false},
      {{{"isupdate", true}, {"adurl", "itms-services://install"}, {"adurltype", 4}}, false},
      {{{"isupdate", true}, {"isforceupdate", true}, {"adurl", "itms-services://install"}, {"adurltype", 4}}, true},
  };
  for (const Case& c : cases) {
    delegate_ = RecordingDelegate();
    store(c.record, true);
    auto view = show();
    // The handler is called directly with the view's own recognizer, because this view is in no
    // window that could pass it a touch.
    view->tapAction(*view->tapGestrure);
    ASSERT_EQ(delegate_.taps.size(), 1u);
    // The expected type and address are read from the stored record, so a new case needs no second
    // copy of them.
    EXPECT_EQ(delegate_.taps[0].type, c.record["adurltype"].get<int>());
    EXPECT_EQ(delegate_.taps[0].url, c.record["adurl"].get<std::string>());
    // 400 ms covers the fade but not the two-second limit, so a view that is gone here went
    // because of the tap.
    advance(400);
    EXPECT_EQ(gone(*view), !c.stays) << c.record.dump();
    if (c.stays) {
      view->tapAction(*view->tapGestrure);  // every tap is handed on
      EXPECT_EQ(delegate_.taps.size(), 2u);
    }
    OAGlobalManager::sharedInstance().isShowAdvertise = false;
  }
}

TEST_F(Advert, TheHomeLaysADueAdvertOverItselfAndOpensItsLink) {
  startPortal();
  AppDelegate app;
  // The controllers are registered before the navigation is built, because its root page is named
  // by an address and not by a class.
  app.mappingQZControllers();
  app.mappingOAControllers();
  store(nlohmann::json{{"isskip", 1},
                       {"adurl", "http://127.0.0.1:8180/ad.html"},
                       {"adurltype", 2},
                       {"endtime", static_cast<double>(platform::Clock::current().wallMillis() + 86400000)}},
        true);
  OAGlobalManager::sharedInstance().setIsHaveAppStartAdvertise(true);
  // Checked before the home exists, so a failure here points at the stored record or the flag and
  // not at the home's layout.
  ASSERT_TRUE(OAGlobalManager::sharedInstance().shouldShowAdvertise());
  auto nav = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
      "vivuruza://HomeViewController");
  auto window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // A form presented over the home would take the tap meant for the advert, so it is dismissed
  // first.
  if (nav->presentedViewController()) nav->dismissViewControllerAnimated(false);
  auto* home = dynamic_cast<HomeViewController*>(nav->rootViewController());
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->advertView, nullptr);
  EXPECT_EQ(home->advertView->superview(), home->view().get());
  EXPECT_EQ(home->view()->subviews().back(), home->advertView);  // on top
  // A tap on the picture goes through the window to the advert.
  ASSERT_TRUE(window->tap({100, 300}));
  platform::RunLoop::main().runUntilIdle();
  // Link type 2 opens inside the application: a page on top of the same navigation holds the
  // address.
  auto* page = dynamic_cast<SDKViewController*>(nav->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->url(), "http://127.0.0.1:8180/ad.html");
  advance(400);
  EXPECT_FALSE(OAGlobalManager::sharedInstance().isShowAdvertise);
  // A second home while none shows and none is due lays no advert.
  OAGlobalManager::sharedInstance().setIsHaveAppStartAdvertise(false);
  auto second = std::make_shared<HomeViewController>("vivuruza://HomeViewController", std::nullopt);
  // Asking for the view makes the home load it, which is when an advert would be laid. Without
  // this call the pointer would be null whether or not one was due.
  second->view();
  EXPECT_EQ(second->advertView, nullptr);
  window->setRootViewController(nullptr);
}

TEST_F(Advert, TheLoginOfAColdStartWaitsUntilTheAdvertIsGone) {
  startPortal();
  AppDelegate app;
  app.mappingQZControllers();
  app.mappingOAControllers();
  // isskip 1 keeps the advert up until the button is pressed, so the two-second closing cannot
  // bring the login on early.
  store(nlohmann::json{{"isskip", 1},
                       {"endtime", static_cast<double>(platform::Clock::current().wallMillis() + 86400000)}},
        true);
  OAGlobalManager::sharedInstance().setIsHaveAppStartAdvertise(true);
  auto nav = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
      "vivuruza://HomeViewController");
  auto window = std::make_shared<platform::ui::Window>();
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  // Work already queued gets its turn here, so a login form that did not wait would be up before
  // the checks below.
  platform::RunLoop::main().runUntilIdle();
  auto* home = dynamic_cast<HomeViewController*>(nav->rootViewController());
  ASSERT_NE(home, nullptr);
  ASSERT_NE(home->advertView, nullptr);
  // The advert is what shows: no login form covers it.
  EXPECT_EQ(nav->presentedViewController(), nullptr);
  // Both the navigation and the home are asked, since a form could be presented from either one.
  EXPECT_EQ(home->presentedViewController(), nullptr);
  home->advertView->tapSkipButton(*home->advertView->skipButton);
  advance(400);
  EXPECT_FALSE(OAGlobalManager::sharedInstance().isShowAdvertise);
  // The form comes inside a navigation controller of its own, so the login page is looked for as
  // that controller's root.
  auto* form = dynamic_cast<SDKNavigationController*>(nav->presentedViewController());
  ASSERT_NE(form, nullptr);
  EXPECT_NE(dynamic_cast<LoginViewController*>(form->rootViewController()), nullptr);
  nav->dismissViewControllerAnimated(false);
  window->setRootViewController(nullptr);
}

TEST_F(Advert, TheHomeHandsOnlyAllowedOutsideLinksToTheSystem) {
  AppDelegate app;
  app.mappingQZControllers();
  app.mappingOAControllers();
  auto home = std::make_shared<HomeViewController>("vivuruza://HomeViewController", std::nullopt);
  home->view();
  // The system is made to accept whatever address it is asked about, so a link that stays unopened
  // was refused by the home itself.
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  auto view = AdvertView::loadFromXib();
  struct Case {
    // The link type and the address both have to fit: tel: opens as type 3 but not as type 0,
    // while an unlisted scheme, a file address and an empty link stay closed even as type 3.
    int32_t type;
    const char* link;
    bool opened;
  } cases[] = {{3, "evil://steal", false}, {3, "file:///etc/passwd", false}, {3, "tel:10086", true},
               {4, "outs://evil.example/page", false}, {0, "tel:10086", false}, {3, "", false}};
  for (const Case& c : cases) {
    // The list of opened addresses starts empty for each case, so one case's link cannot count for
    // the next. The handler is set again after the reset.
    platform::ui::Application::shared().reset();
    platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
    home->didTapAdvertViewUrlTypeUrl(*view, c.type, c.link);
    EXPECT_EQ(platform::ui::Application::shared().openedURLs().empty(), !c.opened) << c.type << " " << c.link;
  }
}

// The advert page's tap reaches the manager: links of other applications and
// of the browser go to the system, in-app kinds (1 and 2) open nothing here.
TEST_F(Advert, TheManagerOpensOnlyOtherApplicationAndBrowserLinksOfATap) {
  // The same tel: address is used for types 1 to 4, so the type alone makes the difference: 1 and
  // 2 open nothing, 3 and 4 pass it to the system. An empty address opens nothing even as type 3.
  struct Case {
    int32_t type;
    const char* link;
    std::vector<std::string> opened;
  } cases[] = {{1, "tel:10086", {}}, {2, "tel:10086", {}}, {3, "tel:10086", {"tel:10086"}},
               {4, "tel:10086", {"tel:10086"}}, {3, "", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + c.link);
    platform::ui::Application::shared().reset();
    platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
    OAGlobalManager::sharedInstance().didTapAdvertiseViewControllerUrlTypeUrl(nullptr, c.type, c.link);
    // Comparing the whole list also catches a link opened twice or changed on the way.
    EXPECT_EQ(platform::ui::Application::shared().openedURLs(), c.opened);
  }
  // The application object is shared by the process, so the accepting handler must not stay behind
  // for later tests.
  platform::ui::Application::shared().reset();
}

}  // namespace
