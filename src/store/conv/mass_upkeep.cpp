// Upkeep of mass conversations (the draft, the last-message time, deleting
// records with their files and whole conversations, the pictures) and the
// merge of a split single chat "<x>|<employee>" into the single chat.
#include <climits>

#include "platform/checked_numbers.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_tunables.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::textOrNull;

void MassDAO::updateLastInputMsgByConvIdLastInputMsg(const std::string& conv_id, const std::string& draft) {
  step("-[MassDAO updateLastInputMsgByConvId:LastInputMsg:]",
       {"update mass_conversation set lastmsg_body = ? where conv_id = ?", {draft, conv_id}});
}

// The conversation list is sorted by last_msg_time, so a newer time moves the conversation up.
void MassDAO::updateLastInputMsgTimeByConvIdNowTime(const std::string& conv_id, const std::string& time) {
  step("-[MassDAO updateLastInputMsgTimeByConvId:nowTime:]",
       {"update mass_conversation set last_msg_time = ? where conv_id = ?", {time, conv_id}});
}

void MassDAO::deleteMassMemberBy(const std::string& conv_id) {
  run({"delete from mass_conv_member where conv_id = ?", {conv_id}});
}

// Empties a conversation but keeps its row, its members and its draft. The files go first, because
// deleteMsgFile works from the record rows and these can no longer be read after the delete.
void MassDAO::deleteConvRecordBy(const std::string& conv_id) {
  for (const json& row : querySql({"select * from mass_conv_records where conv_id = ?", {conv_id}})) deleteMsgFile(row);
  run({"delete from mass_conv_records where conv_id = ?", {conv_id}});
  run({"update mass_conversation set last_msg_body = NULL where conv_id = ?", {conv_id}});
}

// Goes further than deleteConvRecordBy: the conversation row and the member list are removed as
// well. Here too the files are handled while the records can still be read.
void MassDAO::deleteConvAndConvRecordsBy(const std::string& conv_id) {
  for (const json& row : querySql({"select * from mass_conv_records where conv_id = ?", {conv_id}})) deleteMsgFile(row);
  run({"delete from mass_conv_records where conv_id = ?", {conv_id}});
  run({"delete from mass_conversation where conv_id = ?", {conv_id}});
  deleteMassMemberBy(conv_id);
}

// Removes one record and its file; the conversation's stored last message is left as it is.
void MassDAO::deleteOneMsg(const std::string& msg_id) {
  const int32_t id = store::idValue(msg_id);
  for (const json& row : querySql({"select * from mass_conv_records where id = ?", {id}})) deleteMsgFile(row);
  run({"delete from mass_conv_records where id = ?", {id}});
}

void MassDAO::deleteMsgFile(const json& row) { OrvixDAO::getDatabase()->deleteMsgFile(row); }

store::MassRecordList MassDAO::getPicConvRecordBy(const std::string& conv_id) {
  // The id settles the order of pictures that share the same msg_time.
  return recordsOf({"select * from mass_conv_records where conv_id = ? and msg_type = 1 order by msg_time, id",
                    {conv_id}});
}

// Returns true once the merge has been done, and false, with nothing changed, when the id has no
// bar, the part after it is no usable employee id, or the split chat is still too young. For
// "15|204" the records move to conversation "204"; "1|2|3" leaves "2|3", which fails the digits
// test.
bool MassDAO::mergeMassMessageToSingleConv(const Conversation& conv) {
  const char* op = "-[MassDAO mergeMassMessageToSingleConv:]";
  const std::string split = conv.conv_id.get();
  const size_t bar = split.find('|');
  if (bar == std::string::npos) return false;
  const std::string emp_id = split.substr(bar + 1);
  // The part after the bar names the employee whose single chat takes the
  // records; without a whole employee id there is no such chat, and the
  // records would be moved under a made-up conversation id.
  if (emp_id.empty() || emp_id.size() > 10 || emp_id.find_first_not_of("0123456789") != std::string::npos ||
      platform::integerInText<int32_t>(emp_id).value_or(0) == 0) {
    return false;
  }
  auto db = OrvixDAO::getDatabase();
  auto conn = store::convConn();

  json first = db->querySql({"select msg_time from conv_records where conv_id = ? and emp_id = ? "
                             "order by msg_time, id limit 1",
                             {split, store::idValue(emp_id)}});
  if (!first.empty()) {
    // The age is that of the oldest record this employee sent in the split chat, worked out in 64
    // bits. An age equal to the limit still waits.
    const int64_t age = static_cast<int64_t>(conn->getCurrentTime()) - rowInt(first[0], "msg_time");
    if (age <= store::kMassMergeAgeSeconds) return false;
    store::storeLog("间隔超过了，开始合并");
  } else {
    // Without a record from the employee there is no age to wait for, so the merge goes ahead at
    // once.
    store::storeLog("没有找到消息，进行合并");
  }

  // The records are relabelled rather than copied, so they keep their ids. After this the split id
  // has no records left, and its conversation row can go.
  db->querySql({"update conv_records set conv_id = ? where conv_id = ?", {emp_id, split}});
  db->querySql({"delete from conversation where conv_id = ?", {split}});
  // An existing single chat keeps its row and title; just its last message is refreshed further
  // down.
  if (!db->searchConversationBy(emp_id)) {
    store::storeLog("还没有单聊会话，需要创建单聊会话");
    std::shared_ptr<Emp> emp = conv.emp.get();
    json single = {{"conv_id", emp_id},
                   {"conv_type", "0"},
                   {"recv_flag", "0"},
                   {"create_emp_id", emp_id},
                   {"create_time", std::to_string(conn->getCurrentTime())}};
    // Without a stored name the conv_title key is left out altogether instead of being sent empty.
    if (emp && !emp->storedName().empty()) single["conv_title"] = emp->storedName();
    db->addConversation(json::array({single}));
  }
  // Read after the move, so the records that came from the split chat can be the newest. If
  // nothing is found, the last message stays untouched and the merge still counts as done.
  std::optional<json> newest = db->getConvMsgTimeAndType(emp_id, 1);
  if (newest) {
    const int32_t type = rowInt(*newest, "msg_type");
    const json body = (type == 7 || type == 4) ? textOrNull(*newest, "file_name") : textOrNull(*newest, "msg_body");
    step(op, {"update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_emp_id = ?, "
              "last_msg_type = ?, display_flag = 0 where conv_id = ?",
              {rowInt(*newest, "id"), body, store::textOrNull(*newest, "msg_time"), rowInt(*newest, "emp_id"), type,
               rowText(*newest, "conv_id")}});
  }
  return true;
}
