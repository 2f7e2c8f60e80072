// Employee look-ups: rows by id and account, display names, department
// paths, and rows to records.
#include "store/directory/emp_columns.h"
#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"
#include "store/store_env.h"
#include "store/store_log.h"
#include "platform/checked_numbers.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// Strips spaces and tabs at both ends but keeps line breaks and inner blanks. For two spaces, "a
// b" and one space, start is 2 and end is 4, so 3 characters are kept. A text of blanks alone
// gives an empty string.
std::string trimBlanks(const std::string& text) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t");
  return text.substr(start, end - start + 1);
}

// An employee row, from a row dictionary or read in place from its
// statement, into a record.
template <class Row>
void fillEmp(const Row& row, Emp& emp) {
  // The row has to come from a query that joins emp_dept, because permission and is_special are
  // columns of the link and not of the employee.
  emp.setEmp_id(rowInt(row, "emp_id"));
  emp.setEmp_name(rowText(row, "emp_name"));
  emp.setEmpPinyin(rowText(row, "emp_pinyin"));
  store::fillEmpCommonColumns(row, emp);
  // A new model for each record, so a later change to one employee's permission does not reach
  // another.
  auto permission = std::make_shared<PermissionModel>();
  permission->setPermission(rowInt(row, "permission"));
  emp.permission = permission;
  emp.isSpecial = rowInt(row, "is_special") != 0;
  emp.birthday = rowInt(row, "emp_birthday");
  emp.empNameEng = rowText(row, "emp_name_eng");
  emp.setEmpFax(rowText(row, "emp_fax"));
  emp.setEmpAddress(rowText(row, "emp_address"));
  emp.setEmpPostCode(rowText(row, "emp_postcode"));
}

}  // namespace

// The left join keeps an employee who has no department link, with permission and is_special null.
// Several links give several rows, and the first with a permission above 0 is taken, else the
// first row: for the permissions 0, 4 and 2 the second row is returned.
std::optional<json> OrgDAO::searchEmp(const std::string& emp_id) {
  if (emp_id.empty()) return std::nullopt;
  json rows = querySql({"select a.*, b.permission, b.is_special from employee a left join emp_dept b "
                        "on a.emp_id = b.emp_id where a.emp_id = ?",
                        {emp_id}});
  if (rows.empty()) return std::nullopt;
  if (rows.size() >= 2) {
    for (const json& row : rows) {
      if (rowInt(row, "permission") > 0) return row;
    }
  }
  return rows[0];
}

// Returns a new record built from the database, not the shared one in memory, so changing it does
// not affect the loaded tables.
std::shared_ptr<Emp> OrgDAO::getEmployeeById(const std::string& emp_id) {
  auto row = searchEmp(emp_id);
  if (!row) return nullptr;
  auto emp = std::make_shared<Emp>();
  putDicDataToEmp(*row, *emp);
  return emp;
}

// Reads many employees with one query and makes the same choice of row as searchEmp. An id without
// an employee has no entry in the map, and an id given twice has one.
std::map<int64_t, std::shared_ptr<Emp>> OrgDAO::getEmployeesByIds(const std::vector<int64_t>& emp_ids) {
  std::map<int64_t, std::shared_ptr<Emp>> emps;
  if (emp_ids.empty()) return emps;
  // In the order searchEmp reads one employee's department rows, so the
  // same row is chosen: the first with a permission, else the first. The
  // rows are read in place: a list can ask for hundreds of employees, and
  // making each wide row a dictionary cost more than the query itself.
  std::shared_ptr<Emp> current;
  int64_t current_id = 0;
  bool chosen_has_permission = false;
  // The ids travel as one JSON array, such as [3,8], which json_each unfolds into rows. The
  // statement text stays the same for any number of ids and does not run into SQLite's limit on
  // bound parameters.
  forEachRow({"select a.*, b.permission, b.is_special from employee a left join emp_dept b "
              "on a.emp_id = b.emp_id where a.emp_id in (select value from json_each(?)) "
              "order by a.emp_id, b.rowid",
              {platform::dumpReplacing(json(emp_ids))}},
             [&](const store::StatementRow& row) {
               const int64_t id = rowInt(row, "emp_id");
               const bool permission = rowInt(row, "permission") > 0;
               // Skips a row when this employee already has a better or equal one. For the
               // permissions 0, 0, 4 and 2 the first row creates the record, the second is
               // skipped, the third replaces it and the fourth is skipped. This compares with the
               // previous row only, so it depends on the ordering by emp_id.
               if (current && id == current_id && (chosen_has_permission || !permission)) return;
               current = std::make_shared<Emp>();
               current_id = id;
               chosen_has_permission = permission;
               fillEmp(row, *current);
               emps[id] = current;
             });
  return emps;
}

// Adds the department paths to the employee's record, one line per department in order of dept_id.
// A link whose department has no row drops out in the join. An unknown employee gives null.
std::shared_ptr<Emp> OrgDAO::getEmpInfo(const std::string& emp_id) {
  json depts = querySql({"select d.dept_id, d.dept_parent, d.dept_name, d.dept_name_eng from department d "
                         "join emp_dept e on d.dept_id = e.dept_id where e.emp_id = ? order by d.dept_id",
                         {emp_id}});
  std::string paths;
  for (const json& dept : depts) {
    std::string path = trimBlanks(getDeptNameWithParentByDeptInfo(dept));
    // Skipping a blank path before the separator is added keeps empty lines out of the text.
    if (path.empty()) continue;
    if (!paths.empty()) paths += "\n";
    paths += path;
  }
  auto emp = getEmployeeById(emp_id);
  if (emp) emp->setDeptName(paths);
  return emp;
}

// Resolves the account to an id and leaves the rest to getEmpInfo. An empty account is refused
// before the query, and with several matches the first row is used.
std::shared_ptr<Emp> OrgDAO::getEmpInfoByUsercode(const std::string& account) {
  if (account.empty()) return nullptr;
  json rows = querySql({"select emp_id from employee where emp_code = ?", {account}});
  if (rows.empty()) return nullptr;
  return getEmpInfo(std::to_string(rowInt(rows[0], "emp_id")));
}

std::optional<json> OrgDAO::searchEmpInfoByUsercode(const std::string& account) {
  if (account.empty()) return std::nullopt;
  json rows = querySql({"select * from employee where emp_code = ?", {account}});
  if (rows.empty()) return std::nullopt;
  json row = rows[0];
  auto emp = getEmpInfo(std::to_string(rowInt(row, "emp_id")));
  // Adds the path text under emp_dept, a key that holds text for display here and no department
  // id. It is empty when the employee has no departments.
  row["emp_dept"] = emp ? emp->deptName() : std::string();
  return row;
}

// Falls back step by step: the name in the current language, then the account code, then the id
// that was passed in. A missing English name leads to the code and not to the Chinese name. An
// unknown id is returned as it came, so the caller gets a text to show whenever its id is not
// empty.
std::string OrgDAO::getEmpNameByEmpId(const std::string& emp_id) {
  bool chinese = store::session().isChinese();
  const char* column = chinese ? "emp_name" : "emp_name_eng";
  json rows = querySql({std::string("select ") + column + ", emp_code from employee where emp_id = ?", {emp_id}});
  if (rows.size() != 1) return emp_id;
  std::string name = rowText(rows[0], column);
  if (!name.empty()) return name;
  std::string code = rowText(rows[0], "emp_code");
  return code.empty() ? emp_id : code;
}

// Returns -1 when no employee has the account; getEmpInfoByUsercode returns null in that case.
int32_t OrgDAO::getEmpIdByUserAccount(const std::string& account) {
  json rows = querySql({"select emp_id from employee where emp_code = ?", {account}});
  return rows.empty() ? -1 : rowInt(rows[0], "emp_id");
}

// Reads the employee table without the link join, so permission and the special mark are not
// loaded; use getEmployeeById where those matter.
std::shared_ptr<Emp> OrgDAO::getEmpByUserAccount(const std::string& account) {
  json rows = querySql({"select * from employee where emp_code = ?", {account}});
  return rows.empty() ? nullptr : getEmpByDicData(rows[0]);
}

// Finds the shared in-memory records of an account through its department links and marks each one
// found as selected. The return value belongs to the last link read, and is null when that link is
// not loaded or the account has none.
std::shared_ptr<Emp> OrgDAO::getEmpFromMemoryByEmpCode(const std::string& account) {
  json rows = querySql({"select e.emp_id, e.dept_id from emp_dept e join employee a on e.emp_id = a.emp_id "
                        "where a.emp_code = ?",
                        {account}});
  auto table = conn_->allEmpsDic();
  std::shared_ptr<Emp> last;
  for (const json& row : rows) {
    // The key joins employee and department, for example "42_7", and must match the form that
    // getEmployeeList uses when it builds the table.
    auto it = table->find(store::idText(row, "emp_id") + "_" + store::idText(row, "dept_id"));
    last = it == table->end() ? nullptr : it->second;
    if (last) {
      last->isSelected = true;
    } else {
      storeLog("-[OrgDAO getEmpFromMemoryByEmpCode:],内存中还没有员工数据");
    }
  }
  return last;
}

// With the details already stored, just the logo is fetched; for an unknown employee or any flag
// other than "Y" the user information is requested instead.
void OrgDAO::getUserInfoAndDownloadLogo(const std::string& emp_id) {
  auto row = searchEmp(emp_id);
  if (row && rowText(*row, "emp_info_flag") == "Y") {
    conn_->downloadUserLogo(std::to_string(rowInt(*row, "emp_id")), rowText(*row, "emp_logo"));
  } else {
    conn_->getUserInfoAuto(store::idValue(emp_id));
  }
}

// Hands out one employee at a time whose flag is "N", as the link sync and updateEmpInfoFlag set
// it. The query gives no order, so callers cannot rely on which one comes first; -1 means none is
// left.
int32_t OrgDAO::selectFirstNoDetailEmpId() {
  json rows = querySql("select emp_id from employee where emp_info_flag = 'N' limit 1");
  return rows.empty() ? -1 : rowInt(rows[0], "emp_id");
}

// A user without links gives nullopt, so a returned list has at least one id.
std::optional<std::vector<int32_t>> OrgDAO::getUserDeptsArray() {
  json rows = querySql({"select dept_id from emp_dept where emp_id = ?", {store::idValue(conn_->userId())}});
  if (rows.empty()) return std::nullopt;
  std::vector<int32_t> ids;
  for (const json& row : rows) ids.push_back(rowInt(row, "dept_id"));
  return ids;
}

// Returns the link rows themselves, one object per department; the count is the size of the array.
json OrgDAO::getDeptCountByEmpId(int32_t emp_id) {
  return querySql({"select dept_id from emp_dept where emp_id = ?", {emp_id}});
}

// Builds the path from the top down, such as "Group/Office/Team". The vectors start with the
// department itself and the climb begins at its parent, so the names arrive bottom first and are
// joined in reverse. Without dept_parent in the row there is nothing to climb, and the bare name
// is returned.
std::string OrgDAO::getDeptNameWithParentByDeptInfo(const json& dept) {
  bool chinese = store::session().isChinese();
  std::string name = rowText(dept, "dept_name");
  std::string eng = rowText(dept, "dept_name_eng");
  if (eng.empty()) eng = name;
  if (!dept.contains("dept_parent")) return chinese ? name : eng;
  std::vector<int32_t> parents{rowInt(dept, "dept_parent")};
  std::vector<std::string> names{name};
  std::vector<std::string> names_eng{rowText(dept, "dept_name_eng")};
  getDeptParentByDeptIdAndParentDeptArrayAndParentDeptNameArrayAndParentDeptNameEngArray(
      std::to_string(parents[0]), parents, names, names_eng);
  std::string path;
  // The index is unsigned, so it is tested before it is decremented: with three names it takes 2,
  // 1 and 0 and the loop then ends without using a wrapped value.
  for (size_t i = names.size(); i-- > 0;) {
    // The language is chosen per level, so one department without an English name shows its
    // Chinese name inside an otherwise English path. This needs names and names_eng to have equal
    // lengths, which the climb keeps by adding to both.
    const std::string& part = chinese || names_eng[i].empty() ? names[i] : names_eng[i];
    path += part;
    if (i > 0) path += "/";
  }
  return path;
}

void OrgDAO::putDicDataToEmp(const json& row, Emp& emp) { fillEmp(row, emp); }

// Fills a smaller set of fields than fillEmp: pinyin, permission, the special mark, birthday, fax,
// address and postcode keep their defaults.
std::shared_ptr<Emp> OrgDAO::getEmpByDicData(const json& row) {
  auto emp = std::make_shared<Emp>();
  emp->setEmp_id(rowInt(row, "emp_id"));
  emp->setEmp_name(rowText(row, "emp_name"));
  emp->emp_sex = rowInt(row, "emp_sex");
  emp->setEmp_status(rowInt(row, "emp_status"));
  emp->setEmp_mail(rowText(row, "emp_mail"));
  emp->setEmp_tel(rowText(row, "emp_tel"));
  emp->setEmp_mobile(rowText(row, "emp_mobile"));
  emp->setEmp_logo(rowText(row, "emp_logo"));
  emp->setEmp_hometel(rowText(row, "emp_hometel"));
  emp->setEmp_emergencytel(rowText(row, "emp_emergencytel"));
  // A row without the flag column counts as having its details; a row that has the column needs
  // "Y" in it.
  emp->info_flag = !row.contains("emp_info_flag") || rowText(row, "emp_info_flag") == "Y";
  emp->comp_id = rowInt(row, "emp_comp_id");
  emp->setTitleName(rowText(row, "emp_title"));
  emp->empCode = rowText(row, "emp_code");
  emp->setSignature(rowText(row, "emp_signature"));
  emp->setLoginType(rowInt(row, "emp_login_type"));
  emp->empNameEng = rowText(row, "emp_name_eng");
  return emp;
}
