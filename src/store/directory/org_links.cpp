// Employee-department links, presence and the in-memory employee table.
#include "platform/clock.h"
#include "store/directory/name_pinyin.h"
#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

int64_t linksNowSeconds() { return platform::Clock::current().wallMillis() / 1000; }

// An employee as the link sync knows him: offline, details not loaded;
// every detail column returns to its default so it is fetched again.
constexpr const char* kEmpWrite =
    "replace into employee(emp_id, emp_code, emp_dept_id, emp_status, emp_info_flag, emp_name, emp_name_eng, "
    "emp_logo, emp_sex, emp_pinyin, emp_pinyin_all, emp_pinyin_simple) "
    "values (?, ?, ?, 2, 'N', ?, ?, ?, ?, ?, ?, ?)";
// The link: the sync's columns are set; the permission store's marks
// (permission, is_special) stay.
constexpr const char* kLinkWrite =
    "insert into emp_dept(emp_id, dept_id, rank_id, prof_id, area_id, emp_sort) values (?, ?, ?, ?, ?, ?) "
    "on conflict(emp_id, dept_id) do update set rank_id = excluded.rank_id, prof_id = excluded.prof_id, "
    "area_id = excluded.area_id, emp_sort = excluded.emp_sort, emp_title = NULL";

// SQLite returns a null pointer for a NULL column, and building a std::string from that is
// undefined, so NULL becomes an empty string here.
std::string columnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

// The counterpart of seperateAndDeleteDepts for links: updateType 3 is deleted at once in its own
// transaction, and the rest is returned in order for writing. With nothing to delete, ok is true.
std::vector<EmpDeptDL> OrgDAO::seperateAndDeleteEmpDepts(const std::vector<EmpDeptDL>& links, bool* ok) {
  std::vector<EmpDeptDL> writes;
  std::vector<EmpDeptDL> deletes;
  for (const EmpDeptDL& link : links) (link.updateType == 3 ? deletes : writes).push_back(link);
  bool deleted = deletes.empty() || delEmpDeptsWithTransaction(deletes);
  if (ok) *ok = deleted;
  storeLog("-[OrgDAO seperateAndDeleteEmpDepts:],addorupdate " + std::to_string(writes.size()) + " ,delete " +
           std::to_string(deletes.size()));
  return writes;
}

// Commits the deletes first and then writes employees and links in a second transaction. A failed
// delete ends the call before any write, and a sync that holds deletes alone returns true without
// starting a second batch.
bool OrgDAO::saveEmpDepts(const std::vector<EmpDeptDL>& links) {
  int64_t start = linksNowSeconds();
  bool deleted = true;
  std::vector<EmpDeptDL> writes = seperateAndDeleteEmpDepts(links, &deleted);
  storeLog("addOrUpdateRecords time is " + std::to_string(linksNowSeconds() - start));
  if (!deleted) return false;
  if (writes.empty()) return true;
  storeLog("-[OrgDAO saveEmpDepts:]");
  if (!_handle) storeLog("_handle is null");
  int32_t user = store::idValue(conn_->userId());
  std::vector<SqlStatement> statements;
  statements.reserve(writes.size() * 2);
  for (const EmpDeptDL& link : writes) {
    // Another employee's row is replaced as a whole, which sets him offline and asks for his
    // details again. The current user's row gets just the new department, so his own profile and
    // status survive the sync.
    if (link.empId != user) {
      store::NamePinyin pinyin = store::directoryNamePinyin(link.empName);
      // An employee with several links is written once per link and ends with the last department
      // in emp_dept_id: the links 42/7 and 42/9 leave 9 there, while both links are stored.
      statements.push_back({kEmpWrite,
                            {link.empId, link.empCode, link.deptId, link.empName, link.empNameEng, link.empLogo,
                             link.empSex, pinyin.pinyin_all_with_space, pinyin.pinyin_all, pinyin.pinyin_simple}});
    } else {
      statements.push_back({"update employee set emp_dept_id = ? where emp_id = ?", {link.deptId, link.empId}});
    }
    statements.push_back(
        {kLinkWrite, {link.empId, link.deptId, link.rankId, link.profId, link.areaId, link.empSort}});
  }
  // The batch uses at most three different statement texts, so runBatch prepares no more than
  // three statements however many links there are.
  bool ok = runBatch(statements, "-[OrgDAO saveEmpDepts:]");
  storeLog("保存员工与部门关系耗时:" + std::to_string(linksNowSeconds() - start) + "s");
  return ok;
}

// Removes the links only; the employee rows stay, even for someone whose last department is
// removed here.
bool OrgDAO::delEmpDeptsWithTransaction(const std::vector<EmpDeptDL>& links) {
  std::vector<SqlStatement> statements;
  for (const EmpDeptDL& link : links) {
    statements.push_back({"delete from emp_dept where emp_id = ? and dept_id = ?", {link.empId, link.deptId}});
  }
  return runBatch(statements, "-[OrgDAO delEmpDeptsWithTransaction:]");
}

// Deletes link by link with no shared transaction. A record with an empty employee or department
// id fails the lookup and is skipped.
void OrgDAO::delEmpDepts(const json& links) {
  if (!links.is_array()) return;
  for (const json& link : links) {
    std::string emp = rowText(link, "emp_id");
    std::string dept = rowText(link, "dept_id");
    if (!searchEmpDept(emp, dept)) continue;
    run({"delete from emp_dept where emp_id = ? and dept_id = ?", {emp, dept}});
  }
}

std::optional<json> OrgDAO::searchEmpDept(const std::string& emp_id, const std::string& dept_id) {
  if (emp_id.empty() || dept_id.empty()) return std::nullopt;
  json rows = querySql({"select * from emp_dept where emp_id = ? and dept_id = ?", {emp_id, dept_id}});
  if (rows.size() != 1) return std::nullopt;
  return rows[0];
}

// Writes status and login type to the database; the in-memory records are not touched here. A
// single record runs without a transaction, and in a batch a failing record does not stop the
// others.
void OrgDAO::updateEmpStatus(const json& statuses) {
  if (!statuses.is_array()) return;
  auto statement = [](const json& record) {
    return SqlStatement{"update employee set emp_status = ?, emp_login_type = ? where emp_id = ?",
                        {rowInt(record, "emp_status"), rowInt(record, "emp_login_type"), rowInt(record, "emp_id")}};
  };
  if (statuses.size() == 1) {
    run(statement(statuses[0]));
    return;
  }
  TransactionScope transaction(*this);
  const bool batch = transaction.begun();  // gave up: record by record, as addEmp
  for (const json& record : statuses) run(statement(record));
  if (batch) commitTransaction();
}

// Only rows with status 0 or 1 are changed, to status 2 and login type 3; other rows keep both
// values. As with updateEmpStatus, the loaded records are not changed here.
void OrgDAO::setAllEmpsToOffline() {
  run("update employee set emp_status = 2, emp_login_type = 3 where emp_status in (0, 1)");
}

// Leaves emp_login_type as it was, unlike updateEmpStatus, which sets both columns.
void OrgDAO::updateUserStatusAndStatus(const std::string& emp_id, int32_t status) {
  run({"update employee set emp_status = ? where emp_id = ?", {status, emp_id}});
}

// Counts links and not people: an employee in two departments counts twice, and a link without an
// employee row is not counted.
int32_t OrgDAO::getDeptEmpCount() {
  json rows = querySql(
      "select count(*) as n from emp_dept a join employee b on a.emp_id = b.emp_id");
  return rows.empty() ? 0 : rowInt(rows[0], "n");
}

// Loads one record per department link, so an employee in two departments appears twice in the
// list with different emp_dept values. List and tables are built aside, marked and then published.
// Without a handle, or when the prepare fails, empty collections are published.
void OrgDAO::getEmployeeList() {
  auto list = std::make_shared<store::EmpList>();
  std::vector<store::EmpTable::value_type> by_link, by_account;
  sqlite3_stmt* stmt = nullptr;
  {
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    if (_handle) {
      sqlite3_prepare_v2(_handle,
                         "select b.emp_id, b.emp_status, b.emp_name, b.emp_name_eng, b.emp_sex, a.dept_id, "
                         "b.emp_code, b.emp_login_type from emp_dept a join employee b on a.emp_id = b.emp_id "
                         "order by a.emp_sort desc, b.emp_code asc",
                         -1, &stmt, nullptr);
    }
  }
  // Every record but the special ones (below) has the default permission,
  // 0: one model serves them all.
  auto every_right = std::make_shared<PermissionModel>();
  // This model is shared by the records created below, so its permission must not be changed
  // later; markSpecialEmps gives a record a new model instead.
  every_right->setPermission(0);
  while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
    auto emp = std::make_shared<Emp>(every_right);
    emp->setEmpId(sqlite3_column_int(stmt, 0));
    emp->setEmp_status(sqlite3_column_int(stmt, 1));
    emp->setEmp_name(columnText(stmt, 2));
    emp->empNameEng = columnText(stmt, 3);
    emp->emp_sex = sqlite3_column_int(stmt, 4);
    emp->emp_dept = sqlite3_column_int(stmt, 5);
    emp->empCode = columnText(stmt, 6);
    emp->setLoginType(sqlite3_column_int(stmt, 7));
    emp->isSpecial = false;
    list->push_back(emp);
    // Employee 42 in department 7 is filed under "42_7", the form that markSpecialEmps and
    // getEmpFromMemoryByEmpCode look up.
    by_link.emplace_back(std::to_string(emp->emp_id()) + "_" + std::to_string(emp->emp_dept), emp);
    by_account.emplace_back(emp->empCode, emp);
  }
  {
    std::lock_guard<store::StatementMutex> lock(add_mutex);
    sqlite3_finalize(stmt);
  }
  // Each table sorted once, at its exact size (the list too: it grew by
  // doubling).
  list->shrink_to_fit();
  auto table = std::make_shared<store::EmpTable>(std::move(by_link));
  auto by_code = std::make_shared<store::EmpTable>(std::move(by_account));
  // The special (hidden) and robot marks go on before the tables are
  // published: a reader must never see a hidden employee unmarked.
  markSpecialEmps(*table);
  conn_->initRobots(*table);
  // The list and the account table hold the same records as this table, so the marks set through
  // it above show in all three.
  conn_->setAllEmpsDic(table);
  conn_->setAllEmpArray(list);
  conn_->setEmpCodeAndEmpDic(by_code);
  storeLog("-[OrgDAO getEmployeeList] , 职员总数为 " + std::to_string(list->size()) + " 个 ");
}

// Applies the stored marks again to the table already in use. It sets marks but does not clear
// any, so a link that stopped being special needs a reload through getEmployeeList.
void OrgDAO::getSpecialEmps() { markSpecialEmps(*conn_->allEmpsDic()); }

void OrgDAO::markSpecialEmps(const store::EmpTable& table) {
  json rows = querySql("select emp_id, dept_id, permission from emp_dept where is_special = 1");
  for (const json& row : rows) {
    auto it = table.find(std::to_string(rowInt(row, "emp_id")) + "_" + std::to_string(rowInt(row, "dept_id")));
    // A special link may have no record in memory, for instance when its employee row is missing,
    // and is then passed over.
    if (it == table.end() || !it->second) continue;
    it->second->isSpecial = true;
    // A new model takes the place of the shared default one; calling setPermission on that one
    // would change the permission of every record that uses it.
    auto permission = std::make_shared<PermissionModel>();
    permission->setPermission(rowInt(row, "permission"));
    it->second->permission = permission;
  }
}

// Adds up the counts for a comma-separated list of departments: "3,5,8" with counts of 10 for 3
// and 4 for 8 gives 14, the missing 5 adding nothing. An id listed twice is added twice, so the
// list should hold no repeats.
int32_t OrgDAO::getDeptEmpNumByAndSubDept(const json& counts, const std::string& sub_depts) {
  int32_t total = 0;
  size_t start = 0;
  while (true) {
    size_t comma = sub_depts.find(',', start);
    std::string id = sub_depts.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (counts.is_object() && counts.contains(id)) total += rowInt(counts, id.c_str());
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return total;
}
