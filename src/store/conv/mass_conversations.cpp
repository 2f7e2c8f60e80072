// Mass-message conversations and their receivers: creation, the title and
// last message kept after each stored record, the draft reader, the
// receiver rows and the employees they reach.
#include <algorithm>
#include <set>

#include "store/conv/conv_env.h"
#include "store/conv/mass_dao.h"
#include "store/directory/org_values.h"
#include "store/id_list.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::textOrNull;

// The creation time is also stored as last_msg_time, which gives a conversation without messages a
// place in a list sorted by that column. The caller has to pass last_msg_id as -1, because
// isFirstSendMsg recognises an unused conversation by that value.
void MassDAO::addConversation(const json& d) {
  if (!d.is_object()) return;
  step("-[MassDAO addConversation:]",
       {"insert into mass_conversation(conv_id, conv_title, create_emp_id, create_time, last_msg_id, "
        "last_msg_time, emp_count) values(?,?,?,?,?,?,?)",
        {textOrNull(d, "conv_id"), textOrNull(d, "conv_title"), rowInt(d, "create_emp_id"),
         textOrNull(d, "create_time"), rowInt(d, "last_msg_id"), textOrNull(d, "create_time"),
         rowInt(d, "emp_count")}});
}

void MassDAO::addConvMember(const json& members) {
  if (!members.is_array()) return;
  TransactionScope transaction(*this);
  // Without a transaction no receiver is written at all, so the rows are not inserted one by one
  // outside it.
  if (!transaction.begun()) return;
  for (const json& m : members) {
    if (!m.is_object()) continue;
    SqlStatement sql = insertTableNewInfoKeys("mass_conv_member", m, {"conv_id", "member_type", "member_id"});
    // A failed insert is logged and the loop goes on, so one bad or repeated receiver does not
    // cost the others their rows; the commit below keeps those that succeeded.
    if (!run(sql)) store::storeLog("-[MassDAO addConvMember:] insert failed: " + std::string(sqlite3_errmsg(_handle)));
  }
  commitTransaction();
}

bool MassDAO::isFirstSendMsg(const std::string& conv_id) {
  json rows = querySql({"select last_msg_id from mass_conversation where conv_id = ?", {conv_id}});
  // A conversation without a row counts as unused too. The answer turns false once
  // updateConvLastMsgAndNewMsgId has stored a real record id.
  return rows.empty() || rowInt(rows[0], "last_msg_id") == -1;
}

void MassDAO::updateConvTitleAndConvTitle(const std::string& conv_id, const std::string& title) {
  step("-[MassDAO updateConvTitle:andConvTitle:]",
       {"update mass_conversation set conv_title = ? where conv_id = ?", {title, conv_id}});
}

// Keeps the conversation row in step with a record just stored, and is called by addConvRecord
// with the new row id. The title has to be settled before the last update, because that update
// overwrites the last_msg_id which isFirstSendMsg tests.
void MassDAO::updateConvLastMsgAndNewMsgId(const json& d, int32_t msg_id) {
  const char* op = "-[MassDAO updateConvLastMsg:andNewMsgId:]";
  const std::string conv_id = rowText(d, "conv_id");
  // A reply stops here, so it moves the conversation in time but does not replace the last message
  // the user sent.
  if (rowInt(d, "msg_flag") != 0) {
    step(op, {"update mass_conversation set last_msg_time = ? where conv_id = ?", {textOrNull(d, "msg_time"), conv_id}});
    return;
  }
  const int32_t type = rowInt(d, "msg_type");
  // For types 7 and 4 the file name stands in for the body, both as the last message and as a
  // possible title.
  const json body = (type == 7 || type == 4) ? textOrNull(d, "file_name") : textOrNull(d, "msg_body");
  // Type 8 never supplies the title, yet it still becomes the last message below. A body that is
  // null gives an empty title.
  if (type != 8 && isFirstSendMsg(conv_id)) {
    updateConvTitleAndConvTitle(conv_id, body.is_string() ? body.get<std::string>() : std::string());
  }
  step(op, {"update mass_conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_emp_id = ?, "
            "last_msg_type = ? where conv_id = ?",
            {msg_id, body, textOrNull(d, "msg_time"), rowInt(d, "emp_id"), type, conv_id}});
}

std::optional<std::string> MassDAO::getLastInputMsgByConvId(const std::string& conv_id) {
  json rows = querySql({"select lastmsg_body from mass_conversation where conv_id = ?", {conv_id}});
  if (rows.empty()) return std::string();
  if (!rows[0].contains("lastmsg_body")) return std::nullopt;
  return rowText(rows[0], "lastmsg_body");
}

// Reads the number stored when the conversation was created; the receiver rows are not counted, so
// adding members does not change it.
int32_t MassDAO::getTotalEmpCountByConvId(const std::string& conv_id) {
  return countOf({"select emp_count from mass_conversation where conv_id = ?", {conv_id}});
}

std::vector<store::MassMember> MassDAO::getConvMemberByConvId(const std::string& conv_id) {
  std::vector<store::MassMember> members;
  for (const json& row : querySql({"select member_type, member_id from mass_conv_member where conv_id = ? "
                                   "order by rowid",
                                   {conv_id}})) {
    // Any member_type other than 1 is taken as a department. The objects carry only their id, so
    // names and other details have to be looked up elsewhere.
    if (rowInt(row, "member_type") == 1) {
      auto emp = std::make_shared<Emp>();
      emp->setEmpId(rowInt(row, "member_id"));
      members.emplace_back(emp);
    } else {
      auto dept = std::make_shared<Dept>();
      dept->dept_id = rowInt(row, "member_id");
      members.emplace_back(dept);
    }
  }
  return members;
}

// Suppose employee 7 is named, department 3 is covered with employees 5 and 8 linked to it, and
// the user is 5. The queries collect 5, 7 and 8, and the result is 7, 8.
std::vector<int32_t> MassDAO::getReceiverEmpIdsByConvId(const std::string& conv_id) {
  std::vector<int32_t> depts = departmentListOf(conv_id);
  SqlStatement sql{"select distinct emp_id from emp_dept where emp_id in (select member_id from mass_conv_member "
                   "where conv_id = ? and member_type = 1)",
                   {conv_id}};
  // With no departments the clause is left out, and the query covers the named employees alone.
  if (!depts.empty()) {
    sql.text += " or dept_id";
    store::appendIdList(sql, depts);
  }
  // The set removes employees found through several links or by both queries, and its order makes
  // the result ascending.
  std::set<int32_t> ids;
  for (const json& row : querySql(sql)) ids.insert(rowInt(row, "emp_id"));
  // A named employee the directory has no link for is still a receiver.
  for (const json& row : querySql({"select member_id from mass_conv_member where conv_id = ? and member_type = 1",
                                   {conv_id}})) {
    ids.insert(rowInt(row, "member_id"));
  }
  const int32_t me = store::idValue(store::convConn()->userId());
  ids.erase(me);
  // An id of 0 is dropped along with the user's own, so callers never receive it as a receiver.
  ids.erase(0);
  return {ids.begin(), ids.end()};
}
