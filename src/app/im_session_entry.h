// The portal's IM entry over the IM connection object: start-up prepares
// the user database, the access server and the stored account; a portal
// login stores the same account and password and starts a connection
// attempt; the IM connection's title comes from the state monitor, whose
// changes are announced to the portal pages on the main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "shell/im_entry.h"

namespace app {

class ImSessionEntry : public shell::ImEntry {
 public:
  ImSessionEntry();
  ~ImSessionEntry() override;

  void initAppTypeAsAppStoreApp() override;
  void initAppTypeAsEnterpriseApp() override;
  void callWhenAppLaunch() override;
  void initServerAndPort(const std::string& host, int port) override;
  void initUserAndPasswd(const std::string& name, const std::string& password) override;
  void initNetWork() override;
  void saveToken(const std::string& token) override;
  void callWhenAppEnterBackground() override;
  void callWhenAppActive() override;
  void imLoginWithNameAndPasswordCompletionHandler(const std::string& name, const std::string& password,
                                                  std::function<void(int)> completion) override;
  void imLogoutWithNameAndExitType(const std::string& name, int exitType) override;
  std::string getTips() override;

  // Ends the connection object's threads and link (the application's end).
  void shutdown();

 private:
  std::mutex mutex_;
  std::function<void(int)> login_completion_;
  uint64_t status_token_ = 0;
  bool launched_ = false;
};

}  // namespace app
