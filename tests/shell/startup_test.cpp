#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "shell/app_delegate.h"
#include "shell/placeholder_page.h"
#include "shell/home_view_controller.h"
#include "shell/page_registry.h"
#include "shell/office_tab_view_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

using shelltest::ShellFixture;

class Startup : public ShellFixture {
 protected:
  void TearDown() override {
    delegate_.reset();
    ShellFixture::TearDown();
  }
  AppDelegate& launch(const nlohmann::json& options = nlohmann::json::object()) {
    delegate_ = std::make_unique<AppDelegate>();
    EXPECT_TRUE(delegate_->applicationDidFinishLaunchingWithOptions(options));
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    return *delegate_;
  }
  std::unique_ptr<AppDelegate> delegate_;
};

TEST_F(Startup, LaunchRunsItsStepsInOrder) {
  AppDelegate& app = launch();
  const std::vector<std::string> expected = {
      "app.statusBar light portrait",
      "app.initUserLanguage",
      "web.clearCache",
      "share.initAllKeys APP_QQ_KEY,APP_QQ_REDURL,APP_WEIBO_KEY,APP_WEIBO_REDURL,APP_WEIBO_SECRET,APP_WEICHAT_KEY",
      "log.addConsoleLogger",
      "analytics.start key policy=6 channel=App Store",
      "cache.setup TormiOA.momd deleteOnMismatch",
      "map.start",
      "router.mappingQZControllers",
      "router.mappingOAControllers",
      "app.window root=vivuruza://HomeViewController",
      "push.registerForRemoteNotificationTypes 7",
      "im.initAppTypeAsEnterpriseApp",
      "im.callWhenAppLaunch",
      "im.initServerAndPort 127.0.0.1:9002",
      "im.initNetWork",
  };
  std::vector<std::string> seen;
  for (const auto& line : shell::CallLog::entries()) {
    if (std::find(expected.begin(), expected.end(), line) != expected.end()) seen.push_back(line);
  }
  EXPECT_EQ(seen, expected);
  // Share secrets come from the deployment settings and are never written down.
  const std::string secret = platform::DeploymentSettings::current().string("share_weibo_app_secret");
  ASSERT_FALSE(secret.empty());
  for (const auto& line : shell::CallLog::entries()) EXPECT_EQ(line.find(secret), std::string::npos) << line;

  EXPECT_EQ(AppDelegate::getAppDelegate(), &app);
  ASSERT_TRUE(app.window && app.window->rootViewController() == app.sdkNav().get());
  EXPECT_NE(dynamic_cast<QZNavigationController*>(app.sdkNav().get()), nullptr);
  EXPECT_NE(dynamic_cast<HomeViewController*>(app.sdkNav()->rootViewController()), nullptr);
  EXPECT_EQ(platform::ui::Application::shared().statusBarStyle, platform::ui::StatusBarStyle::LightContent);
}

// From the launch on, every page's single bar items keep the portal's
// outer margin where the system version asks for it.
TEST_F(Startup, LaunchDropsTheWebCacheAndHoldsThePortraitStatusBar) {
  const std::filesystem::path cache = platform::Paths::cachesFolder() / "URLCache";
  std::filesystem::create_directories(cache / "fsCachedData");
  { std::ofstream(cache / "Cache.db") << "answers"; }
  { std::ofstream(cache / "fsCachedData" / "A1") << "page"; }
  { std::ofstream(platform::Paths::cachesFolder() / "AppStartAdvertise") << "{}"; }
  platform::ui::Application::shared().statusBarOrientation = 3;
  launch();
  EXPECT_TRUE(std::filesystem::is_directory(cache));
  EXPECT_TRUE(std::filesystem::is_empty(cache));
  // Only the web cache goes: the other cached records stay.
  EXPECT_TRUE(std::filesystem::exists(platform::Paths::cachesFolder() / "AppStartAdvertise"));
  EXPECT_EQ(platform::ui::Application::shared().statusBarOrientation, 1);
  EXPECT_EQ(platform::ui::Application::shared().statusBarStyle, platform::ui::StatusBarStyle::LightContent);
}

TEST_F(Startup, LaunchGivesEveryPagesBarItemsTheirOuterMargin) {
  launch();
  auto page = std::make_shared<platform::ui::ViewController>();
  auto edit = platform::ui::BarButtonItem::withTitle("编辑", platform::ui::BarButtonItemStyle::Plain, nullptr);
  auto& item = page->navigationItem();
  item.setRightBarButtonItem(edit);  // the 7.0 of the stand-in phone: a spacer before the right item
  ASSERT_EQ(item.rightBarButtonItems.size(), 2u);
  EXPECT_EQ(item.rightBarButtonItems[0]->systemItem, platform::ui::BarButtonSystemItem::FixedSpace);
  EXPECT_EQ(item.rightBarButtonItems[0]->width, 12);
  EXPECT_EQ(item.rightBarButtonItems[1], edit);
  EXPECT_EQ(item.rightBarButtonItem(), edit) << "the page still reads back its own item";
  item.setLeftBarButtonItem(edit);
  EXPECT_EQ(item.leftBarButtonItems, std::vector<platform::ui::BarButtonItemPtr>{edit});
  item.setLeftBarButtonItem(nullptr);
  ASSERT_EQ(item.leftBarButtonItems.size(), 1u);
  EXPECT_EQ(item.leftBarButtonItem(), nullptr);
}

TEST_F(Startup, StoredAccountIsHandedToTheImWithoutItsPassword) {
  account().userid = "10001";
  account().loginName = "zhangsan";
  account().password = "s3cret-pw";
  REZAAccountManager::sharedInstance().saveAccountInfoToDisk();
  launch();
  EXPECT_TRUE(logged("im.initUserAndPasswd zhangsan"));
  for (const auto& line : shell::CallLog::entries()) EXPECT_EQ(line.find("s3cret-pw"), std::string::npos);
}

TEST_F(Startup, PushOpensItsLinkOnlyWhenTheUserOpenedIt) {
  AppDelegate& app = launch();
  const nlohmann::json push = {{"url", "zozazez://contactViewController"}, {"aps", {{"badge", 3}}}};
  app.applicationState = ApplicationState::Active;
  app.applicationDidReceiveRemoteNotification(push);
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 1u);
  EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber, 3);
  EXPECT_EQ(app.pushInfo, push);

  app.applicationState = ApplicationState::Inactive;
  app.applicationDidReceiveRemoteNotification({{"url", "zozazez://contactViewController"}, {"aps", {{"badge", 0}}}});
  ASSERT_EQ(app.sdkNav()->viewControllers().size(), 2u);
  auto* page = dynamic_cast<QZOfficeTabViewController*>(app.sdkNav()->topViewController());
  ASSERT_NE(page, nullptr);
  EXPECT_TRUE(page->isFromNotification);
  EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber, 3);  // a zero badge changes nothing
}

TEST_F(Startup, PushBadgeIsReadAsAnInteger) {
  AppDelegate& app = launch();
  app.applicationState = ApplicationState::Active;
  struct Case {
    nlohmann::json badge;
    long expected;  // the icon badge after the push; 4 is the one before
  } cases[] = {{7, 7}, {"12", 12}, {2.0, 2}, {0, 4}, {"0", 4}, {-3, 4}, {"many", 4}, {nullptr, 4}};
  for (const Case& c : cases) {
    platform::ui::Application::shared().applicationIconBadgeNumber = 4;
    app.applicationDidReceiveRemoteNotification({{"aps", {{"badge", c.badge}}}});
    EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber, c.expected) << c.badge.dump();
  }
}

TEST_F(Startup, LinksOutsideTheAllowedSchemesAndHostsAreDropped) {
  AppDelegate& app = launch();
  app.applicationState = ApplicationState::Background;
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  for (const char* url : {"evil://steal", "https://evil.example/page", "javascript:alert(1)", "file:///etc/passwd",
                          "vivuruza://NoSuchPage", "zozazez://unknownhost"}) {
    app.applicationDidReceiveRemoteNotification({{"url", url}});
  }
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 1u);
  app.applicationDidReceiveRemoteNotification({{"url", "tel:10086"}});
  EXPECT_EQ(platform::ui::Application::shared().openedURLs(), std::vector<std::string>{"tel:10086"});
}

TEST_F(Startup, LaunchFromAPushLogsOutLocallyThenJumps) {
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}}));
  ASSERT_TRUE(account().isLogin());
  AppDelegate& app = launch({{AppDelegate::kLaunchOptionsRemoteNotificationKey,
                              {{"url", "zozazez://notice?type=1"}}}});
  EXPECT_TRUE(app.isOpenByNotification);
  EXPECT_FALSE(account().isLogin());
  EXPECT_TRUE(app.pushInfo.is_null());
  // The notices need the login, so the link leads through it.
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 1u);
  EXPECT_TRUE(LoginManager::sharedInstance().isShowLogin);
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}}));
  LoginManager::sharedInstance().loginSuccesBlock(true);
  // The notices open in the office tab of the tab shell.
  auto* tabs = dynamic_cast<QZOfficeTabViewController*>(app.sdkNav()->topViewController());
  ASSERT_NE(tabs, nullptr);
  auto child = tabs->childNavigator(tabs->selectedIndex());
  ASSERT_NE(child, nullptr);
  auto* page = dynamic_cast<SDKViewController*>(child->topViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(shell::isPageOfClass(*page, "OaNoticeViewController"));
  EXPECT_EQ(page->queryText("type"), "1");
}

// How many pages are presented one over the other above the router.
size_t presentedDepth(platform::ui::ViewController& root) {
  size_t depth = 0;
  for (platform::ui::ViewController* p = root.presentedViewController(); p; p = p->presentedViewController()) ++depth;
  return depth;
}

TEST_F(Startup, APushThatNeedsTheLoginWhileTheLoginFormIsOpenAsksInThatForm) {
  // A cold start from the push: the home page asks for the login, and so
  // does the link; one form answers both.
  AppDelegate& app = launch({{AppDelegate::kLaunchOptionsRemoteNotificationKey, {{"url", "zozazez://notice"}}}});
  ASSERT_TRUE(LoginManager::sharedInstance().isShowLogin);
  EXPECT_EQ(presentedDepth(*app.sdkNav()), 1u);
  // The same while the application is back from the background with the
  // form still open: the opened push asks in that form as well.
  app.applicationDidEnterBackground();
  app.applicationWillEnterForeground();
  app.applicationDidReceiveRemoteNotification({{"url", "zozazez://report"}});
  app.applicationDidBecomeActive();
  EXPECT_EQ(presentedDepth(*app.sdkNav()), 1u);
  // The login then leads to the last link asked for.
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}}));
  LoginManager::sharedInstance().loginSuccesBlock(true);
  auto* tabs = dynamic_cast<QZOfficeTabViewController*>(app.sdkNav()->topViewController());
  ASSERT_NE(tabs, nullptr);
  auto child = tabs->childNavigator(tabs->selectedIndex());
  ASSERT_NE(child, nullptr);
  ASSERT_NE(child->topViewController(), nullptr);
  EXPECT_TRUE(shell::isPageOfClass(*child->topViewController(), "OfficeReportViewController"));
}

TEST_F(Startup, PushWithOnlyALinkIdAsksThePortal) {
  startPortal();
  AppDelegate& app = launch();
  server_.setFixture("weburl.html", {{"status", 0}, {"url", "zozazez://contactViewController"}});
  app.applicationState = ApplicationState::Background;
  app.applicationDidReceiveRemoteNotification({{"url", ""}, {"urlid", "42"}});
  ASSERT_TRUE(pumpUntil([&] { return app.sdkNav()->viewControllers().size() == 2; }));
  // The home page asks for its background too: look for the link id's request.
  std::string urlId = "<none>";
  for (const auto& r : server_.requests()) {
    auto it = r.params.find("urlid");
    if (r.path.find("weburl.html") != std::string::npos && it != r.params.end()) urlId = it->second;
  }
  EXPECT_EQ(urlId, "42");
}

TEST_F(Startup, CallbackUrlsGoToTheirSdkAndOthersAreAcceptedQuietly) {
  AppDelegate& app = launch();
  shell::CallLog::clear();
  const std::string wechat = platform::DeploymentSettings::current().string("share_wechat_app_id");
  const std::string weibo = platform::DeploymentSettings::current().string("share_weibo_app_key");
  EXPECT_FALSE(app.applicationOpenURLSourceApplicationAnnotation(wechat + "://oauth?code=1", "wechat"));
  EXPECT_FALSE(app.applicationOpenURLSourceApplicationAnnotation("sinaweibosso." + weibo + "://x", "weibo"));
  EXPECT_TRUE(app.applicationOpenURLSourceApplicationAnnotation("zozazez://officehome", "other"));
  EXPECT_EQ(shell::CallLog::entries(),
            (std::vector<std::string>{"share.wechat.handleOpenURL", "share.weibo.handleOpenURL"}));
}

TEST_F(Startup, BackgroundAndForeground) {
  testsupport::SettlingClock clock;
  AppDelegate& app = launch();
  app.sdkNav()->openURLWithQueryAnimate("vivuruza://SettingViewController", std::nullopt, false);
  LoginManager::sharedInstance().isShowLogin = false;  // the home page's login form is not in the way
  app.applicationDidEnterBackground();
  EXPECT_TRUE(logged("im.callWhenAppEnterBackground"));
  // Nobody is logged in, but no tab shell is open, so no page needs the
  // login: the pushed page stays where it is.
  app.applicationWillEnterForeground();
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 2u);
  EXPECT_TRUE(app.isFromBackground);
  platform::RunLoop::main().runFor(std::chrono::milliseconds(2000));
  app.applicationWillEnterForeground();
  platform::RunLoop::main().runFor(std::chrono::milliseconds(2500));
  EXPECT_TRUE(app.isFromBackground);  // three seconds after the last return
  platform::RunLoop::main().runFor(std::chrono::milliseconds(600));
  EXPECT_FALSE(app.isFromBackground);
}

// A page of a tab that tells when the login came back.
class LoginProbePage : public QZViewController {
 public:
  LoginProbePage() : QZViewController("vivuruza://LoginProbePage", std::nullopt) {}
  void updateDataWhenLoginSuccess() override { ++reloads; }
  int reloads = 0;
};

TEST_F(Startup, BackFromTheBackgroundThePageOfTheShellsTabReloadsOrTheRouterGoesHome) {
  AppDelegate& app = launch();
  ServerQZInfo::sharedInstance().saveUserCookies(nlohmann::json::array({{{"userId", "10001"}}}));
  // The home page's form answered: a login made there lands on the office tab shell.
  LoginManager::sharedInstance().loginSuccesBlock(true);
  while (app.sdkNav()->presentedViewController()) app.sdkNav()->dismissViewControllerAnimated(false);
  ASSERT_EQ(app.sdkNav()->viewControllers().size(), 2u);
  auto* tabs = dynamic_cast<QZOfficeTabViewController*>(app.sdkNav()->topViewController());
  ASSERT_NE(tabs, nullptr);
  auto child = tabs->childNavigator(tabs->selectedIndex());
  ASSERT_NE(child, nullptr);
  auto probe = std::make_shared<LoginProbePage>();
  child->pushViewController(probe, false);
  // Logged in: the page in front in the shell's tab reloads.
  app.applicationDidEnterBackground();
  app.applicationWillEnterForeground();
  EXPECT_EQ(probe->reloads, 1);
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 2u);
  // Logged out meanwhile: the login is asked for over the home; cancelled,
  // the router goes back to the home page and the tab's page is not told.
  ServerQZInfo::sharedInstance().userLocalLogout();
  app.applicationDidEnterBackground();
  app.applicationWillEnterForeground();
  ASSERT_TRUE(LoginManager::sharedInstance().isShowLogin);
  LoginManager::sharedInstance().loginSuccesBlock(false);
  EXPECT_EQ(probe->reloads, 1);
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 1u);
}

TEST_F(Startup, APushTokenIsKeptAsHexAndRegisteredTwoSecondsLaterUntilARegistrationCarriedIt) {
  startPortal();
  testsupport::SettlingClock clock;
  AppDelegate& app = launch();
  ASSERT_TRUE(pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }));
  auto tokenRegistrations = [this] {
    std::vector<std::string> tokens;
    for (const auto& r : server_.requests()) {
      auto it = r.params.find("devicetoken");
      if (r.path.find("reg.html") != std::string::npos && it != r.params.end()) tokens.push_back(it->second);
    }
    return tokens;
  };
  app.applicationDidRegisterForRemoteNotificationsWithDeviceToken({0x0a, 0x1b, 0xff, 0x00});
  EXPECT_EQ(AppConfig::sharedInstance().pushToken(), "0a1bff00");
  EXPECT_TRUE(logged("im.saveToken"));
  clock->advance(std::chrono::milliseconds(1900));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_TRUE(tokenRegistrations().empty());
  clock->advance(std::chrono::milliseconds(200));
  ASSERT_TRUE(pumpUntil([&] { return tokenRegistrations().size() == 1; })) << server_.requests().size();
  EXPECT_EQ(tokenRegistrations().front(), "0a1bff00");
  ASSERT_TRUE(pumpUntil([] { return REZAConfigManager::sharedInstance().isDeviceRegisterTakeToken(); }));
  // Once a registration carried the token, a token that arrives again (the
  // second registration of the system's settings call-back) is only kept.
  app.applicationDidRegisterForRemoteNotificationsWithDeviceToken({0x0a, 0x1b, 0xff, 0x01});
  EXPECT_EQ(AppConfig::sharedInstance().pushToken(), "0a1bff01");
  clock->advance(std::chrono::milliseconds(2500));
  pumpUntil([] { return false; }, 200);
  EXPECT_EQ(tokenRegistrations().size(), 1u);
}

TEST_F(Startup, DeviceRegistrationAtActivationTellsTheHomeOrWarns) {
  startPortal();
  AppDelegate& app = launch();
  auto registered = std::make_shared<int>(0);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, "RegistDeviceSuccess", [registered](const platform::Notification&) { ++*registered; });
  // A refusal warns with the timeout text while the network is up, and
  // with the server's own message while it is down.
  struct Case {
    bool reachable;
    const char* warning;
  } cases[] = {{true, "网络超时"}, {false, "device refused"}};
  for (const Case& c : cases) {
    server_.setBehavior("reg.html", portalserver::Behavior::make(portalserver::Behavior::Kind::Json,
                                                                 {{"status", 3}, {"msg", "device refused"}}));
    shell::setInternetReachable(c.reachable);
    shell::Hud::clearShownWarnings();
    app.applicationDidBecomeActive();
    ASSERT_TRUE(pumpUntil([] { return !shell::Hud::shownWarnings().empty(); }));
    EXPECT_EQ(shell::Hud::shownWarnings().back(), c.warning);
  }
  EXPECT_EQ(*registered, 0);
  server_.clearBehaviors();
  shell::setInternetReachable(true);
  app.applicationDidBecomeActive();
  ASSERT_TRUE(pumpUntil([&] { return *registered == 1; }));
  EXPECT_TRUE(REZAConfigManager::sharedInstance().isDeviceRegister());
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(Startup, TestPushJumpsAsAPushOfTheSettingsLinkWould) {
  AppDelegate& app = launch();
  platform::ui::Application::shared().canOpenURLHandler = [](const std::string&) { return true; };
  // The settings page is no deep-link host: the jump opens nothing, in the
  // application or outside it.
  app.testPush();
  EXPECT_EQ(app.sdkNav()->viewControllers().size(), 1u);
  EXPECT_TRUE(platform::ui::Application::shared().openedURLs().empty());
  EXPECT_EQ(AppDelegate::applicationDocumentsDirectory(), platform::Paths::documentsFolder());
}

}  // namespace
