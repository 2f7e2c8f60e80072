/*
 * Drives the application's life cycle: launch, push notifications, opened URLs and the moves
 * between background and foreground. Launch sets up the outside services, maps page names to URLs,
 * shows the window on a lazily built navigation controller and starts the messaging entry.
 * Notifications from all sources end in one redirect method, which opens a page on that
 * controller. applicationState, updated by the life-cycle calls, decides whether a notification
 * opens its page at once, and pushInfo keeps the last payload for a later alert tap. Late
 * callbacks reach the delegate through a global pointer or are cancelled when it is destroyed.
 */
#include "shell/app_delegate.h"

#include "NetWorks/cache/portal_store.h"
#include "NetWorks/server_info.h"
#include "Utils/bar_adjustments.h"
#include "Utils/language_tools.h"
#include "platform/app_info.h"
#include "platform/console_log.h"
#include "platform/deployment_settings.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/ui/application.h"
#include "platform/ui/application_notifications.h"
#include "platform/ui/screen.h"
#include "shell/app_config.h"
#include "shell/app_start_advertise_view_controller.h"
#include "shell/call_log.h"
#include "shell/hud.h"
#include "shell/im_entry.h"
#include "shell/link_policy.h"
#include "shell/oa_global_manager.h"
#include "shell/office_data_manager.h"
#include "Utils/qz_utils.h"
#include "shell/login_manager.h"
#include "shell/outside_services.h"
#include "shell/placeholder_page.h"
#include "shell/portal_config.h"
#include "shell/qz_view_controller.h"
#include "shell/rez_account.h"
#include "shell/shell_texts.h"
#include "shell/shell_tunables.h"

namespace {
// Not owned. Null until launching sets it and again after the destructor, so users of
// getAppDelegate() must test it.
AppDelegate* g_delegate = nullptr;
}  // namespace

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
  // Clears the pointer only if it still names this object; a delegate launched later keeps its
  // registration.
  if (g_delegate == this) g_delegate = nullptr;
  resetFromBackground_.cancel();
  // Delayed requests made with this object as target capture this, so they must not outlive it.
  platform::RunLoop::main().cancelPerformRequests(this);
}

AppDelegate* AppDelegate::getAppDelegate() { return g_delegate; }

// The order matters: the global pointer is set before anything that may call back through it, and
// both mappings run before startApp(), whose root page is looked up by its URL. A launch from a
// notification is handled last, when the window and the navigation controller are in place.
bool AppDelegate::applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions) {
  platform::ui::Application& app = platform::ui::Application::shared();
  app.statusBarStyle = platform::ui::StatusBarStyle::LightContent;
  app.statusBarOrientation = 1;
  shell::CallLog::add("app.statusBar light portrait");
  YCLanguageTools::shareInstance().initUserLanguage();
  shell::CallLog::add("app.initUserLanguage");
  g_delegate = this;
  // Every page's single left and right items take the bar's outer margin.
  bar_adjustments::installBarItemMargins();
  // Every navigation controller turns as its top page wants.
  bar_adjustments::installRotationRules();
  shell::OutsideServices::current().clearWebCache();
  configInfo();
  // A compulsory-update advert, once stored, shows as a page of its own.
  // The portal store comes first, so that it outlives the manager's providers at exit.
  networks::PortalStore::shared();
  // Only stores the factory; no advert page is built until the manager calls it.
  OAGlobalManager::sharedInstance().advertisePageFactory = [] {
    return AppStartAdvertiseViewController::withGlobalManager();
  };
  mappingQZControllers();
  mappingOAControllers();
  startApp();
  registerTalknet();
  // The key is tested before it is read, since operator[] on a const object requires the key to
  // exist.
  if (launchOptions.is_object() && launchOptions.contains(kLaunchOptionsRemoteNotificationKey)) {
    // The local logout comes before the redirect, so the page is opened from the logged-out state.
    ServerQZInfo::sharedInstance().userLocalLogout();
    isOpenByNotification = true;
    shell::CallLog::add("app.openByNotification");
    pushToRelateRedirectResult(launchOptions[kLaunchOptionsRemoteNotificationKey]);
  }
  return true;
}

// Reads the deployment settings once and hands the keys to each service. A map manager that fails
// to start is logged and remembered in mapStarted; launching goes on.
void AppDelegate::configInfo() {
  const shell::OutsideServiceSettings settings = shell::OutsideServiceSettings::fromDeploymentSettings();
  shell::OutsideServices& services = shell::OutsideServices::current();
  services.initAllShareKeys(settings.shareKeys());
  services.addConsoleLogger();
  services.startAnalytics(settings.analyticsAppKey, 6, "App Store");
  services.setupCacheModel("TormiOA.momd", true);
  mapStarted = services.startMapManager(settings.mapServiceKey);
  if (!mapStarted) platform::Console::log("manager start failed!");
}

std::vector<std::string> AppDelegate::qzControllers() {
  return {"TaskTabViewController", "WebViewController", "DetailTaskViewController",
          "SelectFixationProjectViewController"};
}

void AppDelegate::mappingQZControllers() {
  for (const std::string& name : qzControllers()) {
    SDKNavigationController::setViewControllerNameForURL(name, "vivuruza://" + name);
  }
  SDKNavigationController::setViewControllerNameForURL("HybridRootViewController", "http");
  SDKNavigationController::setViewControllerNameForURL("HybridRootViewController", "https");
  shell::CallLog::add("router.mappingQZControllers");
}

std::vector<std::string> AppDelegate::oaControllers() {
  return {"TaskViewController", "NewTaskViewController", "ProjectViewController", "ShareViewController",
          "MemberViewController", "NewProjectViewController", "ProjectDetailsViewController",
          "EditProjectViewController", "SelectMemberViewController", "ProjectViewBelongToController",
          "SelectMemberViewController", "DoumentListViewController", "NewDocumentViewController",
          "MyDocumentsViewController", "SelectDocumentListViewController", "QZTabBarViewController",
          "TaskTabViewController", "HomeViewController", "HomeOfficeViewController", "QZOfficeTabViewController",
          "AddressBookViewController", "OfficeMeViewController", "OfficeMeModifyInfoViewController",
          "ServiceViewController", "ServiceDetailViewController", "ServiceIntroduceViewController",
          "OfficeOAAproveViewController", "OfficeReportViewController", "ABookViewController",
          "GestureLockViewController", "SettingViewController", "ClearCacheViewController", "FeedbackViewController",
          "HomeStyleViewController", "OaNoticeViewController", "LoginViewController",
          "ServiceFeedbackViewController", "QZMeetingViewController", "MyFeedbackViewController",
          "OutServiceViewController", "PersonInformationViewController", "LanguageViewController",
          "contactViewController", "NewOrgViewController", "OrgViewController"};
}

// Follows the same name-to-URL rule as mappingQZControllers(). A name listed twice, or present in
// both lists, is set again to the same value. "HomeViewController" must stay in the list, because
// sdkNav() builds its root from that URL.
void AppDelegate::mappingOAControllers() {
  for (const std::string& name : oaControllers()) {
    SDKNavigationController::setViewControllerNameForURL(name, "vivuruza://" + name);
  }
  shell::registerShellPageClasses();
  shell::CallLog::add("router.mappingOAControllers");
}

// Built on first use and then shared. If building fails the member stays null and the next call
// tries again, which is why callers check the result. The bar is styled only when the controller
// is created.
std::shared_ptr<SDKNavigationController> AppDelegate::sdkNav() {
  if (!sdkNav_) {
    sdkNav_ = SDKNavigationController::initWithRootViewControllerURL<QZNavigationController>(
        "vivuruza://HomeViewController");
    if (sdkNav_) {
      sdkNav_->navigationBar().translucent = false;
      sdkNav_->navigationBar().barStyle = platform::ui::BarStyle::Black;
    }
  }
  return sdkNav_;
}

void AppDelegate::startApp() {
  window = std::make_shared<platform::ui::Window>(platform::ui::Screen::bounds());
  platform::ui::Application::shared().statusBarHidden = false;
  // This call normally creates the navigation controller, so the page mappings must already be in
  // place.
  window->setRootViewController(sdkNav());
  window->makeKeyAndVisible();
  shell::CallLog::add("app.window root=vivuruza://HomeViewController");
  if (platform::ui::Device::current().systemVersionBefore(8)) {
    shell::CallLog::add("push.registerForRemoteNotificationTypes 7");
  } else {
    shell::CallLog::add("push.registerUserNotificationSettings 7");
    shell::CallLog::add("push.registerForRemoteNotifications");
  }
}

void AppDelegate::applicationDidRegisterUserNotificationSettings() {
  shell::CallLog::add("push.registerForRemoteNotifications");
}

// Sets up the messaging entry in a fixed sequence: application type, launch call, server and port,
// user, and the network last, so that it starts with all the values before it known.
void AppDelegate::registerTalknet() {
  shell::ImEntry& im = shell::ImEntry::current();
  const std::string storeId = shell::OutsideServiceSettings::fromDeploymentSettings().storeBundleIdentifier;
  // Without a configured store identifier the application counts as an enterprise one, even if its
  // own bundle identifier is empty too.
  if (!storeId.empty() && platform::AppInfo::current().bundleIdentifier == storeId) {
    im.initAppTypeAsAppStoreApp();
  } else {
    im.initAppTypeAsEnterpriseApp();
  }
  im.callWhenAppLaunch();
  im.initServerAndPort(platform::DeploymentSettings::current().imHost, platform::DeploymentSettings::current().imPort);
  // User and password are passed on only when both are present and not empty; otherwise the
  // network is started without them.
  auto account = REZAAccountManager::sharedInstance().account();
  if (account && account->loginName && !account->loginName->empty() && account->password &&
      !account->password->empty()) {
    im.initUserAndPasswd(*account->loginName, *account->password);
  }
  im.initNetWork();
}

// Turns the token into lowercase hex, two digits a byte with leading zeros kept: the bytes 0x05
// 0x3A become "053a". The text is stored in AppConfig and given to the messaging entry before any
// registration is scheduled.
void AppDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token) {
  static const char* kDigits = "0123456789abcdef";
  std::string text;
  for (uint8_t b : token) {
    text += kDigits[b >> 4];
    text += kDigits[b & 15];
  }
  AppConfig::sharedInstance().setPushToken(text);
  shell::ImEntry::current().saveToken(text);
  // Registration is asked for only while the manager says that none has taken the token. The
  // request is delayed with this object as its target, so the destructor can cancel it.
  if (!REZAConfigManager::sharedInstance().isDeviceRegisterTakeToken()) {
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(shell::kDeviceRegisterDelayMillis), this,
                                                [this] { registerDeviceWithToken(); });
  }
}

// Common end of both registration requests, the delayed one after a new token and the one at each
// activation. Success is announced by a notification, so interested pages need no link to this
// class.
void AppDelegate::deviceRegistrationDone(bool success, const std::optional<std::string>& message) {
  if (success) {
    platform::NotificationCenter::defaultCenter().post("RegistDeviceSuccess");
  } else {
    shell::Hud::showWarningWithText(shell::isInternetReachable() ? shell::localizedText("portal_network_timeout") : message.value_or(""));
  }
}

void AppDelegate::registerDeviceWithToken() {
  REZAConfigManager::sharedInstance().registerDeviceWithCompletion(
      [](bool success, const std::optional<std::string>& message) {
        // The delegate is looked up when the answer arrives instead of being captured, because it
        // may have been destroyed by then.
        if (AppDelegate* self = getAppDelegate()) self->deviceRegistrationDone(success, message);
      });
}

void AppDelegate::applicationDidReceiveRemoteNotification(const nlohmann::json& payload) {
  applicationHandelNotificationUserInfo(payload);
}

void AppDelegate::applicationDidReceiveLocalNotification(const nlohmann::json& userInfo) {
  applicationHandelNotificationUserInfo(userInfo);
}

// Common path of remote and local notifications. The payload is kept first, since a tap on the
// push alert reads it later. Outside the active state its page opens at once; in the active state
// this method opens none. The badge is handled in both cases.
void AppDelegate::applicationHandelNotificationUserInfo(const nlohmann::json& payload) {
  pushInfo = payload;
  if (applicationState != ApplicationState::Active) pushToRelateRedirectResult(payload);
  if (payload.is_object() && payload.contains("aps") && payload["aps"].is_object()) {
    // The badge's integer value: a number or a text holding one.
    const nlohmann::json badge = payload["aps"].value("badge", nlohmann::json());
    // A boolean is ruled out first, so that true is not taken for a badge of 1.
    const std::optional<double> n = badge.is_boolean() ? std::nullopt : QZUtils::numberFromObject(&badge);
    // The range is checked before the cast to long. A badge of 3.7 shows as 3; one below 1, such
    // as 0, leaves the present icon number as it is.
    if (n && *n >= 1 && *n < 1e9) {
      platform::ui::Application::shared().applicationIconBadgeNumber = static_cast<long>(*n);
    }
  }
}

// Opens the page a payload points to. A non-empty "url" wins and is followed directly, without
// animation. Otherwise a loading view is put up and the "urlid" is handed to the manager to be
// resolved; that id may be empty. Nothing happens for a payload that is not an object or without a
// navigation controller, which is dereferenced below.
void AppDelegate::pushToRelateRedirectResult(const nlohmann::json& payload) {
  if (!payload.is_object() || !sdkNav()) return;
  const std::string url = QZUtils::stringFromObject(QZUtils::member(payload, "url")).value_or("");
  OAGlobalManager& manager = OAGlobalManager::sharedInstance();
  if (!url.empty()) {
    manager.sorvaneJumpWithNavigationRedirectResultAnimate(*sdkNav(), RedirectUrlResultParser(url), false);
    return;
  }
  manager.initLoadingView(*sdkNav()->view());
  const std::string urlId = QZUtils::stringFromObject(QZUtils::member(payload, "urlid")).value_or("");
  manager.getUrlFromUrlIdNavigationController(urlId, sdkNav());
}

// Sends a fixed URL down the same jump that a notification with a "url" takes.
void AppDelegate::testPush() {
  if (!sdkNav()) return;
  OAGlobalManager::sharedInstance().sorvaneJumpWithNavigationRedirectResultAnimate(
      *sdkNav(), RedirectUrlResultParser("vivuruza://SettingViewController"), false);
}

std::filesystem::path AppDelegate::applicationDocumentsDirectory() { return platform::Paths::documentsFolder(); }

bool AppDelegate::applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string&) {
  const shell::OutsideServiceSettings settings = shell::OutsideServiceSettings::fromDeploymentSettings();
  const std::string scheme = shell::links::schemeOf(url);
  // The colon lets schemeOf() read the bare id as a URL, so both sides of the comparison go
  // through the same function. The test for an empty id keeps an unconfigured service from being
  // matched.
  if (!settings.weChatAppId.empty() && scheme == shell::links::schemeOf(settings.weChatAppId + ":")) {
    return shell::OutsideServices::current().handleWeChatOpenURL(url);
  }
  // For an application key "123" the expected scheme is "sinaweibosso.123".
  if (!settings.weiboAppKey.empty() && scheme == "sinaweibosso." + settings.weiboAppKey) {
    return shell::OutsideServices::current().handleWeiboOpenURL(url);
  }
  // A URL of neither service is answered with true and nothing is opened.
  return true;
}

void AppDelegate::applicationDidEnterBackground() {
  // From here until the application is active again, an arriving notification opens its page
  // directly.
  applicationState = ApplicationState::Background;
  platform::ui::Application::shared().statusBarHidden = false;
  shell::ImEntry::current().callWhenAppEnterBackground();
  platform::NotificationCenter::defaultCenter().post(platform::ui::kApplicationDidEnterBackgroundNotification);
}

void AppDelegate::applicationWillEnterForeground() {
  // Still not Active: a notification handled between this call and applicationDidBecomeActive() is
  // redirected at once.
  applicationState = ApplicationState::Inactive;
  auto nav = sdkNav();
  if (nav && nav->rootViewController()) {
    // The login check may answer after the controller is gone; a weak pointer lets the callback
    // notice that without keeping it alive.
    std::weak_ptr<SDKNavigationController> weakNav = nav;
    LoginManager::sharedInstance().checkUserLoginFromBackgroundComplete(
        *nav->rootViewController(), [weakNav](bool logged) {
          auto n = weakNav.lock();
          if (!n) return;
          // A lost login sends the user back to the root page, leaving none of the pages above it
          // open.
          if (!logged) {
            n->popToRootViewControllerAnimated(true);
            return;
          }
          platform::ui::ViewController* visible = n->visibleViewController();
          // With the login still valid only the office tab page is refreshed, through its
          // frontmost child. The cast gives null for no child or one of another class, and the
          // refresh is then skipped.
          if (visible && shell::isPageOfClass(*visible, "QZOfficeTabViewController")) {
            if (auto* page = dynamic_cast<QZViewController*>(visible->frontmostChild())) {
              page->updateDataWhenLoginSuccess();
            }
          }
        });
  }
  isFromBackground = true;
  // A timer from an earlier return is cancelled first; otherwise it could fire early and cut short
  // the period that starts now.
  resetFromBackground_.cancel();
  resetFromBackground_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(shell::kFromBackgroundMillis), this, [this] { resetFromBackgroundValue(); });
}

void AppDelegate::applicationDidBecomeActive() {
  applicationState = ApplicationState::Active;
  // The messaging entry is told about the activation only for a logged-in account, while the badge
  // update, the notification and the registration below run in either case.
  if (REZAAccountManager::sharedInstance().account()->isLogin()) shell::ImEntry::current().callWhenAppActive();
  OfficeDataManager::sharedInstance().updateIconBadgeNumber();
  platform::NotificationCenter::defaultCenter().post("UIApplicationDidBecomeActiveNotification");
  // Asked for at each activation, not just after a new token, and again without capturing this.
  REZAConfigManager::sharedInstance().registerDeviceWithCompletion(
      [](bool success, const std::optional<std::string>& message) {
        if (AppDelegate* self = getAppDelegate()) self->deviceRegistrationDone(success, message);
      });
}

void AppDelegate::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  // Only the push alert counts, and only a button other than cancel. The page opened is that of
  // the latest payload: a notification arriving while the alert is up replaces the one it was
  // shown for.
  if (index != alert.cancelButtonIndex && alert.tag == kPushAlertTag) pushToRelateRedirectResult(pushInfo);
}
