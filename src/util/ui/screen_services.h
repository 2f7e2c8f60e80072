// What the IM screen helpers need from the layers above the utilities: the
// unread total of the main database object, the connection's user state,
// phone calls and opening a chat. Those layers install their implementation
// at start-up; until then the defaults answer as a session that has not
// logged in. The network check, the avatar files and their download default
// to StringUtil, which reaches the session through util::ImServices.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Emp;

namespace platform::ui {
class ViewController;
}

namespace util::ui {

class ScreenServices {
 public:
  virtual ~ScreenServices() = default;

  // Unread messages in all conversations.
  virtual int allUnreadCount() { return 0; }
  // The session manager's network check (StringUtil::isNetworkOK).
  virtual bool isNetworkOK();
  // The connection's user status (0 logged in) and connection state
  // (4 normal).
  virtual int userStatus() { return 1; }
  virtual int connectionState() { return 0; }
  // Avatar files of an employee (empty when unknown) and the download of the
  // normal avatar, from StringUtil's file layout.
  virtual std::string logoFilePath(const std::string& empId, const std::string& logo);
  virtual std::string microLogoFilePath(const std::string& empId, const std::string& logo);
  virtual void downloadUserLogo(const std::string& empId, const std::string& logo);
  // The employee card's call.
  virtual void callNumber(const std::string& number);
  // The shared chat screen, set up for a one-to-one chat with the employee
  // (talk type 0, the employee's name as title, the id as conversation id,
  // reload on next load); nothing before the chat screens exist.
  virtual std::shared_ptr<platform::ui::ViewController> prepareSingleChat(int /*empId*/,
                                                                         const std::string& /*empName*/) {
    return nullptr;
  }
  // The member picker that adds members to a conversation, inside its own
  // navigation stack, ready to be presented; `done` runs with the
  // conversation's id, title, kind and members once they changed. The
  // caller keeps keepAlive as long as the picker shows. Nothing before the
  // pickers exist.
  using MembersChanged = std::function<void(const std::string& convId, const std::string& title, int32_t talkType,
                                            const std::vector<std::shared_ptr<Emp>>& members)>;
  struct MemberPicker {
    std::shared_ptr<platform::ui::ViewController> screen;
    std::shared_ptr<void> keepAlive;
  };
  virtual MemberPicker addMembersPicker(const std::string& /*convId*/, int32_t /*talkType*/,
                                        const std::vector<std::shared_ptr<Emp>>& /*members*/,
                                        MembersChanged /*done*/) {
    return {};
  }
  // Whether the screen is a chat screen.
  virtual bool isChatScreen(const platform::ui::ViewController& screen, const platform::ui::ViewController& chat) {
    return &screen == &chat;
  }
  // Opens the profile of the employee over the screen (the user's own
  // profile for the user's id); false when no profile screens exist.
  virtual bool openUserInfo(const std::string& /*empId*/, platform::ui::ViewController& /*current*/) {
    return false;
  }
  // Pushes who read the own receipt message (by its msg id) and who did
  // not; false when no such screen exists.
  virtual bool openReceiptReadStat(int /*msgId*/, platform::ui::ViewController& /*current*/) { return false; }
  // Whether the screen is the chats tab's conversation list.
  virtual bool isChatsTab(const platform::ui::ViewController& /*screen*/) { return false; }
  // Pushes the chat background chooser whose picture is stored under the
  // image name (a conversation's own background); false when no such
  // screen exists.
  virtual bool openChatBackground(const std::string& /*imageName*/, platform::ui::ViewController& /*current*/) {
    return false;
  }
};

std::shared_ptr<ScreenServices> screenServices();
// Installs the services; nullptr restores the defaults.
void setScreenServices(std::shared_ptr<ScreenServices> services);

// An IM text by key from the "Localizable" table of the IM language
// (StringUtil::getLocalizableString); the key itself when there is no text,
// also before the IM language is set up.
std::string localized(const std::string& key);
// The application name shown as the title of IM alerts (StringUtil::getAppName).
std::string appName();

}  // namespace util::ui
