// NetManger: the IM's one session manager and the portal's only entry into
// it. It decides when to connect: at a portal login (network only), and on
// its own — reachability regained, the auto-connect timer, a failed
// connection check, becoming active — only while needAutoConnect allows
// it. Every attempt runs on a short-lived thread of its own (conn's
// connection attempt); the manager's timers, observers and life-cycle hooks
// run on the main thread.
//
// Background: entering the background starts a background task whose
// expiry logs the user out (exit type 0) when still online; a keep-alive
// handler starts a fresh task every 600 seconds while in the background.
//
// Portal requests answer through result blocks, each kept until the next
// request of its kind replaces it and called with the answering
// notification ("com_tormi_orvix_im_status", "..._getportrait",
// "..._setportrait", or the create-group answers of
// "CONVERSATION_NOTIFICATION"). The screens it hands over come from the
// installed session::PortalScreens (portal_screens.h).
#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/reachability.h"
#include "platform/run_loop.h"
#include "session/session_manager_hooks.h"

class conn;
class Emp;

namespace platform::ui {
class AlertView;
class Image;
class NavigationController;
class ViewController;
}  // namespace platform::ui

class NetManger : public session::SessionManagerHooks, public std::enable_shared_from_this<NetManger> {
 public:
  enum class AppState { Active, Inactive, Background };

  static std::shared_ptr<NetManger> getManger();
  NetManger();
  ~NetManger() override;
  NetManger(const NetManger&) = delete;
  NetManger& operator=(const NetManger&) = delete;

  // --- start-up and life cycle (main thread) ---
  void initAppTypeAsAppStoreApp();
  void initAppTypeAsEnterpriseApp();
  // Logout flag set (nothing connects on its own before a login of this
  // run), user database, main database object and connection, user
  // offline, observers, keep-alive handler, language; installs this
  // manager as the session manager.
  void callWhenAppLaunch();
  void initServerAndPort(const std::string& host, int port);
  void initUserAndPasswd(const std::string& account, const std::string& password);
  // Watches the access server's reachability (host and port of the server
  // configuration) and reads its state now.
  void initNetWork();
  // Ends that watch (its probe thread): the session's shutdown.
  void stopNetWork();
  void saveToken(const std::string& token);
  void callWhenAppActive();
  void callWhenAppEnterBackground();
  void autoConnIMWhenAppActive();

  // --- portal operations ---
  void imLoginWithNameAndPasswordCompletionHandler(const std::string& name, const std::string& password,
                                                  std::function<void(int)> completion);
  // False with the reason's text while the connection is busy.
  bool canLogoutWithMessage(std::string* message);
  void imLogoutWithNameAndExitType(const std::string& unusedName, int exitType);
  std::string getIMBufferSize(int kind);
  int getUnReadMsgCount();
  void setLanguage(int language);
  void setMaxBufferSize(int64_t mib);
  void deleteConv();

  using Screen = std::shared_ptr<platform::ui::ViewController>;
  // Presence of the accounts: the block gets the "OnlineStatus" array of
  // the next "com_tormi_orvix_im_status" (null when it has none). 0 when a
  // query went out, else -1.
  int getOnlineStatusCompletionHandler(const std::vector<std::string>& accounts,
                                       std::function<void(const std::optional<nlohmann::json>&)> completion);
  // The block gets the local portrait path ("" when the download failed).
  void getPortraitPathCompletionHandler(const std::string& account, std::function<void(const std::string&)> completion);
  // The block gets 0 and the new portrait path, or -1 and the error text.
  void setPortraitCompletionHandler(const platform::ui::Image& image,
                                    std::function<void(int, const std::string&)> completion);
  // Clears the received pictures and / or files on the serial queue "clear
  // im buffer"; the block runs on the main thread afterwards.
  void cleanIMBufferCompletionHandler(bool pictures, bool files, std::function<void()> completion);
  // 0 and a profile screen (the own profile for the user's own code), or
  // -1 and none.
  void viewUserInfoWithEmpCodeAndCompletionHandler(const std::string& empCode,
                                                   std::function<void(int, Screen)> completion);
  // Opens the single chat or the group of these accounts (and the user):
  // 0 opened, -1 group creation failed, -2 timed out, -3 not logged in, -4
  // not enough known members. A new group answers when the server does.
  void createAndOpenConvWithEmpCodesAndConvTitleAndCompletionHandler(const std::vector<std::string>& empCodes,
                                                                    const std::string& title,
                                                                    std::function<void(int, Screen)> completion);
  void openChooseMemberViewWithCompletionHandler(
      std::function<void(std::shared_ptr<platform::ui::NavigationController>)> completion);
  bool lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(const std::vector<std::string>& accounts,
                                                                const std::string& msg, int openType, bool isSelect,
                                                                platform::ui::ViewController* vc);

  // --- session alerts (main thread) ---
  void userDisable(const std::string& unused = {});
  void showVersionAlert();
  bool isVersionAlertShown() const;
  // "CLEAN_ORG_NOTIFICATION": asks for a full directory reload while the
  // connection is normal (and acknowledges the push), else forgets the
  // push's stored stamp so that it is handled after the next login.
  void showCleanOrgAlert(const nlohmann::json& userInfo);

  // --- inside the IM ---
  bool isNetworkOk() const override { return network_ok_.load(); }
  int netType() const override { return net_type_.load(); }
  bool isAppActive() const override { return app_state_.load() == AppState::Active; }
  bool needAutoConnect() override;
  void forceUpdateDemanded() override;
  void connCheckTimeout() override;
  void stopConnCheckTimer() override;
  void handleLogin();
  void autoLogin();
  void startAutoConnTimer();
  void stopAutoConnTimer();
  void autoConn();
  void startConnCheckTimer();
  void getAccountProperty();
  // The reachability watch's change (main thread).
  void reachabilityChanged(bool reachable);
  void backgroundHandler();
  // Installs the keep-alive handler (at launch): from then on every stay in
  // the background starts a fresh background task each interval.
  void setBackgroundHandler();

  AppState applicationState() const { return app_state_.load(); }
  bool hasAccount() const { return has_account_.load(); }
  bool hasAutoConnTimer() const;
  bool hasConnCheckTimer() const;
  bool hasBackgroundTask() const;
  platform::Reachability* reachability() { return reachability_.get(); }
  std::atomic<int32_t> noReadCount{0};

 private:
  void setNetTypeByStatus(platform::NetworkStatus status);
  void openStoredUsersDatabase(const std::string& userId);
  void registerObservers();
  void removeObservers();
  void processLogin(const nlohmann::json& userInfo);
  void processGetStatus(const nlohmann::json& userInfo);
  void processGetPortrait(const nlohmann::json& userInfo);
  void processSetPortrait(const std::any& object);
  void processCreateGroup(const std::any& object);
  void callCreateAndOpenConvResultBlock(int code, Screen screen);
  void registerPortalObservers();
  void endBackgroundTask();

  std::atomic<bool> network_ok_{true};
  std::atomic<int> net_type_{0};
  std::atomic<AppState> app_state_{AppState::Active};
  std::atomic<bool> has_account_{false};
  std::atomic<bool> observing_{false};
  std::atomic<bool> keep_alive_installed_{false};

  mutable std::mutex mutex_;  // the timers, the task and the blocks below
  std::shared_ptr<platform::Timer> auto_conn_timer_;
  std::shared_ptr<platform::Timer> conn_check_timer_;
  std::shared_ptr<platform::Timer> background_task_;
  std::shared_ptr<platform::Timer> keep_alive_timer_;
  std::function<void(int)> login_result_block_;
  std::function<void(const std::optional<nlohmann::json>&)> get_status_result_block_;
  std::function<void(const std::string&)> get_portrait_result_block_;
  std::function<void(int, const std::string&)> set_portrait_result_block_;
  std::function<void(int, Screen)> view_user_info_result_block_;
  std::function<void(int, Screen)> create_and_open_conv_result_block_;
  std::function<void(std::shared_ptr<platform::ui::NavigationController>)> open_choose_member_view_result_block_;
  // The group being created for the portal.
  std::string new_conv_id_;
  std::string new_conv_title_;
  std::vector<std::shared_ptr<Emp>> new_conv_emps_;
  std::atomic<bool> observing_create_group_{false};
  std::shared_ptr<platform::ui::AlertView> version_alert_;
  std::unique_ptr<platform::Reachability> reachability_;
};
