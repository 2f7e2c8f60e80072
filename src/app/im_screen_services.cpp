#include "app/im_screen_services.h"

#include "Conv/talk_session_view_controller.h"
#include "session/conn.h"
#include "session/session_services.h"
#include "store/directory/directory_conn.h"
#include "store/conv/orvix_dao.h"

namespace app {

int ImScreenServices::allUnreadCount() { return OrvixDAO::getDatabase()->getAllNumNotReadedMessge(); }

int ImScreenServices::userStatus() { return conn::getConn()->userStatus.load(); }

int ImScreenServices::connectionState() { return conn::getConn()->connStatus(); }

std::shared_ptr<platform::ui::ViewController> ImScreenServices::prepareSingleChat(int empId,
                                                                                 const std::string& empName) {
  auto chat = talkSessionViewController::getTalkSession();
  chat->setTalkType(0);
  chat->setTitleStr(empName);
  chat->setConvId(std::to_string(empId));
  chat->setNeedUpdateTag(true);
  std::vector<std::shared_ptr<Emp>> members;
  if (auto db = OrvixDAO::getDatabase()) {
    if (auto emp = db->getEmpInfo(std::to_string(empId))) members.push_back(emp);
  }
  chat->setConvEmps(members);
  return chat;
}

}  // namespace app
