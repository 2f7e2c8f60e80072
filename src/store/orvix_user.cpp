/*
 * Keeps one row per user with the account name, alert flags and sync time stamps, plus a table
 * with the server addresses, in a database file with its own connection. initDatabase has to open
 * the file first, and saveCurUser has to insert the user's row before the other setters, which are
 * plain updates and change nothing without it. The stamp savers take their values from the session
 * and write them to the current user's row. needDownloadOrgDb later reads those stamps to decide
 * on a full download, and saveUpdateTimeFromDownloadUserDb fills two of them from a downloaded
 * file.
 */
#include "store/orvix_user.h"

#include <filesystem>
#include <set>

#include "platform/deployment_settings.h"
#include "store/store_log.h"
#include "platform/checked_numbers.h"

using nlohmann::json;
using store::storeLog;

namespace {

constexpr int kDefaultSecondPort = 9001;
constexpr int kDefaultFileServerPort = 8080;
constexpr const char* kDefaultFileServerUrl = "/";

// A column name cannot be bound as a parameter and has to go into the SQL text, so the stamp
// setters accept only the names listed here. A new stamp column must be added both here and in
// createTable, otherwise saving it returns false.
const std::set<std::string>& stampColumns() {
  static const std::set<std::string> columns = {
      "comp_updatetime",        "dept_updatetime",          "emp_updatetime",
      "emp_dept_updatetime",    "vgroup_updatetime",        "rank_updatetime",
      "prof_updatetime",        "area_updatetime",          "black_list_updatetime",
      "default_common_emp_updatetime", "common_dept_updatetime", "common_emp_updatetime",
      "cur_user_info_updatetime", "cur_user_logo_updatetime", "emp_logo_updatetime",
      "robot_updatetime"};
  return columns;
}

// The file server defaults to the same host as the main server. The port is read only after
// contains has succeeded, because operator[] on a const json object must not be given a missing
// key. A port written as text, such as "9000", is not an integer and gives 8080.
ServerConfig defaultServerConfig() {
  const auto& settings = platform::DeploymentSettings::current();
  ServerConfig c;
  c.primaryServer = settings.imHost;
  c.primaryPort = settings.imPort;
  c.secondServer = settings.imSecondHost;
  c.secondPort = kDefaultSecondPort;
  c.fileServer = settings.imHost;
  c.fileServerPort = settings.raw.is_object() && settings.raw.contains("im_file_port") &&
                             settings.raw["im_file_port"].is_number_integer()
                         ? settings.raw["im_file_port"].get<int>()
                         : kDefaultFileServerPort;
  c.fileServerUrl = kDefaultFileServerUrl;
  return c;
}

// Checks the type first because get<std::string> throws on a null or a number; those and a missing
// column give an empty string.
std::string textOf(const json& row, const char* key) {
  auto it = row.find(key);
  return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Reads a column whether SQLite returned it as a number or as text. The caller's fallback applies
// to a missing column, a null and text handed to leadingInteger; a JSON number is converted with 0
// as its fallback instead.
int32_t intOf(const json& row, const char* key, int32_t fallback = 0) {
  auto it = row.find(key);
  if (it == row.end()) return fallback;
  if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
  if (it->is_string()) {
    return platform::leadingInteger<int32_t>(it->get<std::string>(), fallback);
  }
  return fallback;
}

}  // namespace

// Creates the shared object without opening the file; that waits for initDatabase.
std::shared_ptr<OrvixUser> OrvixUser::getDatabase() {
  static std::shared_ptr<OrvixUser> shared = std::make_shared<OrvixUser>();
  return shared;
}

// Closes first so that a repeated call does not leave the earlier connection open. createTable
// runs on _handle and therefore has to follow takeOwnedHandle.
void OrvixUser::initDatabase() {
  closeSqliteDatabase();
  takeOwnedHandle(openSqliteDatabaseAtPath(store::userDatabasePath().string()));
  createTable();
}

// Results are ignored, since the final "alter table" fails whenever robot_updatetime is already
// there; it serves an existing table without that column and must follow the create. The integer
// stamps start at 0, which needDownloadOrgDb reads as not synced. black_list_updatetime is text
// without a default and stays null until it is first saved.
void OrvixUser::createTable() {
  for (const char* sql : {
           "create table if not exists user_info(user_id INTEGER primary key, user_name TEXT, "
           "user_passwd TEXT, user_mail TEXT, comp_updatetime integer default 0, "
           "dept_updatetime integer default 0, emp_updatetime integer default 0, "
           "emp_dept_updatetime integer default 0, vgroup_updatetime integer default 0, "
           "user_msg_voice_flag INTEGER default 1, user_receiver_mode_flag INTEGER default 0, "
           "user_msg_vibrate_flag INTEGER default 0, user_wPurview INTEGER, rank_updatetime integer default 0, "
           "prof_updatetime integer default 0, area_updatetime integer default 0, black_list_updatetime text, "
           "default_common_emp_updatetime integer default 0, common_dept_updatetime integer default 0, "
           "common_emp_updatetime integer default 0, cur_user_info_updatetime integer default 0, "
           "cur_user_logo_updatetime integer default 0, emp_logo_updatetime integer default 0, "
           "robot_updatetime integer default 0)",
           "create table if not exists table_server_config(primary_server TEXT, primary_port INTEGER, "
           "second_server TEXT, second_port INTEGER, file_server TEXT, file_server_port INTEGER, "
           "file_server_url TEXT)",
           "alter table user_info add robot_updatetime integer default 0",
       }) {
    operateSqlDatabaseToResult(sql, _handle, nullptr);
  }
}

// Drops any rows gathered before a failure, so callers get a complete result or an empty array and
// cannot tell a failed query from one without matches.
json OrvixUser::querySql(const SqlStatement& sql) {
  json rows = json::array();
  if (!operateSqlDatabaseToResult(sql, _handle, &rows)) return json::array();
  return rows;
}

bool OrvixUser::runUpdate(const SqlStatement& sql) { return operateSqlDatabaseToResult(sql, _handle, nullptr); }

// Looks for the row first instead of using "insert or replace", which would delete the old row and
// reset its stamps and flags to their defaults. Neither branch stores a password.
void OrvixUser::saveCurUser() {
  std::string user_id = store::session().currentUserId();
  if (user_id.empty()) return;
  std::string account = store::session().storedAccount();
  json rows = querySql({"select user_id from user_info where user_id = ?", {user_id}});
  if (!rows.empty()) {
    // Also clears a password an older file may hold.
    runUpdate({"update user_info set user_name = ?, user_passwd = '' where user_id = ?", {account, user_id}});
  } else {
    // The columns not named here take their defaults: alert sound on, vibration and receiver mode
    // off, integer stamps 0. For such a new row needDownloadOrgDb answers true.
    runUpdate({"insert into user_info(user_id, user_name, user_passwd) values (?, ?, '')", {user_id, account}});
  }
}

bool OrvixUser::saveUpdateTimeWithKeyAndValue(const std::string& column, int64_t value) {
  if (!stampColumns().count(column)) return false;
  return runUpdate({"update user_info set " + store::quoteIdentifier(column) + " = ? where user_id = ?",
                    {value, store::session().currentUserId()}});
}

// For black_list_updatetime, whose stamp is text, but integer columns work too: SQLite's column
// affinity turns '1700' into the number 1700 when it is stored.
bool OrvixUser::saveTextUpdateTimeWithKeyAndValue(const std::string& column, const std::string& value) {
  if (!stampColumns().count(column)) return false;
  return runUpdate({"update user_info set " + store::quoteIdentifier(column) + " = ? where user_id = ?",
                    {value, store::session().currentUserId()}});
}

// An empty id, an unknown user and a failed query all give nullopt. The id is bound as text, and
// SQLite converts it to match the INTEGER column.
std::optional<json> OrvixUser::searchUserByUserid(const std::string& user_id) {
  if (user_id.empty()) return std::nullopt;
  json rows = querySql({"select * from user_info where user_id = ?", {user_id}});
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

// Returns null when there is no row. The password field is deliberately set empty and not read
// from the row.
std::shared_ptr<UserInfo> OrvixUser::searchUserObjectByUserid(const std::string& user_id) {
  auto row = searchUserByUserid(user_id);
  if (!row) return nullptr;
  auto info = std::make_shared<UserInfo>();
  info->voiceFlag = intOf(*row, "user_msg_voice_flag");
  info->vibrateFlag = intOf(*row, "user_msg_vibrate_flag");
  info->receiver_model_Flag = intOf(*row, "user_receiver_mode_flag");
  info->userName = textOf(*row, "user_name");
  info->userPasswd = std::string();
  info->userId = intOf(*row, "user_id");
  return info;
}

// The password is compared with the one the session holds, because saveCurUser keeps user_passwd
// empty. user_name is not unique in the table, so two users with the same account name give
// nullopt instead of an arbitrary one of them.
std::optional<json> OrvixUser::searchUserByAccountAndPasswd(const std::string& account,
                                                            const std::string& password) {
  json rows = querySql({"select * from user_info where user_name = ?", {account}});
  if (rows.size() != 1 || !store::session().storedPasswordMatches(password)) return std::nullopt;
  return rows[0];
}

// Returns -1 for an unknown account. Unlike searchUserByAccountAndPasswd, it takes the first row
// when several users share the name.
int OrvixUser::getUserIdByUserAccount(const std::string& account) {
  json rows = querySql({"select user_id from user_info where user_name = ?", {account}});
  if (rows.empty()) return -1;
  return intOf(rows[0], "user_id", -1);
}

// The column goes into the SQL text without passing stampColumns, so pass only fixed names, as the
// three setters below do.
void OrvixUser::updateFlag(const char* column, int flag, const std::string& user_id) {
  runUpdate({std::string("update user_info set ") + column + " = ? where user_id = ?", {flag, user_id}});
}

void OrvixUser::updateReceiverModeState(int flag, const std::string& user_id) {
  updateFlag("user_receiver_mode_flag", flag, user_id);
}
void OrvixUser::updateVoiceRemindState(int flag, const std::string& user_id) {
  updateFlag("user_msg_voice_flag", flag, user_id);
}
void OrvixUser::updateVibrateRemindState(int flag, const std::string& user_id) {
  updateFlag("user_msg_vibrate_flag", flag, user_id);
}

// Reads the row on each call, so a changed setting counts at once. Without a row for the current
// user the answer is false.
bool OrvixUser::needVoiceAlert() {
  auto info = searchUserObjectByUserid(store::session().currentUserId());
  return info && info->voiceFlag.get() == 1;
}

// The lock covers the query, the changes to the shared config and the copying of the return value,
// so a thread that takes the same mutex never sees, for instance, a new host with an old port.
// Without a connection the config already in memory is returned unchanged.
ServerConfig OrvixUser::getServerConfig() {
  std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
  ServerConfig& shared = ServerConfig::shareServerConfig();
  if (!_handle) return shared;
  json rows = querySql("select * from table_server_config");
  ServerConfig defaults = defaultServerConfig();
  // The first read stores the deployment defaults. From then on the stored row decides, and this
  // insert also provides the row that saveServerConfig updates.
  if (rows.empty()) {
    runUpdate({"insert into table_server_config(primary_server, primary_port, second_server, second_port, "
               "file_server, file_server_port, file_server_url) values (?, ?, ?, ?, ?, ?, ?)",
               {defaults.primaryServer, defaults.primaryPort, defaults.secondServer, defaults.secondPort,
                defaults.fileServer, defaults.fileServerPort, defaults.fileServerUrl}});
    shared = defaults;
  } else if (rows.size() == 1) {
    const json& row = rows[0];
    shared.primaryServer = textOf(row, "primary_server");
    shared.primaryPort = intOf(row, "primary_port");
    shared.secondServer = textOf(row, "second_server");
    shared.secondPort = intOf(row, "second_port");
    shared.fileServer = textOf(row, "file_server");
    shared.fileServerPort = intOf(row, "file_server_port");
    shared.fileServerUrl = textOf(row, "file_server_url");
    // Only the file server fields are filled in: a row with port 0 and an empty url yields 8080
    // and "/". The main and second server are used as stored, even when empty.
    if (shared.fileServer.empty()) shared.fileServer = defaults.fileServer;
    if (shared.fileServerPort == 0) shared.fileServerPort = kDefaultFileServerPort;
    if (shared.fileServerUrl.empty()) shared.fileServerUrl = kDefaultFileServerUrl;
  }
  return shared;
}

// Has no where clause because the table is meant to hold a single row; while it is empty, nothing
// is saved. The shared config in memory changes only at the next getServerConfig.
void OrvixUser::saveServerConfig(const ServerConfig& c) {
  runUpdate({"update table_server_config set primary_server = ?, primary_port = ?, second_server = ?, "
             "second_port = ?, file_server = ?, file_server_port = ?, file_server_url = ?",
             {c.primaryServer, c.primaryPort, c.secondServer, c.secondPort, c.fileServer, c.fileServerPort,
              c.fileServerUrl}});
}

// Copies the department and employee-department stamps from the downloaded file into the session
// and the user's own row. The file is deleted only after a successful read; if it cannot be opened
// or queried, it stays and the result is false. The error_code overloads keep file system errors
// from throwing.
bool OrvixUser::saveUpdateTimeFromDownloadUserDb() {
  auto path = store::downloadedUserDatabasePath(store::session().currentUserId());
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  KRVSqlite downloaded;
  // This handle is not passed to takeOwnedHandle, so each path after a successful open has to
  // close it itself.
  sqlite3* db = downloaded.openSqliteDatabaseAtPath(path.string());
  if (!db) return false;
  json rows = json::array();
  if (!downloaded.operateSqlDatabaseToResult("select * from user_info", db, &rows)) {
    storeLog("下载的orvix_user数据库无法读取");
    sqlite3_close_v2(db);
    return false;
  }
  // An empty user_info becomes an empty object, so both columns count as missing below and the
  // method still returns true.
  json first = rows.empty() ? json::object() : rows[0];
  struct Stamp {
    const char* column;
    const char* log_text;
    // Pointing to the session setter lets one loop handle both stamps; another one needs only a
    // further entry in the list.
    void (store::SessionContext::*set_old)(int32_t);
  };
  for (const Stamp& s : {Stamp{"dept_updatetime", "保存部门时间戳:", &store::SessionContext::setOldDeptUpdateTime},
                         Stamp{"emp_dept_updatetime", "保存员工与部门关系时间戳:",
                               &store::SessionContext::setOldEmpDeptUpdateTime}}) {
    // With 1700 in the file, the session's old stamp becomes 1700 and the user's row gets the same
    // value. When the column is missing, the session's old stamp becomes 0 and the row keeps what
    // it had.
    if (first.contains(s.column)) {
      int32_t value = intOf(first, s.column);
      (store::session().*s.set_old)(value);
      storeLog(s.log_text + std::to_string(value));
      saveTextUpdateTimeWithKeyAndValue(s.column, std::to_string(value));
    } else {
      (store::session().*s.set_old)(0);
    }
  }
  // Close before removing, since some platforms refuse to delete a file that is still open.
  sqlite3_close_v2(db);
  std::filesystem::remove(path, ec);
  return true;
}

// True without a user or a row, or when all three stamps are 0. A single non-zero stamp, say
// dept_updatetime 1700 with the others 0, makes it false.
bool OrvixUser::needDownloadOrgDb() {
  std::string user_id = store::session().currentUserId();
  if (user_id.empty()) return true;
  auto row = searchUserByUserid(user_id);
  if (!row) return true;
  return intOf(*row, "dept_updatetime") == 0 && intOf(*row, "emp_dept_updatetime") == 0 &&
         intOf(*row, "cur_user_info_updatetime") == 0;
}

// Resets two of the three stamps needDownloadOrgDb checks. A non-zero cur_user_info_updatetime
// remains, and that method then still answers false.
void OrvixUser::initOrgUpdateTime() {
  saveUpdateTimeWithKeyAndValue("dept_updatetime", 0);
  saveUpdateTimeWithKeyAndValue("emp_dept_updatetime", 0);
}

// The value comes from the session, so the session's stamp must be set before a saver is called.
// The int parameter of the savers below is ignored.
void OrvixUser::saveStamp(const char* column, store::SyncStamp which) {
  saveUpdateTimeWithKeyAndValue(column, store::session().syncStamp(which));
}

void OrvixUser::saveCompUpdateTime(int) { saveStamp("comp_updatetime", store::SyncStamp::Comp); }
// Besides saving, moves the session's old department stamp up to the new one, so the row and the
// session agree. The old stamp is 32 bits wide, so the value must not exceed 2147483647.
void OrvixUser::saveDeptUpdateTime(int) {
  int64_t stamp = store::session().syncStamp(store::SyncStamp::Dept);
  saveUpdateTimeWithKeyAndValue("dept_updatetime", stamp);
  store::session().setOldDeptUpdateTime(static_cast<int32_t>(stamp));
}
// Follows saveDeptUpdateTime, with the same 32-bit limit, for the links between employees and
// departments.
void OrvixUser::saveEmpDeptUpdateTime(int) {
  int64_t stamp = store::session().syncStamp(store::SyncStamp::EmpDept);
  saveUpdateTimeWithKeyAndValue("emp_dept_updatetime", stamp);
  store::session().setOldEmpDeptUpdateTime(static_cast<int32_t>(stamp));
}
void OrvixUser::saveEmpUpdateTime(int) { saveStamp("emp_updatetime", store::SyncStamp::Emp); }
void OrvixUser::saveVGroupUpdateTime(int) { saveStamp("vgroup_updatetime", store::SyncStamp::VGroup); }
void OrvixUser::saveRankUpdateTime(int) { saveStamp("rank_updatetime", store::SyncStamp::Rank); }
void OrvixUser::saveProfUpdateTime(int) { saveStamp("prof_updatetime", store::SyncStamp::Prof); }
void OrvixUser::saveAreaUpdateTime(int) { saveStamp("area_updatetime", store::SyncStamp::Area); }
// The only saver here whose session stamp is text, hence the text setter and no saveStamp.
void OrvixUser::saveBlacklistUpdateTime(int) {
  saveTextUpdateTimeWithKeyAndValue("black_list_updatetime", store::session().blacklistStamp());
}
// Default common contacts and the common contacts saved by saveCommomEmpUpdateTime have separate
// stamps, so syncing one does not mark the other as current.
void OrvixUser::saveDefaultCommomEmpUpdateTime() {
  saveStamp("default_common_emp_updatetime", store::SyncStamp::DefaultCommonEmp);
}
void OrvixUser::saveCommomEmpUpdateTime() { saveStamp("common_emp_updatetime", store::SyncStamp::CommonEmp); }
void OrvixUser::saveCommomDeptUpdateTime() { saveStamp("common_dept_updatetime", store::SyncStamp::CommonDept); }
void OrvixUser::saveCurUserInfoUpdateTime() {
  saveStamp("cur_user_info_updatetime", store::SyncStamp::CurUserInfo);
}
void OrvixUser::saveCurUserLogoUpdateTime() {
  saveStamp("cur_user_logo_updatetime", store::SyncStamp::CurUserLogo);
}
void OrvixUser::saveEmpLogoUpdateTime() { saveStamp("emp_logo_updatetime", store::SyncStamp::EmpLogo); }
void OrvixUser::saveRobotUpdateTime() { saveStamp("robot_updatetime", store::SyncStamp::Robot); }
