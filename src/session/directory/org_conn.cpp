// The packet road of the directory step and the chain around it.
#include "session/directory/org_conn.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>

#include "engine/commands/directory.h"
#include "engine/commands/directory_lists.h"
#include "engine/commands/group.h"
#include "engine/result_codes.h"
#include "platform/clock.h"
#include "session/conn.h"
#include "session/directory/directory_memory.h"
#include "session/directory/directory_tunables.h"
#include "session/roaming/user_data_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/orvix_user.h"
#include "util/StringUtil.h"
#include "platform/utf8.h"

using nlohmann::json;

namespace {

constexpr uint8_t kClientType = 2;

// Integer division drops the rest, so 1999 ms gives 1. The durations logged after a save are
// therefore differences of whole seconds.
int64_t orgNowSeconds() { return platform::Clock::current().wallMillis() / 1000; }

// strnlen bounds the read, since a completely filled field has no terminator: four bytes holding
// "abcd" give four characters, while "ab" followed by zeros gives two.
std::string orgFieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

template <size_t N>
std::string orgFieldText(const char (&field)[N]) {
  return orgFieldText(field, N);
}

bool containsRobot(std::string account) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII text can have as plain char.
  std::transform(account.begin(), account.end(), account.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return account.find("robot") != std::string::npos;
}

// kListEnd is the normal end of a parse and logs nothing.
void logParseEnd(int ret) {
  if (ret == engine::kErrInvalidArgument) {
    session::logf("Parameter error");
  } else if (ret != engine::kListEnd) {
    session::logf("Package error");
  }
}

}  // namespace

std::shared_ptr<OrgConn> OrgConn::getConn() {
  static std::shared_ptr<OrgConn> shared = std::make_shared<OrgConn>();
  return shared;
}

int OrgConn::deptPage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dept_page_;
}

int OrgConn::userDeptPage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return user_dept_page_;
}

std::optional<OrgSyncTypeAck> OrgConn::orgSyncTypeAck() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sync_type_ack_;
}

void OrgConn::setOrgSyncTypeAck(std::optional<OrgSyncTypeAck> ack) {
  std::lock_guard<std::mutex> lock(mutex_);
  sync_type_ack_ = std::move(ack);
}

void OrgConn::startDirectorySync(conn& c, std::function<void()> next) {
  {
    // next_ has to be in place before getDeptInfo: when both stamps are current, that call runs
    // through to finishDirectory, which takes next_ at once.
    std::lock_guard<std::mutex> lock(mutex_);
    next_ = next ? std::move(next) : [] { session::syncSystemGroups(*conn::getConn()); };
  }
  // A flag left over from a manual refresh would make finishDirectory drop next_ instead of
  // running it.
  c.isRefreshOrgByHand = false;
  // The chain starts the packet sync itself: the sync-mode request is an
  // operation of its own (a server need not answer it), so the chain never
  // waits on it.
  getDeptInfo(c);
}

// The chain step that waits for answers: when nothing arrives within the
// bound, the open download is dropped and the chain goes on from where
// that part would have ended.
void OrgConn::openStep(conn& c, const char* what) {
  // Held weakly, so a pending deadline does not keep the connection object alive.
  std::weak_ptr<conn> weak = session::weakConn(c);
  std::string name = what;
  step_.open(session::kDirectoryStepTimeoutSeconds, [this, weak, name] {
    int open;
    {
      // Reading and clearing open_download_ under one lock decides who moves the chain on. If the
      // last answer cleared it first, this callback finds 0 and stops; otherwise a list page that
      // comes later no longer finds its own code and is ignored.
      std::lock_guard<std::mutex> lock(mutex_);
      open = open_download_;
      open_download_ = 0;
      dept_array_ = json::array();
      emp_dept_array_.clear();
    }
    // Nothing waits any more: the last answer finished the step just before.
    if (open == 0) return;
    auto live = weak.lock();
    if (!live) return;  // the connection object is gone
    session::logf("%s,没有按时收到应答，继续后面的步骤", name.c_str());
    // Each code resumes where its step would have led: 107 (sync mode) falls back to the packet
    // download of departments, 38 (departments) goes on to the links, and 44 (links) ends the
    // directory part.
    if (open == 107) {
      getDeptInfo(*live);
    } else if (open == 38) {
      afterDepts(*live);
    } else {
      finishDirectory(*live);
    }
  });
}

// --- sync mode ---

void OrgConn::getOrgSyncType(conn& c) {
  setOrgSyncTypeAck(std::nullopt);
  const int32_t oldDept = c.oldDeptUpdateTime.load(), newDept = c.deptUpdateTime.load();
  const int32_t oldLink = c.oldEmpDeptUpdateTime.load(), newLink = c.empDeptUpdateTime.load();
  session::logf("%s, 部门 old time is %d , new time is %d", "-[OrgConn getOrgSyncType]", oldDept, newDept);
  session::logf("%s, 员工与部门关系 old time is %d , new time is %d", "-[OrgConn getOrgSyncType]", oldLink, newLink);
  const bool deptChanged = oldDept < newDept;
  const bool linkChanged = oldLink < newLink;
  if (!deptChanged && !linkChanged) {
    session::logf("不需要同步组织架构，开始同步固定群组");
    session::syncSystemGroups(c);
    return;
  }
  engine::OrgSyncTypeRecord record{};
  record.clientType = kClientType;
  // The record carries the old stamp, not the new one: with old 100 and new 150 the flag is 1 and
  // the stamp 100. A kind that is already current sends 0 for both.
  record.wantDepartments = deptChanged ? 1 : 0;
  record.wantLinks = linkChanged ? 1 : 0;
  record.deptStamp = deptChanged ? static_cast<uint32_t>(oldDept) : 0;
  record.linkStamp = linkChanged ? static_cast<uint32_t>(oldLink) : 0;
  {
    // Marked before the request goes out, so that even an immediate answer is recognised as the
    // awaited one.
    std::lock_guard<std::mutex> lock(mutex_);
    open_download_ = 107;
  }
  openStep(c, "-[OrgConn getOrgSyncType]");
  // Without a context the call yields -1, which is not looked at here: a request that was never
  // sent ends through the step's deadline, like one that gets no answer.
  c.withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_GetOrgSyncType(ctx, &record) : -1; });
}

// The answer is acted on whenever it arrives, asked for or late.
void OrgConn::processGetOrgSyncTypeAck(conn& c, const _GetDataListTypeAck& ack) {
  bool waited = false;
  bool busy = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    waited = open_download_ == 107;
    // A packet download of this chain is under way: the answer only tells
    // how the links go on (afterDepts reads it); starting a second sync
    // beside the running one would mix their pages.
    busy = open_download_ == 38 || open_download_ == 44;
    if (waited) open_download_ = 0;
  }
  if (waited) step_.close();
  if (busy && ack.result != 0) {
    session::logf("%s,同步方式应答失败，继续数据包方式", "-[OrgConn processGetOrgSyncTypeAck:]");
    return;
  }
  // Four cases: an error during a list download has returned above, an error otherwise starts the
  // packet download, a success during a download only stores the choice, and a success otherwise
  // goes on to syncDept.
  if (!busy && ack.result != 0) {
    getDeptInfo(c);
    return;
  }
  OrgSyncTypeAck chosen;
  const std::string deptUrl = orgFieldText(ack.deptFilePath);
  const std::string linkUrl = orgFieldText(ack.linkFilePath);
  // The passwords open the archives only and never reach a log.
  // The file addresses carry the file service's token: they stay out of
  // the log too.
  if (ack.deptMode == 0) session::logf("文件方式同步部门,时间戳%u", ack.deptStamp);
  chosen.chooseDept(ack.deptMode, ack.deptFileType, deptUrl, orgFieldText(ack.deptFilePassword),
                    static_cast<int32_t>(ack.deptStamp));
  if (chosen.syncTypeDept == 1) session::logf("数据包方式同步部门");
  if (ack.linkMode == 0) session::logf("文件方式同步员工与部门关系,时间戳%u", ack.linkStamp);
  chosen.chooseEmpDept(ack.linkMode, ack.linkFileType, linkUrl, orgFieldText(ack.linkFilePassword),
                       static_cast<int32_t>(ack.linkStamp));
  if (chosen.syncTypeEmpDept == 1) session::logf("数据包方式同步员工与部门关系");
  setOrgSyncTypeAck(chosen);
  if (busy) return;
  syncDept(c);
}

void OrgConn::syncDept(conn& c) {
  // Equal stamps count as current: the stored departments are loaded into memory, and the links
  // are still checked on their own stamps.
  if (c.oldDeptUpdateTime.load() >= c.deptUpdateTime.load()) {
    session::connDirectory()->getAllDeptId();
    syncEmpDept(c);
    return;
  }
  auto ack = orgSyncTypeAck();
  // The order of the tests matters: ack is checked before it is read, and fileStep runs only if
  // packets were not chosen. When the file step fails, the packet download takes over.
  if (!ack || ack->syncTypeDept == 1 || !fileStep(c, true)) {
    getDeptInfo(c);
    return;
  }
  session::postImNotification("ORG_NOTIFICATION", 28);
  syncEmpDept(c);
}

void OrgConn::syncEmpDept(conn& c) {
  if (c.oldEmpDeptUpdateTime.load() >= c.empDeptUpdateTime.load()) {
    session::connDirectory()->getAllEmpArray();
    finishDirectory(c);
    return;
  }
  auto ack = orgSyncTypeAck();
  // The return leaves finishDirectory to the packet road, which reaches it once the links are in
  // or given up. Calling it here as well would run the next step while pages are still arriving.
  if (!ack || ack->syncTypeEmpDept == 1 || !fileStep(c, false)) {
    getEmpDeptInfo(c);
    return;
  }
  session::postImNotification("ORG_NOTIFICATION", 28);
  finishDirectory(c);
}

// --- departments ---

bool OrgConn::getDeptInfo(conn& c) {
  const int32_t oldStamp = c.oldDeptUpdateTime.load(), newStamp = c.deptUpdateTime.load();
  session::logf("%s, old time is %d , new time is %d", "-[OrgConn getDeptInfo:]", oldStamp, newStamp);
  if (oldStamp < newStamp) {
    time_start_ = orgNowSeconds();
    {
      // Rows and page count are cleared together with opening the step, so nothing gathered by an
      // abandoned download is mixed into this one.
      std::lock_guard<std::mutex> lock(mutex_);
      dept_page_ = 0;
      dept_array_ = json::array();
      open_download_ = 38;
    }
    openStep(c, "-[OrgConn getDeptInfo:]");
    c.withContext([&](_ConnCB* ctx) {
      return ctx ? CLIENT_GetDeptList(ctx, static_cast<uint32_t>(oldStamp), kClientType) : -1;
    });
    c.setDownloadOrgTips(StringUtil::getLocalizableString("conn_dept_synchronizing"));
    return true;
  }
  // With current stamps nothing is requested, and the chain goes straight on to the links within
  // this call, possibly as far as finishDirectory.
  OrvixDAO::getDatabase()->calculateDeptNameContainParentOfDept();
  session::connDirectory()->getAllDeptId();
  getEmpDeptInfo(c);
  return true;
}

void OrgConn::processGetDeptList(conn& c, const _GetDeptListAck& ack) {
  json page = json::array();
  int ret = engine::kOk;
  int read = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_download_ != 38) {
      session::logf("%s,没有进行中的部门同步，忽略", "-[OrgConn processGetDeptList:]");
      return;
    }
    ++dept_page_;
  }
  // Step 38 stays open after a failed answer, so the chain is not moved on from here and from the
  // deadline both.
  if (ack.result != 0) {
    session::logf("取部门关系失败");
    return;  // the step's deadline moves the chain on
  }
  int cursor = 0;
  engine::DeptListItem item{};
  while ((ret = CLIENT_ParseDeptList(ack.area, &cursor, &item)) == engine::kOk) {
    // Ids and the sort value are stored as text while update_type stays a number; readers of these
    // rows depend on that. sub_dept carries the department's own id.
    page.push_back(json{{"dept_id", std::to_string(item.deptId)},
                        {"dept_name", platform::validUtf8Field(orgFieldText(item.name))},
                        {"dept_name_eng", platform::validUtf8Field(orgFieldText(item.englishName))},
                        {"dept_parent", std::to_string(item.parentId)},
                        {"dept_sort", std::to_string(item.sort)},
                        {"dept_tel", orgFieldText(item.telephone)},
                        {"sub_dept", std::to_string(item.deptId)},
                        {"update_type", item.updateType}});
    ++read;
  }
  // A page counts only if the parser reached the end of the list and gave exactly recordCount
  // items. With recordCount 50 and 49 items read, the whole download is dropped, earlier pages
  // included.
  if (ret != engine::kListEnd || read != ack.recordCount) {
    if (ret != engine::kListEnd) {
      logParseEnd(ret);
      session::logf("没有解析完成，需要重新获取");
    } else {
      session::logf("解析完成，但数据不一致");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The step's deadline may have finished it meanwhile.
      if (open_download_ != 38) return;
      open_download_ = 0;
      dept_array_ = json::array();
    }
    step_.close();
    downloadOrgError(c, "同步部门数据有误");
    // The chain must go on even after the error: the step is closed and open_download_ is 0, so no
    // deadline would move it any more and next_ would never run.
    afterDepts(c);
    return;
  }
  json gathered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked again: the step's deadline may have finished it (and moved
    // the chain on) while the page was parsed.
    if (open_download_ != 38) return;
    for (auto& row : page) dept_array_.push_back(std::move(row));
    // A value other than 0 means that more pages follow: pages with 1, 1 and 0 are gathered and
    // saved together after the third.
    if (ack.value7 != 0) {
      openStep(c, "-[OrgConn getDeptInfo:]");  // a page came: the bound starts again
      return;
    }
    session::logf("部门总包数:%d", dept_page_);
    gathered = std::move(dept_array_);
    dept_array_ = json::array();
    open_download_ = 0;
  }
  // Closed before saving, so the time the database needs does not count against the step's
  // deadline.
  step_.close();
  const bool stored = saveDeptRows(c, gathered);
  // A manual refresh posts nothing at this point; it posts 30 when downloaded links have been
  // stored.
  if (stored && !c.isRefreshOrgByHand.load()) session::postImNotification("ORG_NOTIFICATION", 28);
  afterDepts(c);
}

bool OrgConn::saveDept(conn& c) {
  json gathered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gathered = std::move(dept_array_);
    // A moved-from json value is null, so it is made an empty array again for the next download.
    dept_array_ = json::array();
  }
  return saveDeptRows(c, gathered);
}

bool OrgConn::saveDeptRows(conn& c, const json& rows) {
  c.setDownloadOrgTips(StringUtil::getLocalizableString("conn_save_dept"));
  session::logf("%s,部门个数：%d", "-[OrgConn saveDept]", static_cast<int>(rows.size()));
  auto db = OrvixDAO::getDatabase();
  // The order protects the stamp: saveDeptUpdateTime runs only after the rows and the data derived
  // from them are stored, so a failure on the way leaves the stored stamp unchanged. The reload
  // comes last, to read the finished rows.
  if (!db->addDept(rows)) return false;
  if (!db->saveDeptSubDept() || !db->saveDeptParentDept() || !db->updateDeptEmpCount()) return false;
  db->calculateDeptNameContainParentOfDept();
  session::logf("同步部门数据并保存成功，总耗时：%d", static_cast<int>(orgNowSeconds() - time_start_.load()));
  OrvixUser::getDatabase()->saveDeptUpdateTime();
  session::connDirectory()->reloadDepts();
  return true;
}

void OrgConn::afterDepts(conn& c) {
  // A manual refresh takes the links as packets even when a sync-mode answer is stored. Otherwise
  // a stored answer leads through syncEmpDept, where the file road is possible.
  if (c.isRefreshOrgByHand.load()) {
    session::logf("手动刷新组织架构，同步部门完成");
    getEmpDeptInfo(c);
    return;
  }
  if (orgSyncTypeAck()) {
    syncEmpDept(c);
  } else {
    getEmpDeptInfo(c);
  }
}

// --- employee-department links ---

bool OrgConn::getEmpDeptInfo(conn& c) {
  const int32_t oldStamp = c.oldEmpDeptUpdateTime.load(), newStamp = c.empDeptUpdateTime.load();
  session::logf("%s,old time is %d , new time is %d", "-[OrgConn getEmpDeptInfo:]", oldStamp, newStamp);
  // The same rule as for departments: only an older stored stamp causes a request, and current
  // links are loaded from the database before the directory part ends.
  if (oldStamp < newStamp) {
    time_start_ = orgNowSeconds();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      user_dept_page_ = 0;
      emp_dept_array_.clear();
      open_download_ = 44;
    }
    openStep(c, "-[OrgConn getEmpDeptInfo:]");
    c.withContext([&](_ConnCB* ctx) {
      return ctx ? CLIENT_GetUserDeptList(ctx, static_cast<uint32_t>(oldStamp), kClientType) : -1;
    });
    c.setDownloadOrgTips(StringUtil::getLocalizableString("conn_emp_synchronizing"));
    return true;
  }
  session::connDirectory()->getAllEmpArray();
  finishDirectory(c);
  return true;
}

void OrgConn::processGetUserDept(conn& c, const _GetUserDeptAck& ack) {
  std::vector<EmpDeptDL> page;
  int ret = engine::kOk;
  int read = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_download_ != 44) {
      session::logf("%s,没有进行中的员工部门同步，忽略", "-[OrgConn processGetUserDept:]");
      return;
    }
    ++user_dept_page_;
    session::logf("当前页数%d，当前页包含记录个数:%d", user_dept_page_, static_cast<int>(ack.recordCount));
  }
  // Step 44 stays open here, so the deadline later drops the gathered rows and calls
  // finishDirectory.
  if (ack.result != 0) {
    session::logf("取员工部门失败");
    return;
  }
  int cursor = 0;
  engine::UserDeptItem item{};
  while ((ret = CLIENT_ParseUserDeptList(ack.area, &cursor, &item)) == engine::kOk) {
    EmpDeptDL link;
    link.empLogo = std::string(1, '0');
    link.empId = static_cast<int32_t>(item.userId);
    link.empCode = orgFieldText(item.code);
    link.deptId = static_cast<int32_t>(item.deptId);
    link.empName = orgFieldText(item.name);
    link.empNameEng = orgFieldText(item.englishName);
    link.empSex = item.sex;
    link.rankId = item.rankId;
    link.profId = item.professionId;
    link.areaId = item.areaId;
    link.empSort = static_cast<int16_t>(item.sort);
    link.updateType = item.updateType;
    if (containsRobot(link.empCode)) session::logf("机器人账号:%s", link.empCode.c_str());
    page.push_back(std::move(link));
    ++read;
  }
  // As with departments, one incomplete page discards all links gathered so far; a partial set is
  // never saved.
  if (ret != engine::kListEnd || read != ack.recordCount) {
    if (ret != engine::kListEnd) {
      logParseEnd(ret);
      session::logf("没有解析完成，需要重新获取");
    } else {
      session::logf("解析完成，但数据不一致");
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The step's deadline may have finished it meanwhile.
      if (open_download_ != 44) return;
      open_download_ = 0;
      emp_dept_array_.clear();
    }
    step_.close();
    downloadOrgError(c, "同步员工与部门关系数据有误");
    finishDirectory(c);
    return;
  }
  std::vector<EmpDeptDL> gathered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_download_ != 44) return;  // finished by the deadline meanwhile
    for (auto& link : page) emp_dept_array_.push_back(std::move(link));
    if (ack.value7 != 0) {
      // mutex_ is held here, so openStep may lock it only inside its deadline callback, not in its
      // own body.
      openStep(c, "-[OrgConn getEmpDeptInfo:]");
      return;
    }
    session::logf("员工与部门资料总页数:%d", user_dept_page_);
    gathered = std::move(emp_dept_array_);
    emp_dept_array_.clear();
    open_download_ = 0;
  }
  step_.close();
  // A failed save still reaches finishDirectory: a manual refresh then returns to state 4 without
  // posting 30, and an automatic sync runs its next step.
  if (saveLinkRows(c, gathered)) {
    if (c.isRefreshOrgByHand.load()) {
      session::logf("手动刷新组织架构，同步员工与部门关系完成");
      session::postImNotification("ORG_NOTIFICATION", 30);
      c.isRefreshOrgByHand = false;
      c.setConnStatus(4);
      return;
    }
    session::postImNotification("ORG_NOTIFICATION", 28);
  }
  finishDirectory(c);
}

bool OrgConn::saveEmpDept2(conn& c) {
  std::vector<EmpDeptDL> gathered;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gathered = std::move(emp_dept_array_);
    // The content of a moved-from vector is unspecified; clear makes it certainly empty.
    emp_dept_array_.clear();
  }
  return saveLinkRows(c, gathered);
}

bool OrgConn::saveLinkRows(conn& c, const std::vector<EmpDeptDL>& links) {
  c.setDownloadOrgTips(StringUtil::getLocalizableString("conn_save_emp"));
  auto db = OrvixDAO::getDatabase();
  if (!db->saveEmpDepts(links)) return false;
  db->updateDeptEmpCount();
  session::logf("同步保存员工与部门关系完成，总耗时：%d", static_cast<int>(orgNowSeconds() - time_start_.load()));
  // Stored only after the links themselves, so a failed saveEmpDepts keeps the old stamp.
  OrvixUser::getDatabase()->saveEmpDeptUpdateTime();
  session::connDirectory()->reloadEmployees();
  return true;
}

// The directory part of the chain is over (stored, current, or given up):
// the next step, once. A manual refresh has no next step.
void OrgConn::finishDirectory(conn& c) {
  std::function<void()> next;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Taken out under the lock, so a second call finds no step to run, but called after releasing
    // it: a step that starts another sync locks the same mutex.
    next = std::move(next_);
    next_ = nullptr;
  }
  // The exchange reads and clears the flag in one step, so only one finishing path treats the
  // refresh as manual. The step taken out above is then dropped.
  if (c.isRefreshOrgByHand.exchange(false)) {
    c.setConnStatus(4);
    return;
  }
  if (next) next();
}

void OrgConn::downloadOrgError(conn& c, const std::string& reason) {
  session::logf("%s", reason.c_str());
  c.setConnStatus(0);
  session::postNotification("NO_CONNECT_NOTIFICATION");
}

namespace session {

std::weak_ptr<conn> weakConn(conn& c) {
  auto shared = conn::getConn();
  // A plain reference carries no ownership, so the owner is found by comparing addresses. For a
  // connection other than the shared one the result is empty, and openStep's deadline then ends
  // without moving the chain on.
  return shared.get() == &c ? std::weak_ptr<conn>(shared) : std::weak_ptr<conn>();
}

void sendCleanOrgAck(conn& c, int32_t timestamp) {
  logf("%s,时间戳 is %d", "-[conn sendCleanOrgAck:]", timestamp);
  c.withContext([&](_ConnCB* ctx) {
    // Without a context nothing is sent, and since the -1 is dropped the caller does not learn of
    // it.
    return ctx ? CLIENT_SendCleanOrgAck(ctx, static_cast<uint32_t>(timestamp), kClientType) : -1;
  });
}

}  // namespace session
