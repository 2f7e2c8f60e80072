// Reply statistics of mass messages: unread counts in every cut, the list
// of mass conversations, the receivers of a conversation by rank, and the
// row-to-employee conversion they share with the temporary tree.
#include "platform/checked_numbers.h"
#include "store/conv/mass_dao.h"
#include "store/directory/emp_columns.h"
#include "store/directory/org_values.h"
#include "store/id_list.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

namespace {

// A department link of the rank group. A link without a rank counts as 0,
// so every receiver falls in exactly one of the two groups and their counts
// add up to the receivers.
const char* rankTest(bool lower_rank) {
  // A null rank, 0 and 6 land in the lower group, while 1 and 5 are the ends of the other one.
  return lower_rank ? "(ifnull(rank_id, 0) = 0 or ifnull(rank_id, 0) > 5)"
                    : "(ifnull(rank_id, 0) >= 1 and ifnull(rank_id, 0) <= 5)";
}

}  // namespace

// Collects the department ids a mass conversation reaches through its department members
// (member_type 0). The sub_dept texts are joined into one comma list and then cut up again: rows
// "3,4" and "7" become "3,4,7" and yield 3, 4 and 7. Order and duplicates are kept, and a member
// department's own id appears only where a sub_dept text names it.
std::vector<int32_t> MassDAO::departmentListOf(const std::string& conv_id) {
  std::string joined;
  for (const json& row : querySql({"select sub_dept from department where dept_id in (select member_id from "
                                   "mass_conv_member where conv_id = ? and member_type = 0)",
                                   {conv_id}})) {
    // Without the separator the rows "3,4" and "7" would run together as "3,47".
    if (!joined.empty()) joined += ",";
    joined += rowText(row, "sub_dept");
  }
  store::storeLog("dept_list----- " + std::to_string(joined.size()) + " bytes");
  std::vector<int32_t> ids;
  size_t start = 0;
  // The test includes the end because a trailing comma leaves start equal to the size; substr then
  // gives an empty piece, which is skipped. An empty text takes one pass and yields no ids.
  while (start <= joined.size()) {
    size_t comma = joined.find(',', start);
    std::string piece = joined.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    // Digits only, any id a 32-bit number holds (ten digits up to 2147483647).
    if (!piece.empty() && piece.find_first_not_of("0123456789") == std::string::npos) {
      if (const auto id = platform::integerInText<int32_t>(piece)) ids.push_back(*id);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return ids;
}

// Builds a bracketed subselect for callers to place after "emp_id in". Its text and values belong
// together: the conversation id comes first, then whatever the id list adds. Rank and department
// are tested on the same emp_dept row, so a person reached through a department needs a link to it
// with a fitting rank.
SqlStatement MassDAO::receiversOf(const std::string& conv_id, bool lower_rank) {
  std::vector<int32_t> depts = departmentListOf(conv_id);
  SqlStatement sql{std::string("(select emp_id from emp_dept where ") + rankTest(lower_rank) +
                   " and (emp_id in (select member_id from mass_conv_member where conv_id = ? and member_type = 1)"};
  sql.values.push_back(conv_id);
  // With no departments the branch is left out, and just the persons named as members (member_type
  // 1) can match.
  if (!depts.empty()) {
    sql.text += " or dept_id";
    store::appendIdList(sql, depts);
  }
  // Closes the membership bracket and the subselect. The inner bracket keeps "or dept_id" under
  // the rank test; without it a department link of any rank would match.
  sql.text += "))";
  return sql;
}

store::MassConvList MassDAO::getAllMassConversation() {
  store::MassConvList list;
  for (const json& row : querySql("select * from mass_conversation order by last_msg_time desc")) {
    auto c = std::make_shared<massConversationObject>();
    c->conv_id = rowText(row, "conv_id");
    c->conv_title = rowText(row, "conv_title");
    c->create_emp_id = rowInt(row, "create_emp_id");
    c->create_time = rowText(row, "create_time");
    c->last_msg_id = rowInt(row, "last_msg_id");
    // This column holds the unsent draft that updateLastInputMsgByConvIdLastInputMsg writes;
    // last_msg_body below is the last message.
    c->lastmsg_body = rowText(row, "lastmsg_body");
    c->last_msg_body = rowText(row, "last_msg_body");
    c->last_msg_time = rowText(row, "last_msg_time");
    c->last_emp_id = rowInt(row, "last_emp_id");
    c->last_msg_type = rowInt(row, "last_msg_type");
    c->emp_count = rowInt(row, "emp_count");
    // Runs one count query per conversation, so a list of 50 costs 51 queries.
    c->unread = getUnReadNumByConvId(c->conv_id.get());
    list.push_back(c);
  }
  return list;
}

// A read_flag of 1 means unread in these counts; transferring a conversation to a single chat sets
// it back to 0.
int32_t MassDAO::getAllUnReadNum() { return countOf("select count(*) as n from mass_conv_records where read_flag = 1"); }

int32_t MassDAO::getUnReadNumByConvId(const std::string& conv_id) {
  return countOf({"select count(*) as n from mass_conv_records where conv_id = ? and read_flag = 1", {conv_id}});
}

int32_t MassDAO::getUnReadNumByMsgId(int32_t msg_id) {
  return countOf({"select count(*) as n from mass_conv_records where send_msg_id = ? and read_flag = 1", {msg_id}});
}

int32_t MassDAO::getUnReadNumByEmpIdAndMsgId(int32_t emp_id, int32_t msg_id) {
  return countOf({"select count(*) as n from mass_conv_records where emp_id = ? and send_msg_id = ? and read_flag = 1",
                  {emp_id, msg_id}});
}

int32_t MassDAO::getUnReadNumByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id) {
  SqlStatement sql{"select count(*) as n from mass_conv_records where send_msg_id = ? and read_flag = 1 and emp_id in ",
                   {msg_id}};
  // Takes the lower-rank group, the same people createTempDeptAndEmpByConvIDAndMsgId puts into the
  // temporary tree.
  SqlStatement receivers = receiversOf(conv_id, true);
  sql.text += receivers.text;
  // The values follow the order of the question marks: the message id stands first in the text, so
  // the receivers' values go behind it.
  sql.values.insert(sql.values.end(), receivers.values.begin(), receivers.values.end());
  return countOf(sql);
}

// Reads the temporary tables, so createTempDeptAndEmpByConvIDAndMsgId has to fill them for the
// conversation first. The added commas make instr compare whole ids: the chain "12,3" becomes
// ",12,3,", which contains ",3," but not ",1,". The id is bound twice, as a number for the
// equality and as text for the search.
int32_t MassDAO::getUnReadNumByDeptIdAndMsgId(const std::string& dept_id, int32_t msg_id) {
  // The subtree: the department itself and every receiver-holding
  // department whose ancestor chain names it.
  return countOf({"select count(*) as n from mass_conv_records where send_msg_id = ? and read_flag = 1 and emp_id in "
                  "(select emp_id from temp_employee where emp_dept_id in (select dept_id from temp_department "
                  "where dept_id = ? or instr(',' || ifnull(dept_parent_dept, '') || ',', ',' || ? || ',') > 0))",
                  {msg_id, store::idValue(dept_id), dept_id}});
}

// Expects a query that returns employee rows, and runs one more count query for each of them.
store::MassEmpList MassDAO::empsOf(const SqlStatement& sql, int32_t msg_id) {
  store::MassEmpList list;
  for (const json& row : querySql(sql)) {
    auto emp = getEmpByDicData(row);
    emp->unread = getUnReadNumByEmpIdAndMsgId(emp->emp_id(), msg_id);
    list.push_back(emp);
  }
  return list;
}

store::MassEmpList MassDAO::getEmpsEqAndBelowTreeRankByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id) {
  SqlStatement sql = receiversOf(conv_id, true);
  sql.text = "select * from employee where emp_id in " + sql.text + " order by emp_status, emp_pinyin";
  return empsOf(sql, msg_id);
}

store::MassEmpList MassDAO::getEmpsEqAndAboveTreeRankByConvIDAndMsgId(const std::string& conv_id, int32_t msg_id) {
  SqlStatement sql = receiversOf(conv_id, false);
  sql.text = "select * from employee where emp_id in " + sql.text + " order by emp_status, emp_pinyin";
  return empsOf(sql, msg_id);
}

// Starts from the people who have a record for this message rather than from the conversation's
// members, so a receiver without such a record is not listed.
store::MassEmpList MassDAO::getEmpsEqAndBelowTreeRankByMsgId(int32_t msg_id) {
  return empsOf({std::string("select * from employee where emp_id in (select emp_id from mass_conv_records where "
                             "send_msg_id = ?) and emp_id in (select emp_id from emp_dept where ") +
                     rankTest(true) + ") order by emp_status, emp_pinyin",
                 {msg_id}},
                msg_id);
}

void MassDAO::putDicDataToEmp(const json& row, Emp& emp) {
  emp.setEmpId(rowInt(row, "emp_id"));
  store::fillEmpCommonColumns(row, emp);
  std::string name = rowText(row, "emp_name");
  // An employee without a name is shown by the code, which is read from the object and therefore
  // after the common columns are filled.
  emp.setEmp_name(name.empty() ? emp.empCode : name);
}

std::shared_ptr<Emp> MassDAO::getEmpByDicData(const json& row) {
  auto emp = std::make_shared<Emp>();
  putDicDataToEmp(row, *emp);
  return emp;
}
