// The file road of the directory: the zipped text files of the sync mode
// and the whole-database download of a first login. Everything the file
// service hands over is unpacked into a scratch folder of its own inside
// the user's folder (entry names must be plain base names), checked, and
// only then used; the scratch folder and the archive go at the end of the
// step whatever its outcome.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/clock.h"
#include "platform/deployment_settings.h"
#include "platform/private_files.h"
#include "session/conn.h"
#include "session/directory/directory_tunables.h"
#include "session/directory/org_conn.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/krv_sqlite.h"
#include "store/orvix_user.h"
#include "store/records/server_config.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/zip_archive.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

int64_t nowMillis() { return platform::Clock::current().wallMillis(); }

// A fresh folder inside `parent`, removed with everything in it when the
// object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& parent) {
    // mkdtemp overwrites the six X characters in the buffer it is given, so pattern must be
    // writable and holds the real folder name afterwards. On failure path_ stays empty, which is
    // what ok() reports.
    std::string pattern = (parent / ".org-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScratchFolder() {
    // The error_code overload keeps the destructor from throwing, and the emptiness test skips the
    // removal when no folder was made.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  // A copy would own the same folder, and whichever object died first would delete it under the
  // other.
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  bool ok() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The downloaded databases become the user's own: private from the start.
bool writeFile(const fs::path& path, const std::string& bytes) {
  std::FILE* out = platform::openPrivateFile(path, "wb");
  if (out == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose stands first in the expression so that the handle is closed even after a short write.
  // Its result counts too, because buffered bytes may only fail to reach the disk at this point.
  return std::fclose(out) == 0 && written;
}

std::optional<std::string> readFile(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // The bound is applied again to the unpacked text, since a small archive can unpack to a far
  // larger file. A missing file ends here as well, through ec.
  if (ec || size > session::kDirectoryDownloadMaxBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // The stream is in a failed state without end-of-file when the file could not be opened. An
  // empty file does not fail here: inserting an empty buffer marks text as failed, not in, so the
  // result is an empty string.
  if (!in && !in.eof()) return std::nullopt;
  return text.str();
}

// A directory file of a large company takes a while: only a stall of the
// request's time-out ends it, and a body past the bound is refused.
std::optional<std::string> fetch(const std::string& url) {
  util::DownloadOptions options;
  options.kind = util::FetchKind::kDirectoryFile;
  options.idleTimeoutSeconds = StringUtil::getRequestTimeout();
  options.maxBytes = session::kDirectoryDownloadMaxBytes;
  auto body = util::httpDownload(url, options);
  if (!body || body->empty()) return std::nullopt;
  return body;
}

// The underscore after "dept" keeps the two kinds of file apart: "a_dept_1.txt" passes,
// "a_deptuser_1.txt" does not. fileStep uses this test twice, as the filter for unpacking and to
// find the unpacked file.
bool isDeptFileName(const std::string& name) {
  return name.find("_dept_") != std::string::npos && name.size() > 4 && name.ends_with(".txt");
}

bool isLinkFileName(const std::string& name) {
  return name.find("_deptuser_") != std::string::npos && name.size() > 4 && name.ends_with(".txt");
}

// The first regular file below `folder` whose name passes.
std::optional<fs::path> findFile(const fs::path& folder, bool (*accept)(const std::string&)) {
  // A folder that cannot be opened sets ec, so the loop never starts and the result is the same as
  // for no match. The iteration order is unspecified, so with several matching files any of them
  // may be returned.
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && accept(it->path().filename().string())) return it->path();
  }
  return std::nullopt;
}

// Accepts both line endings and drops blank lines: "a\r\n\r\nb" gives "a" and "b". The last line
// counts even without a line break after it.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(std::move(line));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Empty fields are kept so that positions stay fixed: "5||Sales" gives "5", "" and "Sales". A bar
// at the end adds one more empty field, which matters to callers that test the field count.
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string::size_type start = 0;
  while (true) {
    auto bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return fields;
}

// A whole decimal number (sign allowed) that fits 32 bits.
std::optional<int32_t> intField(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would reject a good number.
  errno = 0;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  // The end pointer must reach the end of the text, so "12a" is refused. 2147483648 reads well as
  // a long long but is refused for not fitting 32 bits.
  if (errno != 0 || end != text.c_str() + text.size() || v < INT32_MIN || v > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(v);
}

// The downloaded database opens with the deployment's key and has the
// directory tables.
bool isUsableOrgDatabase(const fs::path& path) {
  // Three tests must pass: the file opens, the query finds all three table names, and SQLite's own
  // integrity check is good. The caller runs this before it touches the user's data.
  KRVSqlite probe;
  sqlite3* db = probe.openSqliteDatabaseAtPath(path.string());
  if (!db) return false;
  json rows = json::array();
  const bool read = probe.operateSqlDatabaseToResult(
      "select name from sqlite_master where type = 'table' and name in ('department', 'employee', 'emp_dept')", db,
      &rows);
  json check = json::array();
  const bool sound = read && probe.operateSqlDatabaseToResult("pragma quick_check", db, &check);
  sqlite3_close_v2(db);
  // quick_check answers a sound database with the single row "ok" and a damaged one with rows
  // describing the problems. If the check did not run, the array is empty and the size test fails.
  bool ok = check.size() == 1 && check[0].is_object() && check[0].value("quick_check", "") == "ok";
  return read && sound && ok && rows.is_array() && rows.size() == 3;
}

// isUsableOrgDatabase looks for these same names and expects three rows, so a change to this list
// has to be made there too.
constexpr const char* kDirectoryTables[] = {"department", "employee", "emp_dept"};

// Copies the rows of the directory tables from one database into the
// other, each table emptied first; all in one transaction of the
// destination, rolled back on any failure.
bool importDirectoryTables(const fs::path& from, const fs::path& into) {
  KRVSqlite source, destination;
  sqlite3* src = source.openSqliteDatabaseAtPath(from.string());
  sqlite3* dst = destination.openSqliteDatabaseAtPath(into.string());
  // Declared before the null test, so that when only one of the two databases opens its handle is
  // still closed. It also covers each later return.
  struct Close {
    sqlite3* a;
    sqlite3* b;
    ~Close() {
      if (a) sqlite3_close_v2(a);
      if (b) sqlite3_close_v2(b);
    }
  } close{src, dst};
  if (!src || !dst) return false;
  // IMMEDIATE takes the write lock at once, so a competing writer makes the import fail here,
  // before any row is deleted.
  if (sqlite3_exec(dst, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
  bool ok = true;
  for (const char* table : kDirectoryTables) {
    const std::string name = store::quoteIdentifier(table);
    ok = sqlite3_exec(dst, ("delete from " + name).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* select = nullptr;
    ok = ok && sqlite3_prepare_v2(src, ("select * from " + name).c_str(), -1, &select, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    if (ok) {
      // The insert is built from the source's column names, so the column order of the two
      // databases may differ. A source with the columns id and name gives "(id,name) values
      // (?,?)", with the names quoted. A column the destination does not have makes the prepare
      // fail, and the whole import is rolled back.
      const int columns = sqlite3_column_count(select);
      std::string sql = "insert or replace into " + name + "(", params;
      for (int i = 0; i < columns; ++i) {
        sql += (i ? "," : "") + store::quoteIdentifier(sqlite3_column_name(select, i));
        params += (i ? ",?" : "?");
      }
      sql += ") values (" + params + ")";
      ok = columns > 0 && sqlite3_prepare_v2(dst, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
      int rc = SQLITE_ROW;
      while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
        // Result columns count from 0 and parameters from 1, hence i + 1. Binding the value itself
        // carries its type over, including null and blobs.
        for (int i = 0; i < columns; ++i) sqlite3_bind_value(insert, i + 1, sqlite3_column_value(select, i));
        ok = sqlite3_step(insert) == SQLITE_DONE;
        // The statement must be reset before new values can be bound for the next row.
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
      }
      // The loop also ends when reading the source fails. Without this test a half-read table
      // would pass as complete and be committed.
      ok = ok && rc == SQLITE_DONE;
    }
    // Finalizing comes before COMMIT or ROLLBACK so that no statement is still open then. A null
    // statement is accepted, so failures halfway through preparation need no branch of their own.
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    if (!ok) break;
  }
  // A failed COMMIT falls through to the ROLLBACK, so the old rows stay in that case too.
  if (ok && sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
  sqlite3_exec(dst, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

// The signed query of the file service ("&uid=..." becomes the query).
std::string signedDownloadQuery() {
  std::string query = StringUtil::getDownloadAddStr("");
  if (!query.empty() && query[0] == '&') query[0] = '?';
  return query;
}

// A whole database may take long: only a stall times out (and is tried
// again).
util::DownloadOptions databaseDownloadOptions() {
  util::DownloadOptions options;
  options.kind = util::FetchKind::kDirectoryDatabase;
  options.idleTimeoutSeconds = StringUtil::getRequestTimeout();
  options.retriesOnTimeout = session::kOrgDbDownloadRetries;
  options.maxBytes = session::kDirectoryDownloadMaxBytes;
  return options;
}

}  // namespace

// Does one part of the file road from start to end: download, write the archive, unpack, find the
// text file, parse and store. The sync answer supplies the address and password for the chosen
// part; without a stored answer nothing is tried. False covers every failure on the way, including
// a file without usable rows.
bool OrgConn::fileStep(conn& c, bool depts) {
  auto ack = orgSyncTypeAck();
  if (!ack) return false;
  const std::string url = depts ? ack->filePathDept : ack->filePathEmpDept;
  const std::string password = depts ? ack->filePasswordDept : ack->filePasswordEmpDept;
  time_start_ = nowMillis() / 1000;
  const fs::path folder = StringUtil::getFileDir();
  const fs::path archive = folder / (depts ? "dept.zip" : "emp_dept.zip");
  auto body = fetch(url);
  if (!body) {
    session::logf("%s", depts ? "部门文件下载失败" : "员工与部门关系文件下载失败");
    return false;
  }
  // Declared before the archive is written, so a partly written archive is removed as well.
  struct RemoveArchive {
    fs::path path;
    ~RemoveArchive() {
      std::error_code ec;
      fs::remove(path, ec);
    }
  } removeArchive{archive};
  if (!writeFile(archive, *body)) return false;
  ScratchFolder scratch(folder);
  if (!scratch.ok()) return false;
  const auto result = util::extractZipArchive(archive, password, scratch.path(), depts ? isDeptFileName : isLinkFileName);
  if (result != util::ExtractResult::kOk) {
    session::logf("%s", depts ? "部门文件解压失败" : "员工与部门关系文件解压失败");
    return false;
  }
  auto text = findFile(scratch.path(), depts ? isDeptFileName : isLinkFileName);
  if (!text) return false;
  if (depts) {
    session::logf("解压后的部门文件路径为%s", text->filename().c_str());
    return parseAndSaveDeptData(c, *text);
  }
  session::logf("解压后的员工与部门关系文件路径为%s", text->filename().c_str());
  return parseAndSaveEmpDeptData(c, *text);
}

// Gathers all readable lines first and stores them in one call. "12|3|Sales|Sales|1|5|100" becomes
// dept_id "12", dept_parent "3", update_type 1, dept_sort "5" and dept_tel "100"; fields after the
// seventh are ignored.
bool OrgConn::parseAndSaveDeptData(conn& c, const fs::path& file) {
  const int64_t start = nowMillis();
  auto text = readFile(file);
  json rows = json::array();
  if (text) {
    for (const std::string& line : splitLines(*text)) {
      auto f = splitFields(line);
      if (f.size() < 7) continue;
      auto id = intField(f[0]);
      auto parent = intField(f[1]);
      auto kind = intField(f[4]);
      if (!id || !parent || !kind) continue;  // a line whose numbers do not read is skipped
      // The ids go through a number and back, so "007" is stored as "7", while the sort and
      // telephone fields stay as they were read.
      rows.push_back(json{{"dept_id", std::to_string(*id)},
                          {"dept_parent", std::to_string(*parent)},
                          {"dept_name", f[2]},
                          {"dept_name_eng", f[3]},
                          {"update_type", *kind},
                          {"dept_sort", f[5]},
                          {"dept_tel", f[6]},
                          {"sub_dept", std::to_string(*id)}});
    }
  }
  session::logf("需要时间:%lld,解析出来的部门数:%d", static_cast<long long>(nowMillis() - start),
                static_cast<int>(rows.size()));
  // An unreadable file and a file without a single good line both end here, before the
  // connection's stamp is touched.
  if (rows.empty()) {
    session::logf("解析出来的部门数据为空");
    return false;
  }
  auto ack = orgSyncTypeAck();
  // The connection carries the file's own stamp while the rows are saved, and gets the login's
  // back if saving fails. With a login stamp of 200 and a file stamp of 180, it holds 180 during
  // the save and 200 again after a failure. Without a sync answer the login's stamp is used
  // throughout.
  const int32_t loginStamp = c.deptUpdateTime.load();
  if (ack) c.deptUpdateTime = ack->updateTimeDept;
  if (!saveDeptRows(c, rows)) {
    c.deptUpdateTime = loginStamp;
    session::logf("保存部门失败");
    return false;
  }
  return true;
}

// Works like parseAndSaveDeptData, but for links: skip what does not read, then store everything
// in one call.
bool OrgConn::parseAndSaveEmpDeptData(conn& c, const fs::path& file) {
  const int64_t start = nowMillis();
  auto text = readFile(file);
  std::vector<EmpDeptDL> links;
  if (text) {
    for (const std::string& line : splitLines(*text)) {
      auto f = splitFields(line);
      if (f.size() < 7) continue;
      auto dept = intField(f[0]);
      auto emp = intField(f[1]);
      auto sex = intField(f[5]);
      auto sort = intField(f[6]);
      // The eighth field may be absent: a line of seven fields gets change kind 0. When it is
      // present it must read as a number, or the line is skipped.
      std::optional<int32_t> kind = f.size() >= 8 ? intField(f[7]) : std::optional<int32_t>(0);
      if (!dept || !emp || !sex || !sort || !kind) continue;
      EmpDeptDL link;
      link.deptId = *dept;
      link.empId = *emp;
      link.empCode = f[2];
      link.empName = f[3];
      link.empNameEng = f[4];
      link.empSex = *sex;
      link.empSort = *sort;
      link.updateType = *kind;
      link.empLogo = "0";
      links.push_back(std::move(link));
    }
  }
  session::logf("需要时间:%lld,解析出来的员工与部门关系总数:%d", static_cast<long long>(nowMillis() - start),
                static_cast<int>(links.size()));
  if (links.empty()) {
    session::logf("解析出来的员工与部门关系数据为空");
    return false;
  }
  auto ack = orgSyncTypeAck();
  // The same exchange of stamps as for the departments, on the stamp of the links.
  const int32_t loginStamp = c.empDeptUpdateTime.load();
  if (ack) c.empDeptUpdateTime = ack->updateTimeEmpDept;
  if (!saveLinkRows(c, links)) {
    c.empDeptUpdateTime = loginStamp;
    session::logf("保存员工部门失败");
    return false;
  }
  return true;
}

// The file at the target path moves through three names: the current copy goes to ".old", the
// download arrives as ".part" and is then renamed to the target. Each failure after the current
// copy was set aside goes through restoreOld.
bool OrgConn::downloadOrgUserDb() {
  session::logf("%s", "-[LoginConn downloadOrgUserDb]");
  const fs::path target = StringUtil::getDownloadorvixUserDbPath();
  std::error_code ec;
  // An old copy is set aside, not dropped, until the new one has proved to
  // be a database.
  const fs::path old_copy = target.string() + ".old";
  fs::remove(old_copy, ec);
  if (fs::exists(target, ec)) fs::rename(target, old_copy, ec);
  // Does nothing when there was no earlier copy. Otherwise the rename also replaces whatever lies
  // at the target.
  auto restoreOld = [&] {
    std::error_code ignored;
    if (fs::exists(old_copy, ignored)) fs::rename(old_copy, target, ignored);
  };
  auto body = util::httpDownload(ServerConfig::getOrgUserDbDownloadUrl() + signedDownloadQuery(),
                                 databaseDownloadOptions());
  // Written beside its place and moved there whole, so a cut download is
  // never read as the server's copy.
  const fs::path partial = target.string() + ".part";
  if (!body || body->empty() || !writeFile(partial, *body)) {
    fs::remove(partial, ec);
    restoreOld();
    session::logf("下载user db 文件失败");
    return false;
  }
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    restoreOld();
    session::logf("下载user db 文件失败");
    return false;
  }
  session::logf("数据库文件已经下载%s", target.filename().c_str());
  // The call takes no path, so the download must already be in its final place before its stamps
  // can be read.
  if (!OrvixUser::getDatabase()->saveUpdateTimeFromDownloadUserDb()) {
    // Served, but not a database (an error page, a wrong key).
    fs::remove(target, ec);
    restoreOld();
    session::logf("下载user db 文件失败");
    return false;
  }
  if (fs::exists(old_copy, ec)) {
    session::logf("删除旧的orvix_user数据库文件");
    fs::remove(old_copy, ec);
  }
  return true;
}

// The order protects the existing data: download, unpack and check all happen in the scratch
// folder, and the user's database is touched only after isUsableOrgDatabase has passed. State 2
// and the tips set at the start are not reset on any return from here.
bool OrgConn::downloadOrgDb(conn& c) {
  session::logf("%s", "-[LoginConn downloadOrgDb]");
  const int32_t started = c.getCurrentTime();
  c.setConnStatus(2);
  c.setDownloadOrgTips(StringUtil::getLocalizableString("conn_download_org"));
  const fs::path folder = StringUtil::getFileDir();
  // Renames are used further down to put the files in place, and a rename cannot cross
  // filesystems, so the scratch folder has to be on the same one as the databases.
  ScratchFolder scratch(folder);
  if (!scratch.ok()) return false;
  // The archive is taken as the service stores it.
  util::DownloadOptions options = databaseDownloadOptions();
  options.acceptCompressed = false;
  const std::string tips = StringUtil::getLocalizableString("conn_download_org");
  // c and tips are captured by reference, so the callback may run only while httpDownload below
  // has not returned. A part of 0.42 adds "42%" to the tips.
  options.progress = [&c, &tips](float part) {
    const double percent = static_cast<double>(part) * 100.0;
    session::logf("下载数据库文件进度%.0f", percent);
    char text[16];
    std::snprintf(text, sizeof text, "%.0f%%", percent);
    c.setDownloadOrgTips(tips + text);
  };
  auto body = util::httpDownload(ServerConfig::getOrgDbDownloadUrl() + signedDownloadQuery(), options);
  if (!body || body->empty()) {
    session::logf("下载数据库文件失败");
    return false;
  }
  // This archive lies inside the scratch folder and goes with it, so it needs no removal of its
  // own, unlike the one in fileStep.
  const fs::path archive = scratch.path() / "Orvix_encrypt.zip";
  if (!writeFile(archive, *body)) return false;
  session::logf("数据库文件已经下载%s", archive.filename().c_str());
  session::logf("下载通讯录数据库文件需要时间:%d", static_cast<int>(c.getCurrentTime() - started));
  const auto result = util::extractZipArchive(archive, platform::DeploymentSettings::current().archivePassword,
                                              scratch.path(), std::set<std::string>{"orvix.sqlite", "orvix_user.sqlite"});
  const fs::path newDb = scratch.path() / "orvix.sqlite";
  const fs::path newUserDb = scratch.path() / "orvix_user.sqlite";
  std::error_code ec;
  // Both databases must be there: one brings the directory rows, the other their stamps.
  if (result != util::ExtractResult::kOk || !fs::exists(newDb, ec) || !fs::exists(newUserDb, ec)) {
    session::logf("解压数据库文件失败");
    return false;
  }
  if (!isUsableOrgDatabase(newDb)) {
    session::logf("下载的数据库文件无法使用，保留原有数据");
    return false;
  }
  const fs::path dbPath = StringUtil::getDataDbFilePath();
  if (fs::exists(dbPath, ec)) {
    // The user's database stays (conversations and all): the directory
    // tables of the download replace its own in one transaction.
    if (!importDirectoryTables(newDb, dbPath)) {
      session::logf("导入通讯录数据失败，保留原有数据");
      return false;
    }
  } else {
    auto db = OrvixDAO::getDatabase();
    // The shared handle is closed before another file takes this path, so that it does not stay
    // tied to the earlier one.
    db->closeSqliteDatabase();
    db->setLastUserId("");
    // SQLite finds these companion files by the database's name. Leftovers of an earlier database
    // could be applied to the new file and damage it.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) fs::remove(dbPath.string() + suffix, ec);
    fs::rename(newDb, dbPath, ec);
    if (ec) {
      session::logf("替换数据库文件失败");
      return false;
    }
  }
  // The stamps come last: every failing return above leaves them unread, so the stored ones never
  // run ahead of the directory rows.
  fs::rename(newUserDb, StringUtil::getDownloadorvixUserDbPath(), ec);
  if (!ec && !OrvixUser::getDatabase()->saveUpdateTimeFromDownloadUserDb()) {
    fs::remove(StringUtil::getDownloadorvixUserDbPath(), ec);  // not a database: nothing to read later
  }
  return true;
}
