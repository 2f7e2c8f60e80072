/*
 * Turns the chat's present state into a details screen and pushes it onto the chat's navigation
 * stack. Members come from the chat itself for a single chat and from the database for a group,
 * and a group the server knows may also cause a request for its information before the push. Later
 * changes travel back through an adapter that holds the chat weakly, so the details screen does
 * not keep the chat alive and calls after its end do nothing.
 */
#include "Conv/details/open_conversation_details.h"

#include "Conv/details/chat_message_view_controller.h"
#include "Conv/chat_opener.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/navigation_controller.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "store/side/user_data_dao.h"

namespace conv {
namespace {

// The chat as the details screen's opener.
class ChatOpener : public ChatMessageOpener {
 public:
  ChatOpener(std::weak_ptr<OpenableChat> chat, std::function<void()> close)
      : chat_(std::move(chat)), close_(std::move(close)) {}
  void setConvEmps(const std::vector<std::shared_ptr<Emp>>& emps) override {
    if (auto c = chat_.lock()) c->setConvEmps(emps);
  }
  void setNeedUpdateTag(bool need) override {
    if (auto c = chat_.lock()) c->setNeedUpdateTag(need);
  }
  void setTitleStr(const std::string& title) override {
    if (auto c = chat_.lock()) c->setTitleStr(title);
  }
  void closeConversation() override {
    if (chat_.lock() && close_) close_();
  }

 private:
  std::weak_ptr<OpenableChat> chat_;
  std::function<void()> close_;
};

}  // namespace

void openConversationDetails(const std::shared_ptr<OpenableChat>& opened, std::function<void()> close) {
  if (!opened) return;
  OpenableChat& chat = *opened;
  auto* nav = chat.page()->navigationController();
  if (!nav || chat.convId().empty()) return;
  auto db = OrvixDAO::getDatabase();
  auto c = conn::getConn();
  auto details = std::make_shared<chatMessageViewController>();
  details->talkType = chat.talkType();
  details->titleStr = chat.titleStr();
  details->convId = chat.convId();
  details->predelegete = std::make_shared<ChatOpener>(opened, std::move(close));
  if (chat.talkType() == 0) {
    const auto& emps = chat.convEmps();
    // With one member listed, the current user is appended if the database knows him; a count
    // other than one or two leaves the details screen's list empty.
    if (emps.size() == 2) {
      details->dataArray = emps;
    } else if (emps.size() == 1) {
      details->dataArray = emps;
      if (auto me = db->getEmployeeById(c->userId.get())) details->dataArray.push_back(me);
    }
  } else {
    details->dataArray = db->getAllConvEmpBy(chat.convId());
    details->create_emp_id = db->getConvCreateEmpIdByConvId(chat.convId());
    // -1 marks a group not yet created on the server; the request below is skipped for it.
    details->last_msg_id = db->isGroupCreate(chat.convId()) ? chat.last_msg_id() : -1;
    if (chat.talkType() == 1 && c->userStatus.load() == 0 && details->last_msg_id != -1 &&
        !UserDataDAO::getDatabase()->isSystemGroup(chat.convId())) {
      c->getGroupInfo(chat.convId());
    }
  }
  nav->pushViewController(details, true);
}

bool isConversationDetails(const platform::ui::ViewController* screen) {
  return dynamic_cast<const chatMessageViewController*>(screen) != nullptr;
}

}  // namespace conv
