// Common contacts and common departments.
#include <array>

#include "store/directory/org_dao.h"
#include "store/records/record_fields.h"
#include "store/side/user_data_dao.h"
#include "platform/checked_numbers.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

// The text form of an id element (a text, or a number).
std::string idTextOf(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  // Unsigned JSON integers also pass this test, so the id 7 and the text "7" give the same key.
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  return platform::dumpReplacing(v);
}

// Wraps the value in a one-field object so that rowInt converts it by the same rules as a database
// column.
int32_t idIntOf(const json& v) {
  json holder = {{"v", v}};
  return rowInt(holder, "v");
}

}  // namespace

// The instance is created on the first call and registered once as a connection borrower; later
// calls share it.
std::shared_ptr<UserDataDAO> UserDataDAO::getDatabase() {
  static std::shared_ptr<UserDataDAO> shared = [] {
    auto dao = std::make_shared<UserDataDAO>();
    Orvix::registerConnectionBorrower("UserDataDAO", dao);
    return dao;
  }();
  return shared;
}

// Groups a batch into one transaction. An empty batch returns before one is opened, and when the
// transaction cannot begin no statement is run.
void UserDataDAO::runAll(const std::vector<SqlStatement>& statements) {
  if (statements.empty()) return;
  TransactionScope transaction(*this);
  if (!transaction.begun()) return;
  for (const SqlStatement& sql : statements) run(sql);
  commitTransaction();
}

// The flag is_default has three values in this store: 0 for a contact that is not a default, 1 for
// one that is only a default, 2 for one that is both. This method writes only 0 or 1; the 2 comes
// from addDefalutCommonEmp.
void UserDataDAO::addCommonEmpAndIsDefault(const json& emp_ids, bool is_default) {
  if (!emp_ids.is_array() || emp_ids.empty()) return;
  std::vector<SqlStatement> statements;
  for (const json& id : emp_ids) {
    statements.push_back({"insert or replace into common_emp(emp_id, is_default) values (?, ?)",
                          {idTextOf(id), is_default ? 1 : 0}});
  }
  runAll(statements);
}

void UserDataDAO::addOneCommonEmpAndIsDefault(int32_t emp_id, bool is_default) {
  run({"insert or replace into common_emp(emp_id, is_default) values (?, ?)", {emp_id, is_default ? 1 : 0}});
}

void UserDataDAO::removeCommonEmp(int32_t emp_id) { run({"delete from common_emp where emp_id = ?", {emp_id}}); }

void UserDataDAO::removeCommonEmps(const json& emp_ids) {
  if (!emp_ids.is_array()) return;
  for (const json& id : emp_ids) removeCommonEmp(idIntOf(id));
}

// Matches the flag exactly: true deletes the rows at 1, false those at 0. Rows at 2 stay in both
// cases.
void UserDataDAO::removeAllCommonEmps(bool is_default) {
  run({"delete from common_emp where is_default = ?", {is_default ? 1 : 0}});
}

bool UserDataDAO::isCommonEmp(int32_t emp_id) {
  return queryInt({"select count(*) from common_emp where emp_id = ?", {emp_id}}) > 0;
}

// Both 1 and 2 count as default here, hence the comparison with 0 instead of an equality.
bool UserDataDAO::isDefaultCommonEmp(int32_t emp_id) {
  return queryInt({"select count(*) from common_emp where emp_id = ? and is_default > 0", {emp_id}}) > 0;
}

// The inner joins leave out a contact without an employee row or without a department row. The
// distinct covers the selected columns, so an employee in several departments becomes one row only
// when the permission is the same in them.
std::vector<std::shared_ptr<Emp>> UserDataDAO::getAllCommonEmp() {
  json rows = querySql(
      "select distinct a.emp_id, a.is_default, b.emp_name, b.emp_sex, b.emp_logo, b.emp_name_eng, b.emp_status, "
      "b.emp_login_type, b.emp_code, c.permission from common_emp a join employee b on a.emp_id = b.emp_id "
      "join emp_dept c on a.emp_id = c.emp_id order by c.emp_sort desc, b.emp_code asc");
  // The list is ordered by presence first: status 0 with login type 3, then status 1, then the
  // rest of status 0, then other states. Status 0 with login type 1, for example, lands in group
  // 2, behind everyone of status 1. Appending keeps the order of the query inside each group.
  std::array<std::vector<std::shared_ptr<Emp>>, 4> groups;
  for (const json& row : rows) {
    auto emp = std::make_shared<Emp>();
    OrgDAO::putDicDataToEmp(row, *emp);
    emp->isDefaultCommonEmp = rowInt(row, "is_default") >= 1;
    size_t group = 3;
    if (emp->emp_status() == 0 && emp->loginType() == 3) {
      group = 0;
    } else if (emp->emp_status() == 1) {
      group = 1;
    } else if (emp->emp_status() == 0) {
      group = 2;
    }
    groups[group].push_back(emp);
  }
  std::vector<std::shared_ptr<Emp>> all;
  for (auto& g : groups) all.insert(all.end(), g.begin(), g.end());
  return all;
}

// Merges defaults into the stored contacts: an absent id is inserted with 1, while an id that
// already has a row goes to 2, whatever its flag was. A contact at 0 thus becomes 2 and survives
// the later removal of the defaults.
void UserDataDAO::addDefalutCommonEmp(const json& emp_ids) {
  if (!emp_ids.is_array()) return;
  for (const json& id : emp_ids) {
    std::string text = idTextOf(id);
    if (queryInt({"select count(*) from common_emp where emp_id = ?", {text}}) > 0) {
      run({"update common_emp set is_default = 2 where emp_id = ?", {text}});
    } else {
      run({"insert into common_emp(emp_id, is_default) values (?, 1)", {text}});
    }
  }
}

// Undoes the default mark without losing the other contacts: rows at 1 are deleted and rows at 2
// go back to 0. With flags 0, 1 and 2 stored, two rows remain, both at 0.
void UserDataDAO::removeAllDefaultCommonEmp() {
  json rows = querySql(
      "select sum(case when is_default = 1 then 1 else 0 end) as only_default, "
      "sum(case when is_default = 2 then 1 else 0 end) as both_kinds from common_emp");
  // A sum without grouping yields one row even for an empty table, so this does not test for an
  // empty contact list.
  if (rows.empty()) return;
  if (rowInt(rows[0], "only_default") > 0) run("delete from common_emp where is_default = 1");
  if (rowInt(rows[0], "both_kinds") >= 1) run("update common_emp set is_default = 0 where is_default = 2");
}

void UserDataDAO::addCommonDept(const json& dept_ids) {
  if (!dept_ids.is_array() || dept_ids.empty()) return;
  std::vector<SqlStatement> statements;
  for (const json& id : dept_ids) {
    statements.push_back({"insert or replace into common_dept(dept_id) values (?)", {idTextOf(id)}});
  }
  runAll(statements);
}

void UserDataDAO::removeCommonDept(int32_t dept_id) { run({"delete from common_dept where dept_id = ?", {dept_id}}); }

// Each id is deleted by its own statement, outside a shared transaction; a value that is not an
// array is ignored.
void UserDataDAO::removeCommonDepts(const json& dept_ids) {
  if (!dept_ids.is_array()) return;
  for (const json& id : dept_ids) removeCommonDept(idIntOf(id));
}

void UserDataDAO::removeAllCommonDepts() { run("delete from common_dept"); }

bool UserDataDAO::isCommonDept(int32_t dept_id) {
  return queryInt({"select count(*) from common_dept where dept_id = ?", {dept_id}}) > 0;
}

// A common department whose id is not in the department table is left out by the join, though its
// row in common_dept stays.
std::vector<std::shared_ptr<Dept>> UserDataDAO::getAllCommonDept() {
  json rows = querySql(
      "select b.dept_id, b.dept_name, b.dept_name_eng from common_dept a join department b on a.dept_id = b.dept_id "
      "order by b.dept_sort asc, b.dept_name asc");
  std::vector<std::shared_ptr<Dept>> depts;
  for (const json& row : rows) {
    auto dept = std::make_shared<Dept>();
    dept->dept_id = rowInt(row, "dept_id");
    dept->setDept_name(rowText(row, "dept_name"));
    dept->deptNameEng = rowText(row, "dept_name_eng");
    depts.push_back(dept);
  }
  return depts;
}

// Builds a look-up by id from getAllCommonDept, so it has the same gaps. Department 12 gives the
// key "12"; with no departments the result is an empty object, not null.
json UserDataDAO::getAllCommonDeptDic() {
  json dic = json::object();
  for (const auto& dept : getAllCommonDept()) dic[std::to_string(dept->dept_id)] = "YES";
  return dic;
}
