// The receiving side of presence: presence list pages (66), status notices
// (25), the sender of a stored message shown online, and the follow-up
// steps after the first presence list of a login.
#include <cstdlib>

#include "engine/commands/presence.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/polling_wait.h"
#include "session/presence/presence_hooks.h"
#include "session/presence/status_conn.h"
#include "session/presence/status_entries.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_services.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "store/records/record_fields.h"
#include "store/side/robot_dao.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

int32_t idOf(const std::string& text) { return platform::leadingInteger<int32_t>(text, 0); }

// The in-memory directory holds more than its loading placeholder.
bool directoryLoaded() {
  auto emps = session::directoryConn()->allEmpArray();
  return emps && emps->size() > 1;
}

}  // namespace

// Pages gather in empStatusArray until one arrives with value4 at 0, which closes the list. Three
// pages with 1, 1 and 0 give two plain appends, then one hand-over of all three.
void conn::processGetUserStateList(const _GetUserStateListAck& ack) {
  if (ack.result != 0) {
    session::logf("get user state failure");
    return;
  }
  const json page = session::entriesOfStateList(ack);
  json gathered;
  {
    std::lock_guard<std::mutex> lock(emp_status_mutex_);
    for (const json& e : page) empStatusArray.push_back(e);
    if (ack.value4 != 0) return;
    // Taken and emptied under the same lock as the appends, so a page that comes next starts a new
    // list. The lock is released before the list is handled.
    gathered = std::move(empStatusArray);
    empStatusArray = json::array();
  }
  session::logf("获取用户在线状态完毕");
  // The first list rewrites all presence on the task queue, while later ones are treated as
  // changes. The flag falls only in finishSaveEmpStatus, so another complete list that arrives
  // before then takes the full road too. getRankInfo does not wait for the queued work.
  if (isFirstProcessUserStateList.load()) {
    addTaskToQueue([this, gathered] { saveEmpStatusOf(gathered); });
    session::presenceHooks()->getRankInfo(*this);
  } else {
    updateEmpStatusOfStatusNotice(gathered);
  }
}

// On the connection's org_queue_. The store first, then the in-memory records once the
// employee load has caught up with the stored links (bounded: after the
// limit the records loaded so far get the presence).
void conn::saveEmpStatus() {
  json entries;
  {
    std::lock_guard<std::mutex> lock(emp_status_mutex_);
    entries = std::move(empStatusArray);
    empStatusArray = json::array();
  }
  saveEmpStatusOf(std::move(entries));
}

void conn::saveEmpStatusOf(json entries) {
  auto db = OrvixDAO::getDatabase();
  // Everyone goes offline first, then the listed employees get their status: those missing from
  // the list stay offline. In the reverse order the presence just stored would be lost.
  db->setAllEmpsToOffline();
  db->updateEmpStatus(entries);
  auto dir = session::directoryConn();
  dir->getAllEmpArray();
  // Read once, before the wait: with 500 links the poll goes on at 320 loaded records and ends at
  // exactly 500, or at the limit with loaded false.
  const int32_t links = db->getDeptEmpCount();
  session::pollUntil(
      [dir, links] {
        auto emps = dir->allEmpArray();
        return emps && static_cast<int32_t>(emps->size()) == links;
      },
      session::kEmployeeLoadPollInterval, session::kEmployeeLoadWaitLimit,
      [self = std::weak_ptr<conn>(conn::getConn()), entries](bool loaded) {
        auto c = self.lock();
        if (!c) return;
        conn* raw = c.get();  // the queue is the connection's own
        // The end of the wait can come on the main thread, so the in-memory update is put back on
        // the task queue.
        c->addTaskToQueue([raw, entries, loaded] { raw->finishSaveEmpStatus(entries, loaded); });
      });
}

void conn::finishSaveEmpStatus(json entries, bool loaded) {
  if (!loaded) session::logf("员工数据加载等待超时，按已加载的员工更新状态");
  auto dir = session::directoryConn();
  if (auto emps = dir->allEmpArray()) {
    // Records and department counts are reset first, as in the store, so employees the list does
    // not name end at 2 in memory too.
    for (const auto& e : *emps) {
      if (e) e->setEmp_status(2);
    }
  }
  dir->getAllDeptId();
  if (auto depts = dir->onlineEmpCountArray()) {
    for (const auto& d : *depts) {
      if (d) d->onlineEmpCount = 0;
    }
  }
  // The result is not needed here, because saveEmpStatusOf has already stored these entries.
  for (const json& e : entries) updateOnlineEmpCount(e);
  // The exchange lets one caller see true: if two first lists were queued, the follow-up steps
  // here still run once.
  if (isFirstProcessUserStateList.exchange(false)) executeAfterSaveUserStatus();
  session::postImNotification("ORG_NOTIFICATION", 28);
}

// Brings the in-memory records of one employee up to date and tells whether any of them changed;
// callers use that to decide what to store and announce. An entry without a status counts as 2.
bool conn::updateOnlineEmpCount(const json& entry) {
  const int32_t empId = idOf(rowText(entry, "emp_id"));
  const int32_t status = rowInt(entry, "emp_status", 2);
  const int32_t loginType = rowInt(entry, "emp_login_type");
  auto dir = session::directoryConn();
  const store::EmpList records = dir->getEmpByEmpId(empId);
  dir->getAllDeptId();
  const std::string me = userId.get();
  bool changed = false;
  for (const auto& emp : records) {
    if (!emp) continue;
    // An employee who hides the state is stored as 2, which also undoes a status saveEmpStatusOf
    // stored just before. The record does not count as changed, so it causes no notice. The user's
    // own record is exempt.
    if (emp->permission && emp->permission->hideState() && std::to_string(empId) != me) {
      session::logf("%s设置了屏蔽状态", emp->emp_name().c_str());
      OrvixDAO::getDatabase()->updateEmpStatus(json::array({session::clientStatusEntry(empId, 2, 3)}));
      continue;
    }
    if (emp->isRobot) continue;
    // The login type matters only at status 0: a record at 0 that moves from type 1 to 3 has
    // changed, while the same move at status 2 is ignored.
    const bool differs = emp->emp_status() != status || (status == 0 && emp->loginType() != loginType);
    if (!differs) continue;
    changed = true;
    emp->setEmp_status(status);
    emp->setLoginType(loginType);
  }
  return changed;
}

void conn::updateEmpStatusOfStatusNotice(const json& entries) {
  json changed = json::array();
  // With a loaded directory only real changes go on. Without one there is nothing to compare with,
  // so every entry is stored and announced, and a robot's entry is replaced by status 0 whatever
  // the notice said.
  if (directoryLoaded()) {
    for (const json& e : entries) {
      if (updateOnlineEmpCount(e)) changed.push_back(e);
    }
  } else {
    session::logf("save tormi status 内存里还没有员工数据");
    auto robots = RobotDAO::getDatabase();
    for (const json& e : entries) {
      const int32_t id = idOf(rowText(e, "emp_id"));
      changed.push_back(robots->isRobotUser(id) ? session::clientStatusEntry(id, 0, 3) : e);
    }
  }
  if (changed.empty()) return;
  OrvixDAO::getDatabase()->updateEmpStatus(changed);
  session::postNotification("EMP_STATUS_CHANGE_NOTIFICATION", {{"status_change_array", changed}});
}

void conn::saveEmpStatusOfTormi(const _UserStatusNoticeList& list) {
  session::logf("收到%d个用户状态", static_cast<int>(std::min<uint32_t>(list.count, kStatusListCapacity)));
  auto status = StatusConn::getConn();
  // A notice that answers a pending status request goes to StatusConn alone and does not pass
  // through the update below.
  if (status->isStatusReqFromTormiApp(session::idsOfNoticeList(list))) {
    status->processStatusRspFromTormiApp(list);
    return;
  }
  updateEmpStatusOfStatusNotice(session::entriesOfNoticeList(list));
}

void conn::setUserStatusToOnlineIfNotOnline(const MsgNotice& notice) {
  // A message from the offline store does not show that its sender is online now, so this waits
  // until the phase has finished.
  if (!isOfflineMsgFinish.load()) {
    session::logf("%s,离线消息不检查状态", "-[conn setUserStatusToOnlineIfNotOnline:]");
    return;
  }
  const int32_t sender = notice.senderId;
  if (std::to_string(sender) == userId.get()) return;
  const store::EmpList records = session::directoryConn()->getEmpByEmpId(sender);
  if (records.empty() || !records.front()) return;
  const int32_t status = records.front()->emp_status();
  // Only other states are raised: a sender at 2 becomes 0, one at 1 keeps it. A sender the
  // directory does not know was left out above.
  if (status == 0 || status == 1) return;
  session::logf("update userstatus");
  updateEmpStatusOfStatusNotice(json::array({session::clientStatusEntry(sender, 0, 3)}));
}

void conn::executeAfterSaveUserStatus() {
  // After the first presence list and again at the end of the offline
  // phase: the second round sees the contacts and statuses the offline
  // messages brought. An avatar sync whose pages are still coming is not
  // started again (EmpLogoConn::syncEmpLogo).
  StatusConn::getConn()->getCommonEmpStatus();
  auto due = OrvixDAO::getDatabase()->selectContactNeedDownLoadLogo();
  // Without a result the list is set to null, so contacts of an earlier round do not stay in it.
  contactNeedDownloadLogo.set(due ? *due : json());
  auto hooks = session::presenceHooks();
  hooks->getEmployeeInfo(*this);
  hooks->syncEmpLogo(*this);
  for (int type : {1, 2, 6}) hooks->sendUserDataSync(*this, type);
}
