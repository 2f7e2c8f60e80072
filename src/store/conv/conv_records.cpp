// Storing message records: trimming, the network id, the insert (its row
// id read from the insert itself), read-receipt bookkeeping, the
// conversation's last message, the local alert and the receive
// acknowledgement.
//
// Record dictionary keys: "conv_id", "emp_id", "msg_type", "msg_body",
// "msg_time", "read_flag", "msg_flag", "send_flag", "is_set_redstate",
// "receipt_msg_flag", "file_size", "file_name", "origin_msg_id" (made when
// missing or empty), "rcv_msg_id" (64-bit network id to acknowledge, as a
// number or decimal text) and "rcv_net_id". Numbers may be decimal text.
#include "platform/checked_numbers.h"
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

json recordTextOrNull(const json& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end() || it->is_null()) return nullptr;
  return rowText(d, key);
}

int64_t int64Of(const json& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return 0;
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_unsigned()) return static_cast<int64_t>(it->get<uint64_t>());
  if (it->is_string()) {
    return platform::leadingInteger<long long>(it->get<std::string>(), 0);
  }
  return 0;
}

}  // namespace

std::optional<json> ConvDAO::addConvRecord(const json& records, std::shared_ptr<MsgNotice> notice) {
  if (!records.is_array() || records.empty() || !records[0].is_object()) return std::nullopt;
  const json& d = records[0];
  bool failed = false;
  std::optional<json> stored = addConvRecord_temp(d, &failed);
  auto conn = store::convConn();
  if (stored && notice) conn->createLocalNotification(*notice);
  if (failed) {
    storeLog("-[ConvDAO addConvRecord:],the record was not stored; it is not acknowledged");
  } else if (d.contains("rcv_msg_id")) {
    conn->sendRcvMsgAckWithMsgIdAndNetId(int64Of(d, "rcv_msg_id"), rowInt(d, "rcv_net_id"));
  }
  return stored;
}

std::optional<json> ConvDAO::addConvRecord_temp(const json& d, bool* failed) {
  const char* op = "-[ConvDAO addConvRecord_temp:]";
  if (failed) *failed = false;
  const std::string conv_id = rowText(d, "conv_id");
  const int32_t emp_id = rowInt(d, "emp_id");
  const int32_t msg_type = rowInt(d, "msg_type");
  auto conn = store::convConn();

  if (rowInt(d, "msg_flag") == 1 && isFirstSndMsgToConvAndEmpId(conv_id, emp_id)) {
    getUserInfoAndDownloadLogo(std::to_string(emp_id));
  }
  std::optional<json> newest = getConvMsgTimeAndType(conv_id, 1);

  const std::string body = removeBackspaceLineOfMsgBody(rowText(d, "msg_body"));
  if (body.empty()) return std::nullopt;

  std::string origin = rowText(d, "origin_msg_id");
  if (origin.empty()) origin = std::to_string(conn->getNewMsgId());

  if (msg_type == 8) storeLog(std::string(op) + "," + body);
  StepResult insert = step(
      op, {"insert into conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, "
           "send_flag, file_size, file_name, origin_msg_id, is_set_redstate, receipt_msg_flag, read_notice_flag) "
           "values(?,?,?,?,?,?,?,?,?,?,?,?,?,0)",
           {conv_id, emp_id, msg_type, body, recordTextOrNull(d, "msg_time"), rowInt(d, "read_flag"),
            rowInt(d, "msg_flag"), rowInt(d, "send_flag"), recordTextOrNull(d, "file_size"),
            recordTextOrNull(d, "file_name"), origin, rowInt(d, "is_set_redstate"), rowInt(d, "receipt_msg_flag")}});
  if (!stepOk(insert) || insert.changes != 1) {
    // A record delivered before is refused by the unique index: it is kept.
    const bool duplicate = insert.code == SQLITE_CONSTRAINT_UNIQUE || insert.code == SQLITE_CONSTRAINT_PRIMARYKEY;
    if (failed) *failed = !duplicate;
    return std::nullopt;
  }
  const int32_t msg_id = static_cast<int32_t>(insert.rowid);

  processReceiptMsgAndMsgId(d, msg_id);

  json result = {{"msg_id", msg_id}, {"origin_msg_id", origin}};
  int32_t newest_time = newest ? rowInt(*newest, "msg_time") : -1;
  if (newest_time >= 0 && rowInt(d, "msg_time") < newest_time) return result;

  store::convNeighbours()->processFltGroupMsgAndId(d, msg_id);

  const bool created = isGroupCreate(conv_id);
  const std::string last_body = (msg_type == 7 || msg_type == 4) ? rowText(d, "file_name") : body;
  const char* sql = msg_type == 8
                        ? "update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, "
                          "last_emp_id = ?, last_msg_type = ? where conv_id = ?"
                        : "update conversation set last_msg_id = ?, last_msg_body = ?, last_msg_time = ?, "
                          "last_emp_id = ?, last_msg_type = ?, display_flag = 0 where conv_id = ?";
  StepResult last =
      step(op, {sql, {created ? msg_id : -1, last_body, recordTextOrNull(d, "msg_time"), emp_id, msg_type, conv_id}});
  // The record stays stored; without its conversation update nothing is announced.
  if (!last.prepared) return result;

  if (conn->isOfflineMsgFinish()) {
    if (rowInt(d, "read_flag") > 0) sendUnreadMsgNumNotification();
    sendNewConvNotificationAndCmdType(d, 2);
  }
  return result;
}

void ConvDAO::processReceiptMsgAndMsgId(const json& d, int32_t msg_id) {
  if (rowInt(d, "msg_flag") != 0 || rowInt(d, "receipt_msg_flag") != 1) return;
  const std::string conv_id = rowText(d, "conv_id");
  if (!searchConversationBy(conv_id)) return;
  json rows = querySql({"select a.emp_id from conv_emp a, employee b where a.conv_id = ? and a.is_valid = 0 "
                        "and a.emp_id = b.emp_id",
                        {conv_id}});
  std::vector<std::string> users;
  for (const json& row : rows) users.push_back(std::to_string(rowInt(row, "emp_id")));
  if (!users.empty()) store::convNeighbours()->addMsgReadStateAndUserList(msg_id, users);
}

void ConvDAO::updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(
    const std::string& msg_id, const std::string& body, const std::optional<std::string>& file_name,
    const std::string& /*time*/, const std::string& /*conv_id*/, int32_t msg_type) {
  const char* op = "-[ConvDAO updateConvRecord:andMSG:andFileName:andNewTime:andConvId:andMsgType:]";
  bool ok = false;
  if (msg_type == 4) {
    ok = stepOk(step(op, {"update conv_records set msg_body = ?, send_flag = 0 where id = ?", {body, store::idValue(msg_id)}}));
  } else if (msg_type != 0) {
    if (file_name) {
      ok = stepOk(step(op, {"update conv_records set msg_body = ?, file_name = ?, send_flag = 0 where id = ?",
                            {body, *file_name, store::idValue(msg_id)}}));
    } else {
      ok = stepOk(step(op, {"update conv_records set msg_body = ?, send_flag = 0 where id = ?", {body, store::idValue(msg_id)}}));
    }
  }
  if (!ok) storeLog(std::string(op) + ",上传图片或录音成功后，修改数据库记录失败");
}
