/*
 * Carries an accepted login from the raw answer to the start of the directory synchronisation.
 * processAcceptedLogin, installed as LoginConn's handler, copies the answer, records the user and
 * may fetch the directory database; afterDownloadDbFile then runs the remaining steps in a fixed
 * order. The new stamps from the answer and the old ones from the user database meet on the conn,
 * where the sync steps compare them. The hooks that start the directory sync and the avatar
 * download are replaceable and guarded by one mutex.
 */
#include "session/login_chain.h"
#include "session/offline_phase.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/commands/session.h"
#include "session/conn.h"
#include "session/directory/org_conn.h"
#include "session/login_conn.h"
#include "session/messages/login_answer.h"
#include "session/offline_hooks.h"
#include "session/received_files_watcher.h"
#include "session/roaming/user_data_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "store/side/public_service_dao.h"
#include "store/orvix_user.h"
#include "store/records/server_config.h"
#include "store/records/emp.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "platform/checked_numbers.h"

namespace session {

namespace {

std::mutex& loginChainHooksMutex() {
  static std::mutex m;
  return m;
}

// Returns the slot itself, not a copy, so callers hold loginChainHooksMutex while they read or
// replace it.
std::shared_ptr<LoginChainHooks>& installedHooks() {
  static std::shared_ptr<LoginChainHooks> h = std::make_shared<LoginChainHooks>();
  return h;
}

// Accepts a stamp stored as a number or as text: 42 and "42" both give 42. A missing key, null or
// another type gives 0, which compares as older than any positive stamp.
int32_t intOf(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return 0;
  if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
  if (it->is_string()) return platform::leadingInteger<int>(it->get<std::string>(), 0);
  return 0;
}

int32_t primaryPort() {
  std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
  return ServerConfig::shareServerConfig().primaryPort;
}

void saveCurUser(conn& c, const LoginAnswer& a) {
  restartReceivedFilesWatcher();
  auto db = OrvixDAO::getDatabase();
  const std::string id = std::to_string(a.userId);
  // Must come before the searches and saves below, which work on this user's database. After a
  // change of user, closeDatabaseOfAnotherUser has cleared lastUserId, so the test holds and the
  // database is opened.
  if (db->lastUserId() != id) db->initDatabase(id);
  c.sendRefreshOrgNotification();
  std::string name = a.userName;
  std::string nameEng = a.userNameEng;
  // An answer without a name falls back to the stored names, so that the brief save below does not
  // replace them with blanks. The English name is looked up only in this case too.
  if (name.empty()) {
    if (auto row = db->searchEmp(id)) {
      if (row->contains("emp_name") && (*row)["emp_name"].is_string()) name = (*row)["emp_name"];
      if (row->contains("emp_name_eng") && (*row)["emp_name_eng"].is_string()) nameEng = (*row)["emp_name_eng"];
    }
  }
  Emp emp;
  emp.setEmpId(static_cast<int32_t>(a.userId));
  emp.emp_sex = a.sex;
  emp.setEmp_name(name);
  emp.empNameEng = nameEng;
  emp.setEmp_status(0);
  c.userName = name;
  c.emp_sex = a.sex;
  db->saveCurUserBriefInfo(emp);
  c.userRcvMsgFlag = a.msgSyncFlag;
  saveAuthority(a);
}

// Puts the server's stamps on the connection as the "new" side of the comparisons; getOrgInfo and
// the two sync functions read them, so this has to run first.
void saveUpdateTime(conn& c, const LoginAnswer& a) {
  auto s = [&](int word) { return static_cast<int32_t>(a.stamps[static_cast<size_t>(word)]); };
  c.compUpdateTime = s(kStampCompany);
  c.deptUpdateTime = s(kStampDepts);
  c.empUpdateTime = s(kStampEmps);
  c.empDeptUpdateTime = s(kStampEmpDepts);
  c.VgroupTime = s(kStampSystemGroups);
  c.newBlacklistUpdateTime = a.blacklistStamp();
  c.newDefaultCommonEmpUpdateTime = s(kStampDefaultCommonEmps);
  c.newCommonEmpUpdateTime = s(kStampCommonEmps);
  c.newCommonDeptUpdateTime = s(kStampCommonDepts);
  c.newCurUserInfoUpdateTime = s(kStampCurUserInfo);
  c.newCurUserLogoUpdateTime = s(kStampCurUserLogo);
  c.newEmpLogoUpdateTime = s(kStampEmpLogos);
  c.newRankUpdateTime = s(kStampRanks);
  c.newProfUpdateTime = s(kStampProfs);
  c.newAreaUpdateTime = s(kStampAreas);
  c.newRobotUpdateTime = static_cast<int32_t>(a.robotStamp);
}

// The old stamps the user database keeps for this user.
void getOrgInfo(conn& c) {
  auto row = OrvixUser::getDatabase()->searchUserByUserid(c.userId.get());
  // Without a stored row the empty object turns the integer stamps into 0, so the data they cover
  // counts as out of date.
  nlohmann::json r = row ? *row : nlohmann::json::object();
  c.oldDeptUpdateTime = intOf(r, "dept_updatetime");
  c.oldEmpDeptUpdateTime = intOf(r, "emp_dept_updatetime");
  c.oldEmpUpdateTime = intOf(r, "emp_updatetime");
  c.oldCurUserInfoUpdateTime = intOf(r, "cur_user_info_updatetime");
  c.oldCurUserLogoUpdateTime = intOf(r, "cur_user_logo_updatetime");
  c.oldRankUpdateTime = intOf(r, "rank_updatetime");
  c.oldProfUpdateTime = intOf(r, "prof_updatetime");
  c.oldAreaUpdateTime = intOf(r, "area_updatetime");
  // The blacklist stamp is kept as text, unlike its neighbours; a value that is not a string
  // becomes an empty one.
  auto special = r.find("black_list_updatetime");
  c.oldBlacklistUpdateTime = special != r.end() && special->is_string() ? special->get<std::string>() : std::string();
  // The company request sends nothing: its data comes when the server sends
  // a company answer of its own.
  const int32_t company = intOf(r, "comp_updatetime");
  // Zero is tested on its own so that a device without company data asks even when the server's
  // stamp is 0 as well.
  if (company == 0 || company < c.compUpdateTime.load()) c.getCompInfo();
  prepareRoamingSteps(c);
}

void syncCurUserInfo(conn& c) {
  c.curUser = OrvixDAO::getDatabase()->getEmpInfo(c.userId.get());
  const int32_t oldStamp = c.oldCurUserInfoUpdateTime.load();
  const int32_t newStamp = c.newCurUserInfoUpdateTime.load();
  logf("%s,old time is %d, new time is %d", "-[LoginConn syncCurUserInfo]", oldStamp, newStamp);
  // Only a strictly older stamp leads to a request: stored 100 against 120 asks, 120 against 120
  // does not.
  if (oldStamp < newStamp) c.getUserInfoAuto(platform::leadingInteger<int>(c.userId.get(), 0));
}

void syncCurUserLogo(conn& c) {
  const int32_t oldStamp = c.oldCurUserLogoUpdateTime.load();
  const int32_t newStamp = c.newCurUserLogoUpdateTime.load();
  logf("%s,old time is %d, new time is %d", "-[LoginConn syncCurUserLogo]", oldStamp, newStamp);
  // The avatar is kept only when the server names a stamp and the stored one is at least as new.
  // With 50 and 50 nothing happens; a server stamp of 0 means unknown and leads to a download
  // whatever is stored.
  if (newStamp != 0 && oldStamp >= newStamp) return;
  StringUtil::deleteUserLogoIfExist(c.userId.get());
  logf("当前登录用户的头像时间戳有变化，启动下载");
  loginChainHooks()->downloadOwnAvatar();
}

// The order matters: saveCurUser opens the user's database for the later steps, saveUpdateTime has
// to precede getOrgInfo, which compares against the new company stamp, and both stamp sets must be
// in place before the profile and avatar checks.
void afterDownloadDbFile(conn& c, const LoginAnswer& a) {
  logf("%s", "-[LoginConn afterDownloadDbFile:]");
  saveCurUser(c, a);
  // Crew groups end some days after their flight: the expiry pass runs
  // once per login, before the conversation list is shown again.
  PublicServiceDAO::getDatabase()->deleteNotValidFltGroup();
  UserDefaults::setCompId(static_cast<int32_t>(a.companyId));
  StoredSysParams stored = saveSysParams(a);
  c.maxGroupMember = stored.maxGroupMember;
  // The context can be null when there is no connection; the interval is then skipped and 0
  // returned.
  c.withContext([&](_ConnCB* ctx) { return ctx ? CLIENT_SetAliveInterval(ctx, stored.aliveIntervalSeconds) : 0; });
  saveUpdateTime(c, a);
  getOrgInfo(c);
  c.setCurConnStatus();
  syncCurUserInfo(c);
  syncCurUserLogo(c);
  loginChainHooks()->startDirectorySync(c);
}

void processAcceptedLogin(conn& c, const _LoginAck& ack) {
  LoginAnswer a = readLoginAnswer(ack);
  c.isFirstProcessUserStateList = true;
  // LoginConn compares the previous last user with the new one before it calls this handler, so
  // overwriting the value here no longer disturbs that check.
  UserDefaults::setLastUserId(std::to_string(a.userId));
  UserDefaults::setLastUserAccount(UserDefaults::getUserAccount().value_or(""));
  OrvixUser::getDatabase()->saveCurUser();
  StringUtil::createFolderForPath(StringUtil::getFileDir());
  // The first login of this user on the device takes the whole directory
  // as a database from the file service (not from a server on port 9001).
  if (primaryPort() != 9001 && OrvixUser::getDatabase()->needDownloadOrgDb()) {
    const bool downloaded = OrgConn::getConn()->downloadOrgDb(c);
    // A failed download ends the chain only if the user has also left the online state (0) that
    // processLoginAck set. While still online, the chain goes on without the database.
    if (!downloaded && c.userStatus.load() != 0) return;
  }
  afterDownloadDbFile(c, a);
}

}  // namespace

void LoginChainHooks::startDirectorySync(conn& c) { OrgConn::getConn()->startDirectorySync(c); }

void LoginChainHooks::downloadOwnAvatar() { StringUtil::downloadCurUserLogo(); }

// Returns a shared pointer by value: a caller in the middle of a hook keeps its object alive even
// if setLoginChainHooks replaces it meanwhile.
std::shared_ptr<LoginChainHooks> loginChainHooks() {
  std::lock_guard<std::mutex> lock(loginChainHooksMutex());
  return installedHooks();
}

void setLoginChainHooks(std::shared_ptr<LoginChainHooks> hooks) {
  std::lock_guard<std::mutex> lock(loginChainHooksMutex());
  installedHooks() = hooks ? std::move(hooks) : std::make_shared<LoginChainHooks>();
}

void installLoginChain() { LoginConn::getConn()->setAcceptedHandler(processAcceptedLogin); }

void finishLoginChain(conn& c) {
  offlineHooks()->sendRcvOfflineMsgFinishNotify(c);
}

}  // namespace session
