/*
 * Supplies the default answers behind the portal's screen hooks and keeps the one process-wide
 * instance that callers obtain. The screen getters answer null and the chat start answers false,
 * while the title, the conversation id, the local group record and the storage clearing do real
 * work. A subclass put in the slot overrides these methods, and callers reach whichever object is
 * there through portalScreens(). Both accessors take the same mutex before touching the slot, so
 * it can be replaced while other threads ask for it.
 */
#include "session/manager/portal_screens.h"

#include <atomic>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/folder_size_and_list.h"

namespace session {

namespace {

constexpr int kGroupKind = 1;
constexpr size_t kConvIdUserChars = 8;

// A function-local static is built on first use, so the mutex and the slot also work when called
// during another file's static initialisation.
std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<PortalScreens>& screensSlot() {
  static std::shared_ptr<PortalScreens> slot;
  return slot;
}


}  // namespace

std::shared_ptr<platform::ui::ViewController> PortalScreens::userInfoScreen(const std::shared_ptr<Emp>&) {
  return nullptr;
}
std::shared_ptr<platform::ui::ViewController> PortalScreens::currentUserInfoScreen() { return nullptr; }
std::shared_ptr<platform::ui::ViewController> PortalScreens::talkSession(const TalkSessionSetup&) { return nullptr; }
std::shared_ptr<platform::ui::ViewController> PortalScreens::chooseMemberScreen() { return nullptr; }

std::string PortalScreens::getDefaultTitleAndConvEmpArray(int32_t kind, const std::vector<std::shared_ptr<Emp>>& emps) {
  // A null among the first three members also leads to the fallback title. Members A, B, C, D give
  // "C,B,A"; the fourth is not looked at.
  if (kind == kGroupKind && emps.size() >= 3 && emps[0] && emps[1] && emps[2]) {
    return emps[2]->emp_name() + "," + emps[1]->emp_name() + "," + emps[0]->emp_name();
  }
  return "会话";
}

std::string PortalScreens::getNewConvIdByNowTime(const std::string& timeText) {
  static std::atomic<int> counter{0};
  // Eight zeros in front guarantee at least eight characters, so the subtraction below cannot
  // wrap: user "12345" becomes "0000000012345" and then "00012345".
  std::string user = "00000000" + conn::getConn()->userId.get();
  user = user.substr(user.size() - kConvIdUserChars);
  int n = counter.fetch_add(1) % 10;
  // The counter wraps to negative values after the largest int, where the remainder is negative or
  // zero: -8 becomes 2, so exactly one digit is appended.
  if (n < 0) n += 10;
  return timeText + user + std::to_string(n);
}

void PortalScreens::createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
    int32_t type, const std::string& convId, const std::string& title, const std::string& createTime,
    const std::vector<std::shared_ptr<Emp>>& emps, int32_t /*massTotalEmpCount*/) {
  auto db = OrvixDAO::getDatabase();
  const std::string me = conn::getConn()->userId.get();
  db->addConversation(nlohmann::json::array({{{"conv_id", convId},
                                              {"conv_type", type},
                                              {"conv_title", title},
                                              {"recv_flag", 0},
                                              {"create_emp_id", platform::leadingInteger<int>(me, 0)},
                                              {"create_time", createTime},
                                              {"last_msg_id", -1}}}));
  nlohmann::json members = nlohmann::json::array();
  for (const auto& e : emps) {
    // Null members are skipped, so the stored member list can be shorter than the one passed in.
    if (e) members.push_back({{"conv_id", convId}, {"emp_id", e->emp_id()}});
  }
  db->addConvEmp(members);
}

bool PortalScreens::lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(const std::vector<std::string>&,
                                                                             const std::string&, int32_t, bool,
                                                                             platform::ui::ViewController*) {
  logf("%s,chat screen not available", "-[LauchChatUtil lauchChatWithUserAccounts:andMsg:andOpenType:andIsSelect:andVC:]");
  return false;
}

void PortalScreens::uploadPortrait(const platform::ui::Image&) {
  platform::NotificationCenter::defaultCenter().post(
      "com_tormi_orvix_im_setportrait",
      nlohmann::json{{"update_logo_error_msg", StringUtil::getLocalizableString("upload_logo_failed")}});
}

void PortalScreens::clearStorage(bool pictures, bool files) { folderSizeAndList::clearStorage(pictures, files); }

std::shared_ptr<PortalScreens> portalScreens() {
  std::lock_guard<std::mutex> lock(slotMutex());
  if (!screensSlot()) screensSlot() = std::make_shared<PortalScreens>();
  // The caller receives its own shared_ptr, so an implementation in use stays alive when another
  // thread replaces the slot.
  return screensSlot();
}

void setPortalScreens(std::shared_ptr<PortalScreens> screens) {
  std::lock_guard<std::mutex> lock(slotMutex());
  screensSlot() = std::move(screens);
}

}  // namespace session
