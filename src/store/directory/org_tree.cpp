// The nodes of the directory screen and the member pickers: children of a
// department, its members by presence, recent contacts and groups, and
// department paths.
#include <set>

#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

// Ends in an open "in", so the caller must append the status list and may add an order. The single
// parameter is the department id.
constexpr const char* kMemberColumns =
    "select b.emp_id, b.emp_name, b.emp_sex, b.emp_status, b.emp_logo, b.emp_info_flag, b.emp_code, "
    "b.emp_signature, b.emp_login_type from emp_dept a join employee b on a.emp_id = b.emp_id "
    "where a.dept_id = ? and b.emp_status in ";

// Builds a heading row for a picker. Only the id, the name and the open state are set here; the
// other fields keep their defaults.
std::shared_ptr<RecentMember> header(int32_t id, const char* name, bool extended) {
  auto node = std::make_shared<RecentMember>();
  node->type_id = id;
  node->type_name = name;
  node->isExtended = extended;
  return node;
}

}  // namespace

// Lists the direct children only, in dept_sort order, leaving out those with permission 1. The
// level is the caller's, not worked out from the tree, and a parent text that is not a number is
// recorded as parent 0. The online count is not filled here, unlike in the department search.
OrgDAO::DeptNodes OrgDAO::getLocalNextDeptInfoWithLevelAndLevel(const std::string& parent_id, int32_t level) {
  DeptNodes nodes;
  json rows = querySql({"select dept_id, dept_name, emp_count, dept_name_eng from department "
                        "where dept_parent = ? and ifnull(dept_permission, 0) <> 1 order by dept_sort asc",
                        {parent_id}});
  for (const json& row : rows) {
    auto dept = std::make_shared<Dept>();
    dept->dept_id = rowInt(row, "dept_id");
    dept->setDept_name(rowText(row, "dept_name"));
    dept->deptNameEng = rowText(row, "dept_name_eng");
    dept->dept_parent = store::idValue(parent_id);
    dept->dept_level = level;
    dept->totalNum = rowInt(row, "emp_count");
    nodes.push_back(dept);
  }
  return nodes;
}

OrgDAO::DeptNodes OrgDAO::getLocalNextDeptInfoWithSelectedAndLevelAndSelected(const std::string& parent_id,
                                                                               int32_t level, bool selected) {
  DeptNodes nodes = getLocalNextDeptInfoWithLevelAndLevel(parent_id, level);
  for (auto& dept : nodes) dept->isChecked = selected;
  return nodes;
}

OrgDAO::EmpNodes OrgDAO::getDeptEmpInfoWithLevelAndLevel(const std::string& dept_id, int32_t level) {
  EmpNodes nodes;
  // Two queries fix the order: statuses 0 and 1 together first, then 3 and 2, each part by code. A
  // status 2 member with code "001" therefore follows a status 1 member with code "900". A member
  // with any other status is not listed.
  for (const char* statuses : {"(0, 1)", "(3, 2)"}) {
    json rows = querySql({std::string(kMemberColumns) + statuses + " order by b.emp_code asc", {dept_id}});
    for (const json& row : rows) {
      auto emp = std::make_shared<Emp>();
      putDicDataToEmp(row, *emp);
      // The selected columns hold no department id, so it comes from the argument.
      emp->emp_dept = store::idValue(dept_id);
      emp->emp_level = level;
      nodes.push_back(emp);
    }
  }
  return nodes;
}

OrgDAO::EmpNodes OrgDAO::getDeptEmpInfoWithSelectedAndLevelAndSelected(const std::string& dept_id, int32_t level,
                                                                       bool selected) {
  EmpNodes nodes = getDeptEmpInfoWithLevelAndLevel(dept_id, level);
  for (auto& emp : nodes) emp->isSelected = selected;
  return nodes;
}

namespace {

// Hangs employee rows under a picker node: emp_dept receives the node's id, not the employee's own
// department. For getChooseArray, which passes "1", each contact ends up with emp_dept 1.
OrgDAO::EmpNodes recentNodes(const json& rows, const std::string& parent_id, int32_t level, bool selected) {
  OrgDAO::EmpNodes nodes;
  for (const json& row : rows) {
    auto emp = std::make_shared<Emp>();
    OrgDAO::putDicDataToEmp(row, *emp);
    emp->emp_dept = store::idValue(parent_id);
    emp->emp_level = level;
    emp->isSelected = selected;
    nodes.push_back(emp);
  }
  return nodes;
}

}  // namespace

OrgDAO::EmpNodes OrgDAO::getRecentEmpInfoWithSelectedAndLevelAndSelected(const std::string& parent_id,
                                                                         int32_t level, bool selected) {
  // The "in" subquery lists an employee once however many type 0 conversations they share; a plain
  // join would repeat them for each one.
  json rows = querySql(
      "select * from employee where emp_id in (select m.emp_id from conv_emp m join conversation c "
      "on m.conv_id = c.conv_id where c.conv_type = 0) order by emp_status asc, emp_code asc");
  return recentNodes(rows, parent_id, level, selected);
}

OrgDAO::EmpNodes OrgDAO::getRecentGroupMemberWithSelectedAndLevelAndSelectedAndConvId(const std::string& parent_id,
                                                                                      int32_t level, bool selected,
                                                                                      const std::string& conv_id) {
  // Only membership rows with is_valid 0 count as members of the conversation.
  json rows = querySql({"select * from employee where emp_id in (select emp_id from conv_emp "
                        "where conv_id = ? and is_valid = 0) order by emp_status asc, emp_code asc",
                        {conv_id}});
  return recentNodes(rows, parent_id, level, selected);
}

// Both headings start closed. The nodes of getGroupArray carry type_parent 1, the id of the first
// heading, so the two must change together.
std::vector<std::shared_ptr<RecentMember>> OrgDAO::getTypeArray() {
  return {header(1, "最近讨论组", false), header(2, "最近联系人", false)};
}

// Puts an open heading in front of the recent contacts, which sit at level 1 with the heading's id
// 1 as their parent. Without contacts the list is empty and has no heading either.
std::vector<OrgDAO::PickerNode> OrgDAO::getChooseArray() {
  std::vector<PickerNode> nodes;
  EmpNodes contacts = getRecentEmpInfoWithSelectedAndLevelAndSelected("1", 1, false);
  if (contacts.empty()) return nodes;
  nodes.emplace_back(header(1, "筛选结果", true));
  for (auto& emp : contacts) nodes.emplace_back(emp);
  return nodes;
}

// Conversations of type 1, latest message first. Their type_id of 11 keeps them apart from the
// headings, which use 1 and 2.
std::vector<std::shared_ptr<RecentGroup>> OrgDAO::getGroupArray() {
  std::vector<std::shared_ptr<RecentGroup>> nodes;
  json rows = querySql("select conv_id, conv_title from conversation where conv_type = 1 "
                       "order by last_msg_time desc");
  for (const json& row : rows) {
    auto group = std::make_shared<RecentGroup>();
    group->type_id = 11;
    group->type_name = rowText(row, "conv_title");
    group->type_parent = 1;
    group->type_level = 1;
    group->conv_id = rowText(row, "conv_id");
    nodes.push_back(group);
  }
  return nodes;
}

// Collects names from the department upwards, then joins them from the top down. For "QA" under
// "Lab" under "HQ", names holds QA, Lab, HQ and the path is "HQ/Lab/QA". There is no value only
// when no name was found at all.
std::optional<std::string> OrgDAO::getDeptNameByID(int32_t dept_id) {
  // Walks up to the top; a damaged tree with a cycle stops where it repeats.
  std::vector<std::optional<std::string>> names;
  std::set<int32_t> seen;
  int32_t id = dept_id;
  // insert reports false for an id already visited. With 5 under 8 and 8 under 5, the walk from 5
  // reads both once and stops on meeting 5 again.
  while (seen.insert(id).second) {
    json rows = querySql({"select dept_parent, dept_name from department where dept_id = ?", {id}});
    if (rows.empty()) {
      // A parent id without a row ends the walk; the empty entry is skipped below, so the names
      // already found still form a path.
      names.emplace_back(std::nullopt);
      break;
    }
    names.emplace_back(rows[0].contains("dept_name") ? std::optional<std::string>(rowText(rows[0], "dept_name"))
                                                     : std::nullopt);
    id = rowInt(rows[0], "dept_parent");
    // Parent 0 marks the top, so no query is made for it.
    if (id == 0) break;
  }
  std::optional<std::string> path;
  // The index is compared before it is decremented, so the loop reaches entry 0 and ends without
  // the unsigned index wrapping into the body.
  for (size_t i = names.size(); i-- > 0;) {
    if (!names[i]) continue;
    path = path ? *path + "/" + *names[i] : *names[i];
  }
  return path;
}

// Takes the path from the department held in memory, where getDeptNameByID queries each step. An
// unknown department gives an empty text, which the employee search then writes into the record it
// found.
std::string OrgDAO::getParentDeptListName(int32_t dept_id) {
  conn_->getAllDeptId();
  auto dept = conn_->getDeptInMemoryByDeptId(dept_id);
  return dept ? dept->deptNameContainParent() : std::string();
}

// A flat list of the departments whose permission is not 1. The query sets no order, and parent
// and level are not filled, so callers must not rely on them.
OrgDAO::DeptNodes OrgDAO::getDeptList() {
  DeptNodes nodes;
  json rows = querySql("select dept_id, emp_count, sub_dept, dept_name from department where ifnull(dept_permission, 0) <> 1");
  for (const json& row : rows) {
    auto dept = std::make_shared<Dept>();
    dept->dept_id = rowInt(row, "dept_id");
    dept->totalNum = rowInt(row, "emp_count");
    dept->subDeptsStr = rowText(row, "sub_dept");
    dept->setDept_name(rowText(row, "dept_name"));
    nodes.push_back(dept);
  }
  return nodes;
}

// Returns 0 for an unknown department as well as for one whose count is 0.
int32_t OrgDAO::getDeptNumBy(int32_t dept_id) {
  json rows = querySql({"select dept_id, emp_count from department where dept_id = ?", {dept_id}});
  return rows.empty() ? 0 : rowInt(rows[0], "emp_count");
}
