// Mass records and replies: storing one (its row id read from the insert
// itself), reading and converting them, the upload and send-state updates,
// the network-id lookup and the reply counts.
#include "store/conv/conv_env.h"
#include "store/conv/mass_dao.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::textOrNull;

// Stores the row, then lets updateConvLastMsgAndNewMsgId bring the conversation up to date. The
// two are separate steps with no transaction opened here, so the record is already stored when the
// conversation is changed.
std::optional<json> MassDAO::addConvRecord(const json& d) {
  if (!d.is_object()) return std::nullopt;
  const char* op = "-[MassDAO addConvRecord:]";
  std::string origin = rowText(d, "origin_msg_id");
  // A record without a network id gets one before the insert, and the same value is returned, so
  // the caller learns which id was stored.
  if (origin.empty()) origin = std::to_string(store::convConn()->getNewMsgId());
  StepResult insert =
      step(op, {"insert into mass_conv_records(conv_id, emp_id, msg_type, msg_body, msg_time, read_flag, msg_flag, "
                "send_flag, file_size, file_name, origin_msg_id, is_set_redstate, read_notice_flag, send_msg_id) "
                "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
                {textOrNull(d, "conv_id"), rowInt(d, "emp_id"), rowInt(d, "msg_type"), textOrNull(d, "msg_body"),
                 textOrNull(d, "msg_time"), rowInt(d, "read_flag"), rowInt(d, "msg_flag"), rowInt(d, "send_flag"),
                 rowInt(d, "file_size"), textOrNull(d, "file_name"), origin, rowInt(d, "is_set_redstate"),
                 rowInt(d, "read_notice_flag"), rowInt(d, "send_msg_id")}});
  // The new id comes from the insert itself: reading the largest id later
  // could pick up another thread's record.
  if (!stepOk(insert) || insert.changes != 1) return std::nullopt;
  // Reached only when exactly one row was inserted. A rejected duplicate has returned above, so it
  // can neither move the last-message time nor replace the last message.
  const int32_t msg_id = static_cast<int32_t>(insert.rowid);
  updateConvLastMsgAndNewMsgId(d, msg_id);
  return json{{"msg_id", msg_id}, {"origin_msg_id", origin}};
}

// An unknown id gives a null pointer, which callers have to check.
std::shared_ptr<ConvRecord> MassDAO::getConvRecordByMsgId(const std::string& msg_id) {
  store::MassRecordList list = recordsOf({"select * from mass_conv_records where id = ?", {store::idValue(msg_id)}});
  return list.empty() ? nullptr : list.front();
}

// Counts the same rows that the paged read returns, so the result can be used to work out an
// offset.
int32_t MassDAO::getConvRecordCountBy(const std::string& conv_id) {
  return countOf({"select count(*) as n from mass_conv_records where conv_id = ? and msg_flag = 0", {conv_id}});
}

store::MassRecordList MassDAO::getConvRecordByAndLimitAndOffset(const std::string& conv_id, int32_t limit,
                                                                 int32_t offset) {
  // Offsets run from the oldest record. With 45 records, limit 20 and offset 25 give the newest
  // 20, numbers 26 to 45, oldest first. The id settles the order of records with equal times,
  // which keeps one page from overlapping the next.
  return recordsOf({"select * from mass_conv_records where conv_id = ? and msg_flag = 0 order by msg_time, id "
                    "limit ? offset ?",
                    {conv_id, limit, offset}});
}

void MassDAO::updateConvRecordAndMSGAndFileNameAndMsgType(const std::string& msg_id, const std::string& body,
                                                          const std::optional<std::string>& file_name,
                                                          int32_t msg_type) {
  const char* op = "-[MassDAO updateConvRecord:andMSG:andFileName:andMsgType:]";
  const int32_t id = store::idValue(msg_id);
  bool ok;
  // Type 4 gets an underscore after its key, so "abc" is stored as "abc_". A file name passed with
  // this type is ignored and the stored one stays.
  if (msg_type == 4) {
    ok = run({"update mass_conv_records set msg_body = ?, send_flag = 0 where id = ?", {body + "_", id}});
  } else if (file_name) {
    ok = run({"update mass_conv_records set msg_body = ?, file_name = ?, send_flag = 0 where id = ?",
              {body, *file_name, id}});
  } else {
    // Without a file name the column is left alone, so a name stored with the record survives the
    // upload. All three branches set the send state to 0 in the same statement as the body, so
    // neither is changed without the other.
    ok = run({"update mass_conv_records set msg_body = ?, send_flag = 0 where id = ?", {body, id}});
  }
  if (!ok) store::storeLog(std::string(op) + ",上传图片或录音成功后，修改数据库记录失败");
}

// Fills the record from one row and then adds two counts, each by a query of its own. Converting
// 20 rows therefore costs 40 further queries.
void MassDAO::putDataToConvRecord(const json& row, ConvRecord& r) {
  r.recordType = 2;
  r.msgId = rowInt(row, "id");
  r.conv_id = rowText(row, "conv_id");
  r.emp_id = rowInt(row, "emp_id");
  r.msg_type = rowInt(row, "msg_type");
  r.msg_body = rowText(row, "msg_body");
  r.msg_time = rowText(row, "msg_time");
  r.read_flag = rowInt(row, "read_flag");
  r.msg_flag = rowInt(row, "msg_flag");
  r.send_flag = rowInt(row, "send_flag");
  // The size is an integer in the row but text in the record.
  r.file_size = std::to_string(rowInt(row, "file_size"));
  r.file_name = rowText(row, "file_name");
  r.origin_msg_id = ConvRecord::messageIdOfOriginText(rowText(row, "origin_msg_id"));
  r.is_set_redstate = rowInt(row, "is_set_redstate");
  r.readNoticeFlag = rowInt(row, "read_notice_flag");
  // Both counts take their keys from the record, so conv_id and msgId must have been filled in
  // before. The total belongs to the conversation and is the same for all its records, while the
  // number of repliers belongs to this one record.
  r.mass_total_emp_count = getTotalEmpCountByConvId(r.conv_id.get());
  r.mass_reply_emp_count = getReplyEmpCountByMsgId(r.msgId.get());
}

int32_t MassDAO::getReplyEmpCountByMsgId(int32_t msg_id) {
  // Three replies from employee 7 and one from employee 9 give 2. The match is on send_msg_id, the
  // local row id of the mass record, not its network id.
  return countOf({"select count(distinct emp_id) as n from mass_conv_records where msg_flag = 1 and send_msg_id = ?",
                  {msg_id}});
}

std::optional<std::string> MassDAO::getMsgIdByOriginMsgId(const std::string& origin_msg_id) {
  // The search is limited to the user's own records, so a reply from someone else that carries the
  // same network id is not found.
  json rows = querySql({"select id from mass_conv_records where emp_id = ? and origin_msg_id = ?",
                        {store::idValue(store::convConn()->userId()), origin_msg_id}});
  // More than one match gives nothing, as with none, so the caller never acts on an arbitrary
  // record.
  if (rows.size() != 1) return std::nullopt;
  return std::to_string(rowInt(rows[0], "id"));
}

// Changes the row without posting a notification, unlike the method of the same name in ConvDAO,
// so a caller that shows the state has to refresh it itself.
void MassDAO::updateSendFlagByMsgIdAndSendFlag(const std::string& msg_id, int32_t send_flag) {
  run({"update mass_conv_records set send_flag = ? where id = ?", {send_flag, store::idValue(msg_id)}});
}
