// Copying a mass conversation's records into the single chat with one
// receiver, so that the talk with that person goes on there.
#include "store/conv/conv_env.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;

// The message id serves to find its conversation; what gets copied is each record there with
// msg_flag 0 and a type other than 8, in id order, and not just that one message.
void MassDAO::transferMassMsgByMsgIdAndEmpIdAndReplyCount(int32_t msg_id, int32_t emp_id, int32_t reply_count) {
  json found = querySql({"select conv_id from mass_conv_records where id = ?", {msg_id}});
  // An unknown message id ends here, before anything is written.
  if (found.empty() || !found[0].contains("conv_id")) return;
  const std::string conv_id = rowText(found[0], "conv_id");
  // The chat is set up before the copies arrive. With a reply count of 0 the records are still
  // copied, but no conversation row is made here.
  if (reply_count >= 1) createSingleConversation(emp_id);
  for (const json& row : querySql({"select * from mass_conv_records where conv_id = ? and msg_flag = 0 and "
                                   "msg_type != 8 order by id",
                                   {conv_id}})) {
    auto record = std::make_shared<ConvRecord>();
    putDataToConvRecord(row, *record);
    record->conv_id = std::to_string(emp_id);
    record->send_flag = 1;
    const int64_t origin = record->origin_msg_id.get();
    // Shifts the origin id toward zero by the employee id, so that copies of one message for
    // different receivers carry different ids. For employee 7, 1000 becomes 993 and -1000 becomes
    // -993; for employee 8, 1000 becomes 992.
    record->origin_msg_id = origin > 0 ? origin - emp_id : origin + emp_id;
    transferMassMsg(*record);
  }
  // Marks this employee's msg_flag 1 records as read across the whole conversation, whichever
  // message they belong to, so they drop out of the unread counts.
  run({"update mass_conv_records set read_flag = 0 where emp_id = ? and msg_flag = 1 and conv_id = ?",
       {emp_id, conv_id}});
}

// A single chat uses the employee id as its conversation id. If the chat exists already, nothing
// in it is touched; otherwise the row is added and its last message is taken from the newest
// record stored under that id, if there is one.
void MassDAO::createSingleConversation(int32_t emp_id) {
  const std::string single = std::to_string(emp_id);
  auto db = OrvixDAO::getDatabase();
  if (db->searchConversationBy(single)) return;
  auto conn = store::convConn();
  db->addConversation(json::array({{{"conv_id", single},
                                    {"conv_type", "0"},
                                    {"conv_title", db->getEmpNameByEmpId(single)},
                                    {"recv_flag", "0"},
                                    {"create_emp_id", conn->userId()},
                                    {"create_time", std::to_string(conn->getCurrentTime())}}}));
  db->getUserInfoAndDownloadLogo(single);
  json newest = db->querySql({"select * from conv_records where conv_id = ? order by msg_time desc limit 1", {single}});
  if (!newest.empty()) updateLastMsgAndConvId(*db->getConvRecordByDicData(newest[0]), single);
}

// Turns the record into the text-valued item that addConvRecord takes. The read_flag is set to "0"
// whatever the source record had, so the copy does not arrive as unread.
void MassDAO::transferMassMsg(const ConvRecord& r) {
  json d = {{"conv_id", r.conv_id.get()},
            {"emp_id", std::to_string(r.emp_id.get())},
            {"msg_type", std::to_string(r.msg_type.get())},
            {"msg_body", r.msg_body.get()},
            {"msg_time", r.msg_time.get()},
            {"msg_flag", std::to_string(r.msg_flag.get())},
            {"file_name", r.file_name.get()},
            {"file_size", r.file_size.get()},
            {"origin_msg_id", std::to_string(r.origin_msg_id.get())},
            {"is_set_redstate", std::to_string(r.is_set_redstate.get())},
            {"send_flag", std::to_string(r.send_flag.get())},
            {"read_flag", "0"}};
  auto stored = OrvixDAO::getDatabase()->addConvRecord(json::array({d}));
  if (stored) store::storeLog("入普通单聊消息库成功" + rowText(*stored, "msg_id"));
}

void MassDAO::updateLastMsgAndConvId(const ConvRecord& r, const std::string& conv_id) {
  const int32_t type = r.msg_type.get();
  // Types 4 and 7 are shown by their file name in the conversation list, the others by their
  // message body.
  const std::string body = (type == 4 || type == 7) ? r.file_name.get() : r.msg_body.get();
  // The ordinary conversation row lives on the main database object's
  // connection, which is this store's too.
  step("-[MassDAO updateLastMsg:andConvId:]",
       {"update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, last_emp_id = ?, "
        "last_msg_type = ?, display_flag = 0 where conv_id = ?",
        {r.msgId.get(), body, r.msg_time.get(), r.emp_id.get(), type, conv_id}});
}
