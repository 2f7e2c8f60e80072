// Virtual groups ("vir_group_emps"): pseudo-departments whose entries are
// listed under them. "-1" holds the common contacts (employee ids), "-2"
// the common groups (conversation ids); any other id is a further group of
// employee ids. A conversation shown as a virtual group reads its records
// with the queries here, which keep only records whose sender is in the
// directory.
#include <algorithm>

#include "platform/checked_numbers.h"
#include "store/conv/conv_dao.h"
#include "store/conv/conv_tunables.h"
#include "store/directory/org_values.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

constexpr const char* kCommonContacts = "-1";
constexpr const char* kCommonGroups = "-2";

int64_t int64OfText(const std::string& text) {
  return platform::leadingInteger<long long>(text, 0);
}

}  // namespace

void ConvDAO::addVirGroupEmp(const json& entries) {
  if (!entries.is_array()) return;
  for (const json& d : entries) {
    if (!d.is_object()) continue;
    SqlStatement sql = replaceIntoTableNewInfoKeys("vir_group_emps", d, {"virgroup_id", "virgroup_emp_id", "conv_title"});
    step("-[ConvDAO addVirGroupEmp:]", sql);
  }
}

void ConvDAO::insertContactPersonToVirGroup(int32_t emp_id) {
  step("-[ConvDAO insertContactPersonToVirGroup:]",
       {"insert or ignore into vir_group_emps(virgroup_id, virgroup_emp_id) values(?, ?)",
        {kCommonContacts, std::to_string(emp_id)}});
}

void ConvDAO::deleteContactPersonFromVirGroup(int32_t emp_id) {
  step("-[ConvDAO deleteContactPersonFromVirGroup:]",
       {"delete from vir_group_emps where virgroup_id = ? and virgroup_emp_id = ?",
        {kCommonContacts, std::to_string(emp_id)}});
}

void ConvDAO::deleteOffenGroupFromVirGroup(const std::string& conv_id) {
  step("-[ConvDAO deleteOffenGroupFromVirGroup:]",
       {"delete from vir_group_emps where virgroup_id = ? and virgroup_emp_id = ?", {kCommonGroups, conv_id}});
}

store::MemberList ConvDAO::getEmpsFromVirGroupByVirgroupid(const std::string& group_id) {
  store::MemberList list;
  for (const json& row : querySql({"select b.* from vir_group_emps a, employee b where a.virgroup_id = ? and "
                                   "a.virgroup_emp_id = b.emp_id order by a.rowid",
                                   {group_id}})) {
    list.push_back(getEmpByDicData(row));
  }
  return list;
}

store::MemberList ConvDAO::getEmpFromVirGroupAndLevel(const std::string& group_id, int32_t level) {
  store::MemberList list;
  // Online and away first, then offline; any other presence value is not
  // listed.
  for (const char* statuses : {"(0, 1)", "(2, 3)"}) {
    json rows = querySql({std::string("select b.* from vir_group_emps a, employee b where a.virgroup_id = ? and "
                                      "a.virgroup_emp_id = b.emp_id and b.emp_status in ") +
                              statuses + " order by b.emp_code",
                          {group_id}});
    for (const json& row : rows) {
      auto emp = getEmpByDicData(row);
      emp->setDeptName(group_id);
      emp->emp_level = level;
      list.push_back(emp);
    }
  }
  return list;
}

store::RecordList ConvDAO::getConvRecordByVirGroupAndLimitAndOffset(const std::string& conv_id, int32_t limit,
                                                                    int32_t offset) {
  limit = std::max(limit, 0);
  offset = std::max(offset, 0);
  store::RecordList list;
  for (const json& row : querySql({"select a.*, b.emp_name, b.emp_logo, b.emp_sex from conv_records a, employee b "
                                   "where a.emp_id = b.emp_id and a.conv_id = ? order by a.msg_time asc, a.id asc "
                                   "limit ? offset ?",
                                   {conv_id, limit, offset}})) {
    list.push_back(getVirGroupConvRecordByDicData(row));
  }
  return list;
}

store::RecordList ConvDAO::getVirGroupConvRecordListByAndPage(const std::string& conv_id, int32_t page) {
  int64_t offset = page < 2 ? 0 : (static_cast<int64_t>(page) - 1) * store::kRecordPageRows;
  if (offset > INT32_MAX) return {};
  return getConvRecordByVirGroupAndLimitAndOffset(conv_id, store::kRecordPageRows, static_cast<int32_t>(offset));
}

std::shared_ptr<ConvRecord> ConvDAO::getVirGroupConvRecordByDicData(const json& row) {
  auto r = std::make_shared<ConvRecord>();
  r->msgId = rowInt(row, "id");
  r->emp_id = rowInt(row, "emp_id");
  r->msg_type = rowInt(row, "msg_type");
  r->read_flag = rowInt(row, "read_flag");
  r->msg_flag = rowInt(row, "msg_flag");
  r->send_flag = rowInt(row, "send_flag");
  r->emp_sex = rowInt(row, "emp_sex");
  r->conv_id = rowText(row, "conv_id");
  r->msg_body = rowText(row, "msg_body");
  r->msg_time = rowText(row, "msg_time");
  r->setEmp_name(rowText(row, "emp_name"));
  r->file_size = rowText(row, "file_size");
  r->file_name = rowText(row, "file_name");
  r->emp_logo = rowText(row, "emp_logo");
  r->conv_type = 1;
  r->origin_msg_id = int64OfText(rowText(row, "origin_msg_id"));
  r->is_set_redstate = rowInt(row, "is_set_redstate");
  return r;
}

// Writes the title: a group's rename reaches its entry among the common
// groups, which would otherwise keep showing the old name (the rename
// answer calls this for a name change only, never for a remark).
void ConvDAO::updateVirGroupTitleAndTitle(const std::string& conv_id, const std::string& title) {
  step("-[ConvDAO updateVirGroupTitle:andTitle:]",
       {"update vir_group_emps set conv_title = ? where virgroup_id = ? and virgroup_emp_id = ?",
        {title, kCommonGroups, conv_id}});
}

store::ConvList ConvDAO::getOffenGroupAndLevel(const std::string& /*id*/, int32_t /*level*/) { return {}; }

json ConvDAO::getVirGroups() { return json::array(); }
