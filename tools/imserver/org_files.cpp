/*
 * Renders directory rows as text lines, writes the directory into new SQLite files and turns
 * packed files into bytes. Both database writers hand a fill callback to writeDatabase, which
 * opens the connection, lends it to the schema object and runs the callback inside one
 * transaction. The callback has to create the tables before it inserts rows through run. When a
 * step in that transaction fails, the file is removed, so a caller does not find a half-filled
 * database.
 */
#include "imserver/org_files.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include <sqlite3.h>

#include "store/krv_sqlite.h"
#include "store/orvix.h"
#include "store/orvix_user.h"
#include "util/zip_archive.h"

namespace imserver {

namespace {

namespace fs = std::filesystem;

// A field may hold neither the separator nor a line break.
std::string field(std::string s) {
  // Each forbidden character becomes one space, so the length stays the same and a name such as
  // "Sales|East" cannot add a column to its line.
  for (char& c : s) {
    if (c == '|' || c == '\n' || c == '\r') c = ' ';
  }
  return s;
}

// Runs one statement with bound values; the SQLite message when it fails.
bool run(sqlite3* db, const std::string& sql, const std::vector<nlohmann::json>& values, std::string* error) {
  // Starts as null because finalize runs on every path, and SQLite accepts a null statement there.
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
  if (rc == SQLITE_OK) rc = store::bindValues(stmt, values);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  sqlite3_finalize(stmt);
  // The statement is stepped once, so a row counts as success too and further rows are not read.
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
  if (error) *error = sql.substr(0, 40) + ": " + sqlite3_errmsg(db);
  return false;
}

// A keyed connection to a new file, lent to `store` while `fill` runs.
bool writeDatabase(KRVSqlite& store, const fs::path& path, std::string* error,
                   const std::function<bool(sqlite3*)>& fill) {
  std::error_code ec;
  // Removes an earlier file first, so the tables are created in an empty database and old rows
  // cannot mix with new ones.
  fs::remove(path, ec);
  sqlite3* db = store.openSqliteDatabaseAtPath(path.string());
  if (!db) {
    if (error) *error = "cannot open " + path.filename().string();
    return false;
  }
  // The table-creating methods take no connection argument, so the store must hold this handle
  // before the callback runs.
  store.setDbHandle(db);
  // The chain stops at the first failure: COMMIT is reached only when the callback returned true.
  // Otherwise closing the connection discards the open transaction.
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK && fill(db) &&
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Takes the handle back before closing, so the store does not keep a pointer to a closed
  // connection.
  store.setDbHandle(nullptr);
  sqlite3_close_v2(db);
  if (!ok) fs::remove(path, ec);
  return ok;
}

}  // namespace

std::string deptFileText(const std::vector<DeptEntry>& rows) {
  std::ostringstream out;
  for (const auto& d : rows) {
    // The conversion to unsigned makes a byte-sized update type print as digits; a stream would
    // write it as a character.
    out << d.id << '|' << d.parentId << '|' << field(d.name) << '|' << field(d.nameEng) << '|'
        << unsigned{d.updateType} << '|' << d.sort << '|' << field(d.tel) << '\n';
  }
  return out.str();
}

std::string linkFileText(const std::vector<EmpEntry>& rows) {
  std::ostringstream out;
  for (const auto& e : rows) {
    out << e.deptId << '|' << e.id << '|' << field(e.code) << '|' << field(e.name) << '|' << field(e.nameEng)
        << '|' << unsigned{e.sex} << '|' << e.sort << '|' << unsigned{e.updateType} << '\n';
  }
  return out.str();
}

// The order matters: tables and added columns come first, then the rows, and the employee counts
// last because they are computed from the link rows.
bool writeOrgDatabase(const Directory& dir, const fs::path& path, std::string* error) {
  Orvix schema;
  return writeDatabase(schema, path, error, [&](sqlite3* db) {
    schema.creatOrgAndConvTable();
    schema.createAdvanceQueryTable();
    schema.createIndexs();
    schema.addTormiColumns();
    if (!run(db, "insert into company(comp_id, comp_name) values (?, ?)", {dir.companyId, dir.companyName}, error)) {
      return false;
    }
    for (const auto& d : dir.depts) {
      // The last value fills sub_dept with the department's own id as text, so department 12 gets
      // "12" and no child ids.
      if (!run(db,
               "insert or replace into department(dept_id, dept_name, dept_name_eng, dept_parent, dept_comp_id, "
               "dept_sort, dept_tel, sub_dept) values (?, ?, ?, ?, ?, ?, ?, ?)",
               {d.id, d.name, d.nameEng, d.parentId, dir.companyId, d.sort, d.tel, std::to_string(d.id)}, error)) {
        return false;
      }
    }
    for (const auto& e : dir.emps) {
      // One directory entry gives two rows, the employee and the link to its department. The link
      // is written only if the employee row succeeded, and either failure ends the whole fill.
      if (!run(db,
               "insert or replace into employee(emp_id, emp_name, emp_name_eng, emp_code, emp_sex, emp_mail, "
               "emp_mobile, emp_tel, emp_title, emp_signature, emp_birthday, emp_comp_id, emp_dept_id, emp_status, "
               "emp_login_type, emp_logo, emp_info_flag) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 2, 0, '0', 'N')",
               {e.id, e.name, e.nameEng, e.code, e.sex, e.mail, e.mobile, e.tel, e.title, e.signature, e.birthday,
                dir.companyId, e.deptId},
               error) ||
          !run(db,
               "insert or replace into emp_dept(emp_id, dept_id, emp_title, rank_id, prof_id, area_id, emp_sort) "
               "values (?, ?, ?, ?, ?, ?, ?)",
               {e.id, e.deptId, e.title, e.rankId, e.professionId, e.areaId, e.sort}, error)) {
        return false;
      }
    }
    // Counts only employees linked directly to a department. Those of child departments are not
    // added, and a department without links gets 0.
    return run(db,
               "update department set emp_count = (select count(*) from emp_dept "
               "where emp_dept.dept_id = department.dept_id)",
               {}, error);
  });
}

bool writeUserDatabase(const Directory& dir, uint32_t userId, const std::string& account, const fs::path& path,
                       std::string* error) {
  OrvixUser users;
  return writeDatabase(users, path, error, [&](sqlite3* db) {
    users.createTable();
    // The stamps are the directory's own values. The user id is written as given, without looking
    // it up among the directory's employees.
    return run(db,
               "insert into user_info(user_id, user_name, user_passwd, dept_updatetime, emp_dept_updatetime) "
               "values (?, ?, '', ?, ?)",
               {userId, account, dir.deptStamp, dir.linkStamp}, error);
  });
}

std::optional<std::string> zipArchiveBytes(const fs::path& archive, const std::string& password,
                                           const std::vector<std::pair<std::string, fs::path>>& files) {
  // The writer's result must equal the number of files asked for, so an archive that lacks one of
  // them counts as a failure.
  if (util::writeZipArchive(archive, password, files) != files.size()) return std::nullopt;
  std::ifstream in(archive, std::ios::binary);
  if (!in) return std::nullopt;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Closed before the removal because Windows does not normally delete a file that is still open.
  // The bytes are in memory by then, so a failed removal does not change the result.
  in.close();
  std::error_code ec;
  fs::remove(archive, ec);
  return bytes;
}

}  // namespace imserver
