// The session manager's portal operations that answer through result
// blocks: presence, portraits, profile cards, chats, the member picker,
// clearing the received files.
#include <cstdlib>

#include "platform/checked_numbers.h"
#include "platform/dispatch_queue.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "session/avatars/emp_logo_conn.h"
#include "session/conn.h"
#include "session/manager/net_manger.h"
#include "session/manager/portal_screens.h"
#include "session/presence/status_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

using session::logf;

namespace {

// Serves portal requests by storing the caller's block under mutex_, starting the work on the
// connection objects, the database or the PortalScreens, and calling the block with the outcome.
// Presence and portrait answers return as notifications, whose handlers copy the block and leave
// it stored. Creating a chat is one-shot instead: its block is moved out and its observer removed
// with the answer. Blocks are called after mutex_ is released, so a block may start another
// request. Profile cards and the member picker answer before their method returns.
constexpr int kGroupTalkType = 1;
constexpr int kSingleTalkType = 0;

// Codes of the chat operation.
constexpr int kConvOpened = 0;
constexpr int kConvCreateFailed = -1;
constexpr int kConvCreateTimedOut = -2;
constexpr int kConvNotLoggedIn = -3;
constexpr int kConvTooFewMembers = -4;

// Create-group answers of "CONVERSATION_NOTIFICATION".
constexpr int kCmdGroupCreated = 6;
constexpr int kCmdGroupRefused = 7;
constexpr int kCmdGroupTimedOut = 8;

// Gives the caller an Emp even when the database has no record of the user: it then builds one
// from the leading integer of the id (0 as the fallback) and the connection's user name.
std::shared_ptr<Emp> currentUser(const std::string& userId) {
  if (auto emp = OrvixDAO::getDatabase()->getEmpInfo(userId)) return emp;
  auto emp = std::make_shared<Emp>();
  emp->setEmpId(platform::leadingInteger<int>(userId, 0));
  emp->setEmp_name(conn::getConn()->userName.get());
  return emp;
}

// One queue shared by all clean requests, created on first use, so two overlapping requests clear
// one after the other.
platform::SerialQueue& clearBufferQueue() {
  static platform::SerialQueue queue("clear im buffer");
  return queue;
}

}  // namespace

// Needs a manager already owned by a shared_ptr: before that weak_from_this gives an empty pointer
// and these handlers would do nothing. The observers are registered under this, separately from
// the create-group observer, which has its own key.
void NetManger::registerPortalObservers() {
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<NetManger> weak = weak_from_this();
  center.addObserver(this, "com_tormi_orvix_im_status", [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->processGetStatus(n.userInfo);
  });
  center.addObserver(this, "com_tormi_orvix_im_getportrait", [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->processGetPortrait(n.userInfo);
  });
  // This answer travels in the notification's object, while the other three handlers here read
  // userInfo.
  center.addObserver(this, "com_tormi_orvix_im_setportrait", [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->processSetPortrait(n.object);
  });
  center.addObserver(this, "CLEAN_ORG_NOTIFICATION", [weak](const platform::Notification& n) {
    if (auto self = weak.lock()) self->showCleanOrgAlert(n.userInfo);
  });
}

// --- presence and portraits ---

int NetManger::getOnlineStatusCompletionHandler(const std::vector<std::string>& accounts,
                                                std::function<void(const std::optional<nlohmann::json>&)> completion) {
  // Stored before the query goes out, so that a quick answer finds the new block. A null
  // completion leaves the previous block in place, and that one gets the answer.
  if (completion) {
    std::lock_guard<std::mutex> lock(mutex_);
    get_status_result_block_ = std::move(completion);
  }
  return StatusConn::getConn()->getUserStatusByUserAccoutList(accounts);
}

void NetManger::processGetStatus(const nlohmann::json& userInfo) {
  std::function<void(const std::optional<nlohmann::json>&)> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied rather than moved: the block stays and is called again for later status notifications
    // until a new one replaces it.
    block = get_status_result_block_;
  }
  if (!block) return;
  std::optional<nlohmann::json> status;
  // A missing key leaves the optional empty; a key present with a JSON null gives an optional that
  // holds null.
  if (userInfo.is_object() && userInfo.contains("OnlineStatus")) status = userInfo["OnlineStatus"];
  block(status);
}

void NetManger::getPortraitPathCompletionHandler(const std::string& account,
                                                 std::function<void(const std::string&)> completion) {
  if (completion) {
    std::lock_guard<std::mutex> lock(mutex_);
    get_portrait_result_block_ = std::move(completion);
  }
  EmpLogoConn::getConn()->downloadLogoByUserAccount(account);
}

void NetManger::processGetPortrait(const nlohmann::json& userInfo) {
  std::string path;
  if (userInfo.is_object() && userInfo.contains("logo_path") && userInfo["logo_path"].is_string()) {
    path = userInfo["logo_path"].get<std::string>();
  }
  // Saved whether or not a block is waiting. An empty path is not saved, so a failed download
  // leaves the stored path as it was, though the block still gets "".
  if (!path.empty()) UserDefaults::setUserLogoPath(path);
  logf("%s,logopath is %s", "-[NetManger processGetPortrait:]", path.c_str());
  std::function<void(const std::string&)> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    block = get_portrait_result_block_;
  }
  if (!block) {
    logf("%s,block 为 nil", "-[NetManger processGetPortrait:]");
    return;
  }
  block(path);
}

void NetManger::setPortraitCompletionHandler(const platform::ui::Image& image,
                                             std::function<void(int, const std::string&)> completion) {
  if (completion) {
    std::lock_guard<std::mutex> lock(mutex_);
    set_portrait_result_block_ = std::move(completion);
  }
  session::portalScreens()->uploadPortrait(image);
}

void NetManger::processSetPortrait(const std::any& object) {
  // The pointer form of any_cast gives null for an object of another type instead of throwing; the
  // check below then ignores the notification.
  const auto* dic = std::any_cast<nlohmann::json>(&object);
  std::function<void(int, const std::string&)> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    block = set_portrait_result_block_;
  }
  if (!block || !dic || !dic->is_object()) return;
  auto text = [&](const char* key) {
    const auto it = dic->find(key);
    return it != dic->end() && it->is_string() ? std::optional<std::string>(it->get<std::string>()) : std::nullopt;
  };
  // The path wins if both keys are present: {"new_logo_path": "p"} gives block(0, "p"), and
  // {"update_logo_error_msg": "e"} alone gives block(-1, "e"). With neither as a string the block
  // is not called.
  if (auto path = text("new_logo_path")) {
    block(0, *path);
  } else if (auto error = text("update_logo_error_msg")) {
    block(-1, *error);
  }
}

// --- received files ---

void NetManger::cleanIMBufferCompletionHandler(bool pictures, bool files, std::function<void()> completion) {
  // The flags and the block are captured by value because the work outlives this call. The block
  // is posted only after clearStorage has returned, so it sees the clearing finished.
  clearBufferQueue().async([pictures, files, completion = std::move(completion)] {
    session::portalScreens()->clearStorage(pictures, files);
    platform::RunLoop::main().post([completion] {
      if (completion) completion();
    });
  });
}

// --- screens for the portal ---

void NetManger::viewUserInfoWithEmpCodeAndCompletionHandler(const std::string& empCode,
                                                            std::function<void(int, Screen)> completion) {
  constexpr const char* kName = "-[NetManger viewUserInfoWithEmpCode:andCompletionHandler:]";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    view_user_info_result_block_ = completion;
  }
  // Capturing by reference holds because each answer is given before this method returns; the
  // lambda must not be kept for later.
  auto answer = [&](int code, Screen screen) {
    if (completion) completion(code, std::move(screen));
  };
  if (empCode.empty()) {
    logf("%s,empCode 为空", kName);
    return answer(-1, nullptr);
  }
  auto db = OrvixDAO::getDatabase();
  // A negative id means that no user has this account.
  const int32_t empId = db->getEmpIdByUserAccount(empCode);
  if (empId < 0) {
    logf("%s,没有找到用户，empCode is %s ", kName, empCode.c_str());
    return answer(-1, nullptr);
  }
  Screen screen;
  // The connection keeps the user's id as a string, hence the conversion. This test comes first,
  // so the own profile needs no employee record to be loaded.
  if (std::to_string(empId) == conn::getConn()->userId.get()) {
    logf("%s,和当前登录用户一致", kName);
    // May be null, as may userInfoScreen; a missing employee record also leaves the screen null.
    screen = session::portalScreens()->currentUserInfoScreen();
  } else if (auto emp = db->getEmpInfo(std::to_string(empId))) {
    logf("%s,找到用户%s ", kName, emp->emp_name().c_str());
    screen = session::portalScreens()->userInfoScreen(emp);
  }
  // Without a screen to show the portal gets the failure, not a success
  // with nothing to push.
  answer(screen ? 0 : -1, screen);
}

// Resolves the codes to members, then takes one of three paths: a single chat for two members, an
// existing group of the same members, or a new group. The paths that end here answer through
// callCreateAndOpenConvResultBlock, which also drops the observer. Only a creation request that
// was sent leaves block and observer waiting, for processCreateGroup to finish.
void NetManger::createAndOpenConvWithEmpCodesAndConvTitleAndCompletionHandler(
    const std::vector<std::string>& empCodes, const std::string& title, std::function<void(int, Screen)> completion) {
  constexpr const char* kName = "-[NetManger createAndOpenConvWithEmpCodes:andConvTitle:andCompletionHandler:]";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    create_and_open_conv_result_block_ = std::move(completion);
  }
  // The exchange registers the observer once, even if a second request comes before the first is
  // answered. The flag's own address is the observer key, so removing this observer leaves those
  // registered under this untouched.
  if (!observing_create_group_.exchange(true)) {
    std::weak_ptr<NetManger> weak = weak_from_this();
    platform::NotificationCenter::defaultCenter().addObserver(
        &observing_create_group_, "CONVERSATION_NOTIFICATION", [weak](const platform::Notification& n) {
          if (auto self = weak.lock()) self->processCreateGroup(n.object);
        });
  }
  auto c = conn::getConn();
  const std::string me = c->userId.get();
  if (me.empty() || c->userStatus.load() == 2) return callCreateAndOpenConvResultBlock(kConvNotLoggedIn, nullptr);

  auto db = OrvixDAO::getDatabase();
  std::vector<std::shared_ptr<Emp>> members;
  bool hasMe = false;
  for (const std::string& code : empCodes) {
    auto emp = db->getEmpByUserAccount(code);
    if (!emp) {
      logf("%s,没有找到用户 empCode is %s", kName, code.c_str());
      // An unknown code is skipped, not fatal; the member count below decides whether enough
      // remain.
      continue;
    }
    hasMe = hasMe || std::to_string(emp->emp_id()) == me;
    members.push_back(emp);
  }
  // The user always belongs to the chat. With known codes of other people, {A} becomes A and the
  // user, a single chat; {A, B} becomes three members, a group; an empty list leaves the user
  // alone and gives -4.
  if (!hasMe) members.push_back(currentUser(me));
  if (members.size() < 2) return callCreateAndOpenConvResultBlock(kConvTooFewMembers, nullptr);

  auto screens = session::portalScreens();
  if (members.size() == 2) {
    std::shared_ptr<Emp> other;
    for (const auto& e : members) {
      if (std::to_string(e->emp_id()) != me) {
        other = e;
        break;
      }
    }
    // Two entries that are both the user leave no other member, which counts as too few, as does a
    // partner without a name.
    if (!other || other->emp_name().empty()) return callCreateAndOpenConvResultBlock(kConvTooFewMembers, nullptr);
    session::TalkSessionSetup setup;
    setup.titleStr = other->emp_name();
    setup.talkType = kSingleTalkType;
    setup.convEmps = members;
    // A single chat has no id of its own: the partner's employee id serves as the conversation id.
    setup.convId = std::to_string(other->emp_id());
    auto screen = screens->talkSession(setup);
    return callCreateAndOpenConvResultBlock(screen ? kConvOpened : kConvCreateFailed, screen);
  }

  // A matching group whose last_msg_id is -1 is passed over, and a new group is created instead.
  if (auto conv = db->searchConvsationByConvEmps(members); conv && conv->last_msg_id.get() != -1) {
    session::TalkSessionSetup setup;
    setup.titleStr = conv->conv_title.get();
    setup.talkType = kGroupTalkType;
    setup.convId = conv->conv_id.get();
    setup.convEmps = members;
    setup.last_msg_id = conv->last_msg_id.get();
    auto screen = screens->talkSession(setup);
    return callCreateAndOpenConvResultBlock(screen ? kConvOpened : kConvCreateFailed, screen);
  }
  // No group of exactly these members that the server knows: a new one.
  std::string convId = screens->getNewConvIdByNowTime(c->getSCurrentTime());
  std::string convTitle = title.empty() ? screens->getDefaultTitleAndConvEmpArray(kGroupTalkType, members) : title;
  {
    // Recorded before the request is sent: the answer may arrive before the call below returns,
    // and processCreateGroup compares its id with new_conv_id_ and opens the chat from these
    // values.
    std::lock_guard<std::mutex> lock(mutex_);
    new_conv_id_ = convId;
    new_conv_title_ = convTitle;
    new_conv_emps_ = members;
  }
  // False means no answer will follow, so the portal is told at once. After true the block waits
  // for command 6, 7 or 8.
  if (!c->createConversationAndNameAndEmps(convId, convTitle, members)) {
    callCreateAndOpenConvResultBlock(kConvCreateFailed, nullptr);
  }
}

// Completes a pending creation: filters out notifications that are not its answer, maps a refusal
// to -1 and a timeout to -2, and on success stores the group if needed and opens it.
void NetManger::processCreateGroup(const std::any& object) {
  constexpr const char* kName = "-[NetManger processCreateGroup:]";
  auto notice = session::imNotificationOf(object);
  if (!notice) return;
  const int cmdId = notice->cmdId;
  // Other commands arrive under the same notification name; they must pass without using up the
  // waiting block.
  if (cmdId != kCmdGroupCreated && cmdId != kCmdGroupRefused && cmdId != kCmdGroupTimedOut) return;
  std::string convId, title;
  std::vector<std::shared_ptr<Emp>> emps;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The block is checked under the same lock that copies the group's data, so both belong to the
    // same request.
    if (!create_and_open_conv_result_block_) {
      logf("%s block为空", kName);
      return;
    }
    convId = new_conv_id_;
    title = new_conv_title_;
    emps = new_conv_emps_;
  }
  // Answers to another screen's group creation (the member picker's) are
  // not the portal's.
  if (notice->info.is_object() && notice->info.contains("CONV_ID") && notice->info["CONV_ID"].is_string()) {
    const std::string answered = notice->info["CONV_ID"].get<std::string>();
    // With "100" pending, an answer for "200" is ignored and the block keeps waiting. An answer
    // with a missing or empty id is taken as the portal's.
    if (!answered.empty() && answered != convId) return;
  }
  if (cmdId == kCmdGroupTimedOut) return callCreateAndOpenConvResultBlock(kConvCreateTimedOut, nullptr);
  if (cmdId == kCmdGroupRefused) return callCreateAndOpenConvResultBlock(kConvCreateFailed, nullptr);

  auto db = OrvixDAO::getDatabase();
  auto screens = session::portalScreens();
  // A conversation already stored under this id is kept as it is; only one added here gets the
  // create flag. This precedes opening the screen, so the chat shown has its record.
  if (!db->searchConversationBy(convId)) {
    screens->createConversationAndConvIdAndTitleAndCreateTimeAndConvEmpArrayAndMassTotalEmpCount(
        kGroupTalkType, convId, title, conn::getConn()->getSCurrentTime(), emps, 0);
    db->setGroupCreateFlag(convId);
  }
  session::TalkSessionSetup setup;
  setup.titleStr = title;
  setup.talkType = kGroupTalkType;
  setup.convId = convId;
  setup.convEmps = emps;
  setup.last_msg_id = 0;
  auto screen = screens->talkSession(setup);
  UserDefaults::saveModifyGroupNameFlag(convId);
  callCreateAndOpenConvResultBlock(screen ? kConvOpened : kConvCreateFailed, screen);
}

// The single exit of a chat request. Observer and block are cleared before the block runs, so a
// late answer, such as a timeout after success, finds nothing to call, and the block itself can
// start a new request without having it wiped afterwards.
void NetManger::callCreateAndOpenConvResultBlock(int code, Screen screen) {
  if (observing_create_group_.exchange(false)) {
    platform::NotificationCenter::defaultCenter().removeObserver(&observing_create_group_);
  }
  std::function<void(int, Screen)> block;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    block = std::move(create_and_open_conv_result_block_);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly;
    // processCreateGroup relies on testing it.
    create_and_open_conv_result_block_ = nullptr;
  }
  if (block) block(code, std::move(screen));
}

void NetManger::openChooseMemberViewWithCompletionHandler(
    std::function<void(std::shared_ptr<platform::ui::NavigationController>)> completion) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_choose_member_view_result_block_ = completion;
  }
  auto picker = session::portalScreens()->chooseMemberScreen();
  // Without a picker screen there is no navigation controller either, and the block is still
  // called, with null.
  auto nav = picker ? std::make_shared<platform::ui::NavigationController>(picker) : nullptr;
  if (completion) completion(nav);
}

bool NetManger::lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(const std::vector<std::string>& accounts,
                                                                         const std::string& msg, int openType,
                                                                         bool isSelect,
                                                                         platform::ui::ViewController* vc) {
  return session::portalScreens()->lauchChatWithUserAccountsAndMsgAndOpenTypeAndIsSelectAndVC(accounts, msg, openType,
                                                                                              isSelect, vc);
}
