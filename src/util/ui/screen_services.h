// What the IM screen helpers need from the layers above the utilities: the
// unread total of the main database object, the session's network and user
// state, avatar files and downloads, phone calls and opening a chat. Those
// layers install their implementation at start-up; until then the defaults
// answer as a session that has not logged in.
#pragma once

#include <memory>
#include <string>

namespace platform::ui {
class ViewController;
}

namespace util::ui {

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  // Unread messages in all conversations.
  virtual int allUnreadCount() { return 0; }
  // The session manager's network check.
  virtual bool isNetworkOK() { return false; }
  // The connection's user status (0 logged in) and connection state
  // (4 normal).
  virtual int userStatus() { return 1; }
  virtual int connectionState() { return 0; }
  // Avatar files of an employee (empty when unknown) and the download of the
  // normal avatar.
  virtual std::string logoFilePath(const std::string& /*empId*/, const std::string& /*logo*/) { return {}; }
  virtual std::string microLogoFilePath(const std::string& /*empId*/, const std::string& /*logo*/) { return {}; }
  virtual void downloadUserLogo(const std::string& /*empId*/, const std::string& /*logo*/) {}
  // The employee card's call.
  virtual void callNumber(const std::string& number);
  // The shared chat screen, set up for a one-to-one chat with the employee
  // (talk type 0, the employee's name as title, the id as conversation id,
  // reload on next load); nothing before the chat screens exist.
  virtual std::shared_ptr<platform::ui::ViewController> prepareSingleChat(int /*empId*/,
                                                                         const std::string& /*empName*/) {
    return nullptr;
  }
  // Whether the screen is a chat screen.
  virtual bool isChatScreen(const platform::ui::ViewController& screen, const platform::ui::ViewController& chat) {
    return &screen == &chat;
  }
};

std::shared_ptr<ScreenServices> screenServices();
// Installs the services; nullptr restores the defaults.
void setScreenServices(std::shared_ptr<ScreenServices> services);

// An IM text by key from the bundle's "Localizable" table (the key itself
// when it is missing).
std::string localized(const std::string& key);
// The application name shown as the title of IM alerts.
std::string appName();

}  // namespace util::ui
