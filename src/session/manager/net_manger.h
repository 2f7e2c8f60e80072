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
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/reachability.h"
#include "platform/run_loop.h"
#include "session/session_manager_hooks.h"

class conn;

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

  // --- inside the IM ---
  bool isNetworkOk() const override { return network_ok_.load(); }
  int netType() const override { return net_type_.load(); }
  bool isAppActive() const override { return app_state_.load() == AppState::Active; }
  bool needAutoConnect() override;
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

  AppState applicationState() const { return app_state_.load(); }
  bool hasAccount() const { return has_account_.load(); }
  bool hasAutoConnTimer() const;
  bool hasConnCheckTimer() const;
  bool hasBackgroundTask() const;
  platform::Reachability* reachability() { return reachability_.get(); }
  std::atomic<int32_t> noReadCount{0};

 private:
  void registerObservers();
  void removeObservers();
  void processLogin(const nlohmann::json& userInfo);
  void endBackgroundTask();

  std::atomic<bool> network_ok_{true};
  std::atomic<int> net_type_{0};
  std::atomic<AppState> app_state_{AppState::Active};
  std::atomic<bool> has_account_{false};
  std::atomic<bool> observing_{false};

  mutable std::mutex mutex_;  // the timers, the task and the blocks below
  std::shared_ptr<platform::Timer> auto_conn_timer_;
  std::shared_ptr<platform::Timer> conn_check_timer_;
  std::shared_ptr<platform::Timer> background_task_;
  std::shared_ptr<platform::Timer> keep_alive_timer_;
  std::function<void(int)> login_result_block_;
  std::unique_ptr<platform::Reachability> reachability_;
};
