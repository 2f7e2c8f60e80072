// The portal's one door into the IM session manager.
//
// The portal drives the IM only through these calls, named after the
// session manager's own operations (NetManger, reached by getManger). The
// application's start installs app::ImSessionEntry (src/app/), which
// forwards each call to NetManger::getManger(), with ImEntry::install()
// before the application delegate launches. Until one is installed (and
// after install(nullptr)) the default answers as an IM that is not
// connected: every call is recorded in shell::CallLog (login names only,
// never a password), a login starts nothing, the portrait request answers
// no path, the unread count is 0 and the connection title is the "not
// connected" text.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::ui {
class Image;
class ViewController;
}

namespace shell {

// Posted (no object) on the main thread whenever the IM connection's title
// may have changed; the portal pages that show it read getTips() again.
constexpr const char* kImConnectionStateNotification = "NN_IMConnectionStateChanged";
// Posted by the IM session when a portal-driven login ends.
constexpr const char* kImLoginNotification = "com_tormi_orvix_im_login";
// Posted by the IM session when the server pushed this user off because the
// account logged in elsewhere.
constexpr const char* kImKickNotification = "com_tormi_orvix_im_kick";

class ImEntry {
 public:
  virtual ~ImEntry() = default;

  virtual void initAppTypeAsAppStoreApp();
  virtual void initAppTypeAsEnterpriseApp();
  virtual void callWhenAppLaunch();
  virtual void initServerAndPort(const std::string& host, int port);
  virtual void initUserAndPasswd(const std::string& name, const std::string& password);
  virtual void initNetWork();
  virtual void saveToken(const std::string& token);
  virtual void callWhenAppEnterBackground();
  virtual void callWhenAppActive();
  // Starts the IM login and returns at once; the block (when given) gets the
  // login result code later.
  virtual void imLoginWithNameAndPasswordCompletionHandler(const std::string& name, const std::string& password,
                                                          std::function<void(int)> completion);
  virtual void imLogoutWithNameAndExitType(const std::string& name, int exitType);
  // The block gets the local file of the user's portrait, or nothing.
  virtual void getPortraitPathCompletionHandler(const std::string& account,
                                                std::function<void(const std::optional<std::string>&)> completion);
  // Uploads the picture as the user's IM portrait; the block gets 0 and
  // the new portrait file, or -1 and the IM's message. Offline or without
  // a picture it fails before this returns.
  virtual void setPortraitCompletionHandler(const std::shared_ptr<const platform::ui::Image>& image,
                                            std::function<void(int, const std::string&)> completion);
  virtual int getUnReadMsgCount();
  // Whether a logout may run now; when not, the IM's explanation.
  virtual bool canLogoutWithMessage(std::string* message);
  // The stored byte count of the received pictures (1), files (2) or both,
  // as decimal text.
  virtual std::string getIMBufferSize(int kind);
  // Deletes the received pictures and/or files (never thumbnails or voice
  // clips) off the main thread; the block runs on the main loop after.
  virtual void cleanIMBufferCompletionHandler(bool pictures, bool files, std::function<void()> completion);
  // 1 simplified Chinese, 2 English.
  virtual void setLanguage(int language);
  // The IM screen of that class ("FileAssistantViewController",
  // "NotificationsViewController", "IMSettingViewController"), or nullptr.
  virtual std::shared_ptr<platform::ui::ViewController> makeImScreen(const std::string& className);
  // The title of the IM connection state (the status monitor's tips).
  virtual std::string getTips();

  static ImEntry& current();
  // nullptr restores the recording default.
  static void install(std::shared_ptr<ImEntry> entry);
};

}  // namespace shell
