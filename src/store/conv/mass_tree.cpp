// The temporary receiver tree of one mass conversation: its lower-rank
// receivers in "temp_employee", their departments and those departments'
// ancestors in "temp_department", read level by level with unread counts.
#include "store/conv/mass_dao.h"
#include "store/directory/org_values.h"
#include "store/id_list.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::textOrNull;

namespace {

// Used for both the insert list and the select, so the columns pair up by name rather than by
// table order. A column added here has to exist in employee and in temp_employee.
constexpr const char* kTempEmployeeColumns =
    "emp_id, emp_name, emp_sex, emp_mail, emp_mobile, emp_tel, emp_hometel, emp_emergencytel, emp_title, "
    "emp_pinyin, emp_comp_id, emp_status, emp_logo, emp_info_flag, emp_code, emp_signature, emp_login_type, "
    "emp_dept_id";

// Cuts a comma list into its parts and drops the empty ones: "12,,3" gives "12" and "3", and an
// empty text gives no parts.
std::vector<std::string> splitParentChain(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (!piece.empty()) parts.push_back(piece);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

}  // namespace

// Rebuilds the temporary tables for one conversation. The tree readers and the department unread
// count work on whatever the last call left here, so call this before them and again when the
// conversation changes. The message id has no influence on the tree; it is given to the readers,
// which count with it.
void MassDAO::createTempDeptAndEmpByConvIDAndMsgId(const std::string& conv_id, int32_t /*msg_id*/) {
  // Both tables are emptied first, because "insert or replace" overwrites matching rows but would
  // leave another conversation's rows standing.
  run("delete from temp_employee");
  run("delete from temp_department");

  SqlStatement receivers = receiversOf(conv_id, true);
  SqlStatement fill{std::string("insert or replace into temp_employee(") + kTempEmployeeColumns + ") select " +
                        kTempEmployeeColumns + " from employee where emp_id in " + receivers.text,
                    receivers.values};
  store::storeLog("---getEmpsEqAndBelowTreeRankByConvID--\n " + fill.text);
  run(fill);

  // Departments that hold a lower-rank receiver through a qualifying link.
  std::vector<int32_t> depts = departmentListOf(conv_id);
  // Repeats the lower-rank test and the membership condition of receiversOf, but picks the links'
  // departments instead of their people. Change the two together, or employees and departments in
  // the tree will no longer fit each other.
  SqlStatement holders{"select * from department where dept_id in (select dept_id from emp_dept where "
                       "(ifnull(rank_id, 0) = 0 or ifnull(rank_id, 0) > 5) and (emp_id in (select member_id from "
                       "mass_conv_member where conv_id = ? and member_type = 1)",
                       {conv_id}};
  if (!depts.empty()) {
    holders.text += " or dept_id";
    store::appendIdList(holders, depts);
  }
  holders.text += "))";
  store::storeLog("--sql--\n " + holders.text);

  for (const json& p : querySql(holders)) {
    // A department that holds receivers gets sub_dept "0" and keeps its ancestor chain, which the
    // subtree count searches. The ancestors added below get "1" and no chain; they are found in
    // the chains of the departments under them.
    addItemToTempDept({{"dept_id", std::to_string(rowInt(p, "dept_id"))},
                       {"emp_count", "0"},
                       {"dept_parent", textOrNull(p, "dept_parent")},
                       {"dept_name", textOrNull(p, "dept_name")},
                       {"sub_dept", "0"},
                       {"dept_sort", textOrNull(p, "dept_sort")},
                       {"dept_parent_dept", textOrNull(p, "dept_parent_dept")}});
    // The ancestor chain, nearest first: each one's parent is the next.
    std::vector<std::string> chain = splitParentChain(rowText(p, "dept_parent_dept"));
    // For the chain "12,3", department 12 gets parent 3, and 3, the last one, gets parent "0".
    // Reading the tree from parent "0" therefore starts at the top.
    for (size_t i = 0; i < chain.size(); ++i) {
      json item = {{"dept_id", chain[i]},
                   {"dept_parent", i + 1 < chain.size() ? chain[i + 1] : std::string("0")},
                   {"sub_dept", "1"},
                   {"emp_count", "0"}};
      // An ancestor missing from the department table is still added, without name or sort value,
      // so the path from the top down to the receivers stays unbroken.
      if (auto named = getDeptNameByID(chain[i])) {
        item["dept_name"] = (*named).value("dept_name", json());
        item["dept_sort"] = (*named).value("dept_sort", json());
      }
      addItemToTempDept(item);
    }
  }
}

void MassDAO::addItemToTempDept(const json& item) {
  if (!item.is_object()) return;
  run(replaceIntoTableNewInfoKeys("temp_department", item,
                                  {"dept_id", "dept_parent", "dept_name", "dept_parent_dept", "sub_dept", "dept_sort",
                                   "emp_count"}));
}

std::optional<json> MassDAO::getDeptNameByID(const std::string& dept_id) {
  json rows = querySql({"select dept_name, dept_sort from department where dept_id = ?", {store::idValue(dept_id)}});
  if (rows.empty()) return std::nullopt;
  return rows[0];
}

// Reads one level: pass "0" for the top, then a department's id for its children. The level and
// the selected mark are copied onto each result as given, so the caller has to count the depth.
std::vector<std::shared_ptr<Dept>> MassDAO::getTempDeptInfoWithLevelAndLevelAndSelectedAndMsgId(
    const std::string& parent_id, int32_t level, bool selected, int32_t msg_id) {
  std::vector<std::shared_ptr<Dept>> list;
  for (const json& row : querySql({"select * from temp_department where dept_parent = ? order by dept_sort",
                                   {store::idValue(parent_id)}})) {
    auto dept = std::make_shared<Dept>();
    dept->dept_id = rowInt(row, "dept_id");
    dept->setDept_name(rowText(row, "dept_name"));
    dept->dept_parent = store::idValue(parent_id);
    dept->dept_level = level;
    // The employees are not loaded here; getTempDeptEmpInfoWithLevelAndLevelAndSelectedAndMsgId
    // reads them per department.
    dept->dept_emps = std::vector<std::shared_ptr<Emp>>{};
    dept->isChecked = selected;
    // This is the number of unread replies in the whole subtree, not the number of people.
    dept->totalNum = getUnReadNumByDeptIdAndMsgId(std::to_string(dept->dept_id), msg_id);
    dept->subDeptsStr = rowText(row, "sub_dept");
    list.push_back(dept);
  }
  return list;
}

// Lists the receivers whose own emp_dept_id is this department, leaving out those in departments
// below it. No such receiver gives nullopt, whereas the department reader above answers with an
// empty list.
std::optional<store::MassEmpList> MassDAO::getTempDeptEmpInfoWithLevelAndLevelAndSelectedAndMsgId(
    const std::string& dept_id, int32_t level, bool selected, int32_t msg_id) {
  store::MassEmpList list;
  for (const json& row : querySql({"select * from temp_employee where emp_dept_id = ? order by emp_status",
                                   {store::idValue(dept_id)}})) {
    auto emp = getEmpByDicData(row);
    emp->emp_dept = store::idValue(dept_id);
    emp->emp_level = level;
    emp->isSelected = selected;
    emp->unread = getUnReadNumByEmpIdAndMsgId(emp->emp_id(), msg_id);
    list.push_back(emp);
  }
  if (list.empty()) return std::nullopt;
  return list;
}

int32_t MassDAO::getBelowThreeEmpNum() { return countOf("select count(*) as n from temp_employee"); }

// An empty tree counts 0 departments and answers false. SQL's count(distinct) skips nulls, so
// receivers without a department do not affect the result.
bool MassDAO::isInTheSameDept() {
  return countOf("select count(distinct emp_dept_id) as n from temp_employee") == 1;
}
