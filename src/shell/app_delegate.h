// The application delegate: the launch in its fixed order (status bar and
// language, web cache, outside services, router tables, the window with the
// portal navigation controller on the home page and the push registration,
// the IM session, a push that started the application), then push tokens
// and payloads, call-back URLs, and the passages between background and
// foreground.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/window.h"
#include "shell/sdk_navigation_controller.h"

enum class ApplicationState { Active, Inactive, Background };

class AppDelegate : public platform::ui::AlertViewDelegate {
 public:
  static constexpr const char* kLaunchOptionsRemoteNotificationKey = "UIApplicationLaunchOptionsRemoteNotificationKey";
  static constexpr int kPushAlertTag = 1000;

  AppDelegate();
  ~AppDelegate() override;
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  static AppDelegate* getAppDelegate();

  bool applicationDidFinishLaunchingWithOptions(const nlohmann::json& launchOptions);
  void applicationDidRegisterUserNotificationSettings();
  void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& deviceToken);
  void applicationDidFailToRegisterForRemoteNotificationsWithError() {}
  void applicationDidReceiveRemoteNotification(const nlohmann::json& payload);
  void applicationDidReceiveLocalNotification(const nlohmann::json& userInfo);
  bool applicationOpenURLSourceApplicationAnnotation(const std::string& url, const std::string& sourceApplication);
  void applicationWillResignActive() {}
  void applicationWillTerminate() {}
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();
  void applicationDidBecomeActive();

  void configInfo();
  static std::vector<std::string> qzControllers();
  void mappingQZControllers();
  static std::vector<std::string> oaControllers();
  void mappingOAControllers();
  void startApp();
  std::shared_ptr<SDKNavigationController> sdkNav();
  void setSdkNav(std::shared_ptr<SDKNavigationController> nav) { sdkNav_ = std::move(nav); }
  void registerTalknet();
  void registerDeviceWithToken();
  void applicationHandelNotificationUserInfo(const nlohmann::json& payload);
  void pushToRelateRedirectResult(const nlohmann::json& payload);
  void resetFromBackgroundValue() { isFromBackground = false; }
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
  void changeAccount() {}
  void registerNetStatus() {}
  // Jumps to the settings page as an opened notification would (not
  // animated); a developer's aid that nothing in the application calls.
  void testPush();
  // The user's Documents folder.
  static std::filesystem::path applicationDocumentsDirectory();

  std::shared_ptr<platform::ui::Window> window;
  bool isFromBackground = false;
  bool isOpenByNotification = false;
  nlohmann::json pushInfo;
  // The application's state as the system would report it.
  ApplicationState applicationState = ApplicationState::Inactive;
  bool mapStarted = false;

 private:
  void deviceRegistrationDone(bool success, const std::optional<std::string>& message);
  std::shared_ptr<SDKNavigationController> sdkNav_;
  platform::Cancelable resetFromBackground_;
};
