/*
 * Decides whose presence to ask the engine for, sends those queries and answers the portal's own
 * requests. A login goes through getCommonEmpStatus, which starts the timer; each tick runs
 * getStatus, idsForScreen picks the ids and sendQuery puts them into an engine record. A portal
 * request takes the same sending path but leaves a key in waiting_keys_, which
 * isStatusReqFromTormiApp matches against the ids of an incoming answer before
 * processStatusRspFromTormiApp posts it. mutex_ guards the screen, the timer and the waiting keys,
 * and is not held while a query is sent or a timer is invalidated.
 */
#include "session/presence/status_conn.h"

#include <algorithm>
#include <cstdlib>

#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "session/directory/directory_memory.h"
#include "session/presence/status_entries.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/status_dao.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"

namespace {

uint32_t statusIdOf(const std::string& text) { return platform::leadingInteger<uint32_t>(text, 0u); }

}  // namespace

std::shared_ptr<StatusConn> StatusConn::getConn() {
  static std::shared_ptr<StatusConn> shared = std::make_shared<StatusConn>();
  return shared;
}

void StatusConn::setCurViewController(std::weak_ptr<StatusViewSource> screen) {
  std::lock_guard<std::mutex> lock(mutex_);
  cur_view_ = std::move(screen);
}

// Gives a strong reference, so the screen can't be destroyed while the caller reads it. Null when
// no screen was set or when it was destroyed without clearing itself.
std::shared_ptr<StatusViewSource> StatusConn::curViewController() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return cur_view_.lock();
}

std::shared_ptr<platform::Timer> StatusConn::getStatusTimer() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return timer_;
}

std::vector<std::string> StatusConn::getStatusEmpIdStrArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return waiting_keys_;
}

// The ids mean what the kind says: none for kind 1, one department for kind 2, users for kind 3.
// True means that the engine took the query, not that an answer came.
bool StatusConn::sendQuery(uint8_t kind, const std::vector<uint32_t>& ids) {
  auto c = conn::getConn();
  engine::StatusQuery query{};
  query.companyId = static_cast<uint32_t>(UserDefaults::getCompId());
  query.clientType = session::kClientType;
  query.userId = statusIdOf(c->userId.get());
  query.kind = kind;
  // The count is cut before it is narrowed to 16 bits, and it also bounds the copy loop. Ids past
  // the capacity are dropped here, so a caller with a longer list must split it first, as
  // getEmpStatus does.
  query.count = static_cast<uint16_t>(std::min(ids.size(), session::kStatusQueryCapacity));
  for (size_t i = 0; i < query.count; ++i) query.ids[i] = ids[i];
  const int ret = c->withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_GetUserStatus(ctx, &query) : -1; });
  if (ret != 0) session::logf("-[StatusConn sendQuery] kind %d not sent: %d", kind, ret);
  return ret == 0;
}

// When the first query fails, the timer is left as it was: one that already runs goes on.
bool StatusConn::getCommonEmpStatus() {
  if (!sendQuery(1, {})) return false;
  platform::RunLoop::main().performOnMain([this] { startGetStatusTimer(); }, /*wait=*/true);
  return true;
}

void StatusConn::startGetStatusTimer() {
  // Without this a second login would leave two repeating timers, both asking for the same screen.
  stopGetStatusTimer();
  int seconds = UserDefaults::getStatusTimeInterval();
  if (seconds <= 0) seconds = session::kDefaultStatusIntervalSeconds;
  // The callback looks up the shared instance instead of capturing this, so the timer holds no
  // pointer of its own to the object.
  auto timer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(seconds), true, [] {
    StatusConn::getConn()->getStatus();
  });
  {
    // The lock must end before getStatus below, which takes the same non-recursive mutex through
    // curViewController.
    std::lock_guard<std::mutex> lock(mutex_);
    timer_ = timer;
  }
  // Must come before getStatus: the fetch times decide whether an item is due, and old ones could
  // hold back the immediate query.
  StatusDAO::getDatabase()->deleteInvalidStatusTime();
  getStatus();
}

void StatusConn::stopGetStatusTimer() {
  std::shared_ptr<platform::Timer> old;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Moving the pointer out leaves timer_ null, so a repeated stop finds nothing to do.
    old = std::move(timer_);
  }
  if (old && old->isValid()) old->invalidate();
}

// Returns the users to ask for, or an empty list when nothing is due. The organisation tree is the
// exception: it sends its department query from here and reports that through deptQueried. The
// second argument of needGetStatusAndType tells the items apart: 0 the conversation list, 1 a
// user, 2 a group, 3 a department.
std::vector<std::string> StatusConn::idsForScreen(const StatusView& view, bool* deptQueried) {
  auto status = StatusDAO::getDatabase();
  const std::string me = conn::getConn()->userId.get();
  std::vector<std::string> ids;
  // Leaves the user's own id out: with me "7" and members 7 and 12, only "12" is added.
  auto members = [&](const std::vector<int32_t>& emps) {
    for (int32_t id : emps) {
      if (std::to_string(id) != me) ids.push_back(std::to_string(id));
    }
  };
  using Kind = StatusView::Kind;
  switch (view.kind) {
    case Kind::ContactList: {
      if (!status->needGetStatusAndType("0", 0)) break;
      // A negative setting becomes 0 before the cast; cast directly, it would turn into a huge
      // limit.
      const size_t max = static_cast<size_t>(std::max(0, UserDefaults::getMaxGetStatusEmpNumberInContactList()));
      for (const auto& [convId, convType] : view.itemArray) {
        // Only single conversations use up the limit. With a limit of 2 and the items single,
        // group, single, single, the first and third are taken and the fourth ends the loop.
        if (ids.size() >= max) break;
        if (convType == 0) ids.push_back(convId);
      }
      break;
    }
    case Kind::TalkSession:
    case Kind::ChatMessage:
      // A single chat asks for its peer, whose id is the conversation id. A group is checked once
      // under its conversation id, not once per member.
      if (view.talkType == 0 && !view.convId.empty()) {
        if (status->needGetStatusAndType(view.convId, 1)) ids.push_back(view.convId);
      } else if (view.talkType == 1 && status->needGetStatusAndType(view.convId, 2)) {
        members(view.convEmps);
      }
      break;
    case Kind::UserInfo:
      if (status->needGetStatusAndType(std::to_string(view.empId), 1)) ids.push_back(std::to_string(view.empId));
      break;
    case Kind::OrgTree: {
      // The checks on the path itself come first, so the database is asked only for a real
      // department of type 0 below the first path entry.
      if (view.deptArray.size() < 2) break;
      const StatusView::PathEntry& last = view.deptArray.back();
      if (!last.isDept || last.deptType != 0) break;
      if (OrvixDAO::getDatabase()->getEmpsByDeptIDAndLevel(last.deptId, 0).empty()) break;
      if (!status->needGetStatusAndType(std::to_string(last.deptId), 3)) break;
      getDeptStatus(last.deptId);
      *deptQueried = true;
      break;
    }
    case Kind::None: break;
  }
  return ids;
}

void StatusConn::getStatus() {
  auto c = conn::getConn();
  // A tick that fails one of these conditions is simply skipped; the repeating timer tries again
  // at the next interval.
  if (c->userStatus.load() != 0 || !session::sessionManager()->isAppActive() || c->connStatus() != 4) return;
  auto screen = curViewController();
  if (!screen) return;
  bool deptQueried = false;
  std::vector<std::string> ids = idsForScreen(screen->statusView(), &deptQueried);
  if (deptQueried || ids.empty()) return;
  const int32_t max = UserDefaults::getMaxGetStatusEmpNumber();
  // A limit of 0 or less means no limit. With a limit of 100 and 130 ids, the last 30 are left out
  // of this query.
  if (max > 0 && ids.size() > static_cast<size_t>(max)) {
    session::logf("需要获取状态的用户数超过了最大数");
    ids.resize(static_cast<size_t>(max));
  }
  getEmpStatus(ids);
}

// With 400 ids to a query, 900 users go out as 400, 400 and 100. The first refusal ends the loop
// with false, though earlier parts are already on their way.
bool StatusConn::getEmpStatus(const std::vector<std::string>& empIds) {
  if (empIds.empty()) return false;
  // A longer list than one record holds goes out in several queries.
  for (size_t at = 0; at < empIds.size(); at += session::kStatusQueryCapacity) {
    std::vector<uint32_t> ids;
    for (size_t i = at; i < empIds.size() && i < at + session::kStatusQueryCapacity; ++i)
      ids.push_back(statusIdOf(empIds[i]));
    if (!sendQuery(3, ids)) return false;
  }
  session::logf("获取状态：有%d个用户", static_cast<int>(empIds.size()));
  return true;
}

bool StatusConn::getDeptStatus(int32_t deptId) {
  if (!sendQuery(2, {static_cast<uint32_t>(deptId)})) return false;
  session::logf("获取部门用户状态，部门id是：%d", deptId);
  return true;
}

int StatusConn::getUserStatusByUserAccoutList(const std::vector<std::string>& accounts) {
  // Posts an empty object, so the portal gets an answer even when nothing could be asked.
  auto emptyAnswer = [] {
    session::postNotification("com_tormi_orvix_im_status", nlohmann::json::object());
    return -1;
  };
  if (accounts.empty()) return emptyAnswer();
  // Asking starts the employee load when it is due; a later request then
  // finds the accounts.
  auto dir = session::connDirectory();
  std::vector<std::string> ids;
  for (const std::string& account : accounts) {
    auto emp = dir->getEmpByEmpCode(account);
    if (!emp) {
      session::logf("用户资料还没有从数据库获取到内存或者empCode对应的Emp对象不存在");
      continue;
    }
    ids.push_back(std::to_string(emp->emp_id()));
  }
  if (ids.empty()) return emptyAnswer();
  // One waiting key per query, so that each answer is recognised.
  bool any = false;
  for (size_t at = 0; at < ids.size(); at += session::kStatusQueryCapacity) {
    std::vector<std::string> part(ids.begin() + static_cast<std::ptrdiff_t>(at),
                                  ids.begin() + static_cast<std::ptrdiff_t>(std::min(ids.size(), at + session::kStatusQueryCapacity)));
    if (!getEmpStatus(part)) continue;
    // Sorted only after sending, for the key: isStatusReqFromTormiApp sorts the answered ids the
    // same way, so the order of the answer doesn't matter.
    session::sortEmpIdArray(part);
    std::lock_guard<std::mutex> lock(mutex_);
    waiting_keys_.push_back(session::getEmpIdString(part));
    any = true;
  }
  return any ? 0 : emptyAnswer();
}

// Takes its own copy because it sorts the ids. A match uses up one key, so two identical requests
// need two answers, and asking twice about one answer gives false the second time.
bool StatusConn::isStatusReqFromTormiApp(std::vector<std::string> empIds) {
  session::sortEmpIdArray(empIds);
  const std::string key = session::getEmpIdString(empIds);
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = std::find(waiting_keys_.begin(), waiting_keys_.end(), key);
  if (it == waiting_keys_.end()) return false;
  waiting_keys_.erase(it);
  session::logf("%s", "收到了门户请求的用户状态");
  return true;
}

void StatusConn::processStatusRspFromTormiApp(const _UserStatusNoticeList& list) {
  auto dir = session::directoryConn();
  nlohmann::json answer = nlohmann::json::array();
  const size_t count = std::min<size_t>(list.count, kStatusListCapacity);
  for (size_t i = 0; i < count; ++i) {
    const _UserStatusNotice e = list.entries[i];
    auto records = dir->getEmpByEmpId(static_cast<int32_t>(e.userId));
    // A user without a directory record has no account to report and is left out; if nobody
    // remains, nothing is posted.
    if (records.empty() || !records.front()) continue;
    const int client = platform::leadingInteger<int>(StringUtil::getClientStatusByServerStatus(e.status), 0);
    answer.push_back({{"userID", records.front()->empCode}, {"status", session::portalStatus(client, e.loginType)}});
  }
  if (!answer.empty()) session::postNotification("com_tormi_orvix_im_status", {{"OnlineStatus", answer}});
}
