// The portal's IM entry over the IM session manager: every call goes to
// the operation of the same role of NetManger::getManger(). The IM
// connection's title comes from the state monitor, whose changes are
// announced to the portal pages on the main thread. At launch it also puts
// the IM's own screens behind the session manager's portal operations.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "shell/im_entry.h"

namespace app {

class ImSessionEntry : public shell::ImEntry {
 public:
  ImSessionEntry() = default;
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
  void getPortraitPathCompletionHandler(const std::string& account,
                                        std::function<void(const std::optional<std::string>&)> completion) override;
  void setPortraitCompletionHandler(const std::shared_ptr<const platform::ui::Image>& image,
                                    std::function<void(int, const std::string&)> completion) override;
  int getUnReadMsgCount() override;
  bool canLogoutWithMessage(std::string* message) override;
  std::string getIMBufferSize(int kind) override;
  void cleanIMBufferCompletionHandler(bool pictures, bool files, std::function<void()> completion) override;
  void setLanguage(int language) override;
  std::shared_ptr<platform::ui::ViewController> makeImScreen(const std::string& className) override;
  std::string getTips() override;

  // Ends the connection object's threads and link (the application's end),
  // after the acknowledgements of the offline messages have gone out, with
  // their progress on `out`.
  void shutdown(std::ostream& out);

 private:
  uint64_t status_token_ = 0;
  uint64_t tips_token_ = 0;
  bool launched_ = false;
};

}  // namespace app
