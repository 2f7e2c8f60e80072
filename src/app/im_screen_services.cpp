/*
 * Answers the IM helpers' questions about unread messages and connection state, opens or prepares
 * screens for them, and adds console commands that open chats and files from typed text. Lookups
 * in the store turn an id or a name into an employee record, which then fills the chat screen.
 * Code here that pushes a screen itself needs a navigation controller around the screen in front,
 * and returns false without one.
 */
#include "app/im_screen_services.h"

#include <algorithm>
#include <cctype>

#include "Conv/details/chat_message_view_controller.h"
#include "Conv/list/contact_view_controller.h"
#include "Conv/talk_session_util2.h"
#include "Conv/chat_opener.h"
#include "FileAssistant/file_assistant_view_controller.h"
#include "app/console.h"
#include "app/console_devices.h"
#include "app/console_media.h"
#include "org/chat_background_view_controller.h"
#include "org/new_choose_member_view_controller.h"
#include "org/new_org_view_controller.h"
#include "org/receipt_msg_read_stat_view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/window.h"
#include "session/conn.h"
#include "session/session_services.h"
#include "store/directory/directory_conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/ui/UIAdapterUtil.h"

namespace app {

int ImScreenServices::allUnreadCount() { return OrvixDAO::getDatabase()->getAllNumNotReadedMessge(); }

int ImScreenServices::userStatus() { return conn::getConn()->userStatus.load(); }

int ImScreenServices::connectionState() { return conn::getConn()->connStatus(); }

std::shared_ptr<platform::ui::ViewController> ImScreenServices::prepareSingleChat(int empId,
                                                                               const std::string& empName) {
  auto chat = conv::chatOpener();
  auto emp = OrvixDAO::getDatabase()->getEmployeeById(std::to_string(empId));
  chat->setTalkType(0);
  chat->setTitleStr(empName);
  // An employee the store does not know leaves the member list empty, and the chat is still
  // prepared under the given name.
  chat->setConvEmps(emp ? std::vector<std::shared_ptr<Emp>>{emp} : std::vector<std::shared_ptr<Emp>>{});
  // A one-to-one conversation has the employee's id in decimal as its own id: employee 1234 gives
  // "1234".
  chat->setConvId(std::to_string(empId));
  chat->setNeedUpdateTag(true);
  chat->setLast_msg_id(0);
  return chat->page();
}

bool ImScreenServices::openUserInfo(const std::string& empId, platform::ui::ViewController& current) {
  NewOrgViewController::openUserInfoByIdAndCurController(empId, current);
  // The opener's outcome is not reported: true says only that the request was passed on.
  return true;
}

bool ImScreenServices::openReceiptReadStat(int msgId, platform::ui::ViewController& current) {
  auto* nav = current.navigationController();
  if (!nav) return false;
  auto screen = std::make_shared<ReceiptMsgReadStatViewController>();
  screen->setMsgId(msgId);
  nav->pushViewController(screen, true);
  return true;
}

bool ImScreenServices::isChatsTab(const platform::ui::ViewController& screen) {
  // The cast also accepts subclasses of the chats screen.
  return dynamic_cast<const contactViewController*>(&screen) != nullptr;
}

bool ImScreenServices::openChatBackground(const std::string& imageName, platform::ui::ViewController& current) {
  auto* nav = current.navigationController();
  if (!nav) return false;
  auto screen = std::make_shared<chatBackgroudViewController>();
  screen->setOne_chat_imagename(imageName);
  nav->pushViewController(screen, true);
  return true;
}

namespace {

// What the picker reads of the conversation it adds members to, and where
// it reports the result.
class AddMembersDelegate : public ChooseMemberDelegate {
 public:
  AddMembersDelegate(std::string convId, int32_t talkType, std::vector<std::shared_ptr<Emp>> members,
                     util::ui::ScreenServices::MembersChanged done)
      : conv_id_(std::move(convId)), talk_type_(talkType), members_(std::move(members)), done_(std::move(done)) {}
  std::string convId() const override { return conv_id_; }
  int32_t talkType() const override { return talk_type_; }
  std::vector<std::shared_ptr<Emp>> dataArray() const override { return members_; }
  void membersChanged(const std::string& convId, const std::string& title, int32_t talkType,
                      const std::vector<std::shared_ptr<Emp>>& members) override {
    // An empty id from the picker means the conversation is still the one it was opened for, so
    // the stored id is reported in its place. The callback may be empty, and the result is then
    // dropped.
    if (done_) done_(convId.empty() ? conv_id_ : convId, title, talkType, members);
  }

 private:
  std::string conv_id_;
  int32_t talk_type_;
  std::vector<std::shared_ptr<Emp>> members_;
  util::ui::ScreenServices::MembersChanged done_;
};

}  // namespace

util::ui::ScreenServices::MemberPicker ImScreenServices::addMembersPicker(
    const std::string& convId, int32_t talkType, const std::vector<std::shared_ptr<Emp>>& members,
    MembersChanged done) {
  auto delegate = std::make_shared<AddMembersDelegate>(convId, talkType, members, std::move(done));
  auto picker = std::make_shared<NewChooseMemberViewController>();
  picker->setTypeTag(1);
  picker->setDelegete(delegate);
  // The delegate is returned beside the navigation controller, which gives the caller its own
  // reference to the object that the picker reports to.
  return {std::make_shared<platform::ui::NavigationController>(picker), delegate};
}

namespace {

// The employee a person names: a numeric id, an account, or a name (the
// first match in the directory).
std::shared_ptr<Emp> employeeNamed(const std::string& text) {
  auto db = OrvixDAO::getDatabase();
  // all_of is true for an empty range, hence the separate test for empty text. The unsigned char
  // parameter matters because isdigit is undefined for negative values, which bytes of UTF-8 names
  // can be where char is signed.
  if (!text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    if (auto emp = db->getEmployeeById(text)) return emp;
  }
  // Digits that match no employee id also arrive here, so an account made of digits is still
  // found.
  if (auto emp = db->getEmpInfoByUsercode(text)) return emp;
  // A name in Chinese, pinyin or an account, as the directory's search tells them apart.
  const int type = db->getStringType(text);
  // Type 3 ends the lookup without a search by name.
  if (type == 3) return nullptr;
  for (const auto& emp : db->getEmpsByNameOrPinyinAndType(text, type)) {
    // The first non-null match decides, even if others follow. Its record is read again by id, so
    // the caller gets the same kind of record as from the id lookup above, or null if that finds
    // nothing.
    if (emp) return db->getEmployeeById(std::to_string(emp->emp_id()));
  }
  return nullptr;
}

platform::ui::NavigationController* frontNavigation(platform::ui::ViewController* top) {
  if (!top) return nullptr;
  // The controller around the screen is preferred; the screen itself is used only when it has none
  // and is a navigation controller.
  if (auto* nav = top->navigationController()) return nav;
  if (auto* nav = dynamic_cast<platform::ui::NavigationController*>(top)) return nav;
  return nullptr;
}

// No screen opens a mass message's chat: the console makes one for the
// people named, as the picker would, and shows its cards.
bool openMassChat(platform::ui::ViewController* front, const std::string& arg) {
  auto* nav = frontNavigation(front);
  auto c = conn::getConn();
  if (!nav || !c) return false;
  std::vector<std::shared_ptr<Emp>> emps;
  std::vector<store::MassMember> members;
  size_t start = 0;
  // With no comma left, find gives npos and min cuts it to the text's length. For "12,34" the
  // pieces are 0 to 2 and 3 to 5, then start becomes 6, past the length 5, and the loop ends. The
  // "<=" also lets a last, empty piece through, as after the comma in "12,".
  while (start <= arg.size()) {
    const size_t end = std::min(arg.find(',', start), arg.size());
    auto emp = employeeNamed(arg.substr(start, end - start));
    // One name that cannot be resolved cancels the whole command. The conversation is created only
    // after the loop, so nothing is left half made.
    if (!emp) return false;
    // The logged-in user is left out of the recipients. If nobody else was named, the list stays
    // empty and the command fails below.
    if (std::to_string(emp->emp_id()) != c->userId.get()) {
      emps.push_back(emp);
      // Both lists grow together and hold the same people in the same order: emps serves the title
      // and the chat screen, members the stored conversation.
      members.emplace_back(emp);
    }
    start = end + 1;
  }
  if (emps.empty()) return false;
  // One time text serves both the new conversation's id and its creation time.
  const std::string now = c->getSCurrentTime();
  const std::string convId = conv::talkSessionUtil2::getNewConvIdByNowTime(now);
  const std::string title = conv::talkSessionUtil2::getDefaultTitleAndConvEmpArray(7, emps);
  // The conversation is created before the chat page is pushed, and the screen is then given the
  // same id and title.
  conv::talkSessionUtil2::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
      7, convId, title, now, members, static_cast<int32_t>(emps.size()));
  auto chat = conv::chatOpener();
  chat->setTalkType(7);
  chat->setTitleStr(title);
  chat->setConvId(convId);
  chat->setConvEmps(emps);
  chat->setLast_msg_id(0);
  chat->setNeedUpdateTag(true);
  nav->pushViewController(chat->page(), true);
  return true;
}

}  // namespace

void installImConsoleCommands() {
  Console::addCommand("chat", "chat EMPLOYEE (id, account or name)", [](platform::ui::ViewController* front,
                                                                          const std::string& arg) {
    auto emp = employeeNamed(arg);
    auto* nav = frontNavigation(front);
    // The chat is opened from the top screen of the stack through back(), which is undefined on an
    // empty vector, so an empty stack is refused here.
    if (!emp || !nav || nav->viewControllers().empty()) return false;
    UIAdapterUtil::openConversationAndEmp(*nav->viewControllers().back(), emp->emp_id(), emp->getEmpName());
    return true;
  });
  Console::addCommand("mass", "mass EMPLOYEE,EMPLOYEE... (a mass message to those people: its chat and cards)",
                      openMassChat);
  Console::addCommand("files", "files (the file assistant)", [](platform::ui::ViewController* front,
                                                                 const std::string&) {
    auto* nav = frontNavigation(front);
    if (!nav) return false;
    nav->pushViewController(std::make_shared<FileAssistantViewController>(), true);
    return true;
  });
  Console::addCommand("sendfile", "sendfile PATH (in a chat: send a file of the disk)",
                      [](platform::ui::ViewController* front, const std::string& arg) {
                        // chatControlsOf gives null when it finds no chat in front; the command
                        // then fails, as it does for an empty path. Otherwise the result is that
                        // of sendLocalFile.
                        auto* chat = conv::chatControlsOf(front);
                        return chat && !arg.empty() && chat->sendLocalFile(arg);
                      });
  installMediaConsoleCommands();
  installDeviceConsoleCommands();
}

}  // namespace app
