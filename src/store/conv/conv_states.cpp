// Read, played and send states of records, network ids back to row ids,
// and each conversation's draft and last-message time.
#include "store/conv/conv_dao.h"
#include "store/conv/conv_env.h"
#include "store/directory/org_values.h"
#include "store/store_log.h"

using nlohmann::json;
using store::idValue;
using store::rowInt;
using store::rowText;
using store::storeLog;

// The four neighbour calls run even when the update of the store's own records fails, since that
// failure is only logged. Broadcasts are cleared one type at a time, here types 0 and 2, and no
// change notification is posted from this method itself.
void ConvDAO::setAllUnReadToReaded() {
  if (!run("update conv_records set read_flag = 0 where read_flag = 1")) {
    storeLog("-[ConvDAO setAllUnReadToReaded],error");
  }
  auto neighbours = store::convNeighbours();
  neighbours->setAllPSMsgToRead();
  neighbours->setAllBroadcastToRead(0);
  neighbours->setAllBroadcastToRead(2);
  neighbours->setAllAppMsgInContactListToRead();
}

// The notification needs the conversation id, which the caller does not pass, so it is read back
// from the record after the update. An unknown message id changes no row and posts nothing. When
// the record exists, kind 12 is posted even if the update failed or the record was already read.
void ConvDAO::updateReadStatusByMsgIdSendRead(const std::string& msg_id, int32_t /*unused*/) {
  if (!run({"update conv_records set read_flag = 0 where id = ?", {idValue(msg_id)}})) {
    storeLog("-[ConvDAO updateReadStatusByMsgId:sendRead:],error");
  }
  json rows = querySql({"select conv_id from conv_records where id = ?", {idValue(msg_id)}});
  if (!rows.empty()) sendNewConvNotificationAndCmdType(rows[0], 12);
}

// All three ids must match the same row, so a message id paired with the wrong conversation or
// sender leaves the record as it was. Nothing is posted, unlike in the other single-record read
// update.
void ConvDAO::updateSendMsgReadStatusAndConvIdAndSenderId(const std::string& msg_id, const std::string& conv_id,
                                                          const std::string& sender_id) {
  run({"update conv_records set read_flag = 0 where id = ? and conv_id = ? and emp_id = ?",
       {idValue(msg_id), conv_id, idValue(sender_id)}});
}

int32_t ConvDAO::updateTextMessageToReadState(const std::string& conv_id) {
  run({"update conv_records set read_flag = 0 where conv_id = ? and read_flag = 1", {conv_id}});
  // Posted whether or not a record was still unread, so listeners must accept a kind 13 that
  // changed nothing.
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}}, 13);
  return 0;
}

int32_t ConvDAO::getIsRedStateByMsgID(const std::string& msg_id) {
  json rows = querySql({"select is_set_redstate from conv_records where id = ?", {idValue(msg_id)}});
  // An unknown message id gives 0, the same answer as a record whose red state is not set.
  return !rows.empty() && rowInt(rows[0], "is_set_redstate") == 1 ? 1 : 0;
}

// A record with another msg_flag than 1 keeps its red state, and a second call for the same record
// finds nothing to change.
void ConvDAO::updateMessageToReadState(const std::string& msg_id) {
  run({"update conv_records set is_set_redstate = 0 where id = ? and msg_flag = 1 and is_set_redstate = 1",
       {idValue(msg_id)}});
}

void ConvDAO::updateSendFlagByMsgIdAndSendFlag(const std::string& msg_id, int32_t send_flag) {
  run({"update conv_records set send_flag = ? where id = ?", {send_flag, idValue(msg_id)}});
  // This read supplies conv_id and also proves that the record exists; without a row no
  // notification goes out.
  json rows = querySql({"select conv_id from conv_records where id = ?", {idValue(msg_id)}});
  if (rows.empty()) return;
  json info = rows[0];
  // The flag travels as text here and in updateSendFlagToUploadFailIfUploading, so a kind 14
  // listener can read both in the same way.
  info["send_flag"] = std::to_string(send_flag);
  info["msg_id"] = msg_id;
  sendNewConvNotificationAndCmdType(info, 14);
}

// Moves every record from send state 2 to 3 and posts one kind 14 notification per changed record.
// Records in another state are not touched, so a repeated call announces only those that entered
// state 2 in between.
void ConvDAO::updateSendFlagToUploadFailIfUploading() {
  // One statement both changes the rows and names them: a record set
  // uploading by another thread after a separate read would be failed here
  // with nothing announced.
  const char* update = "update conv_records set send_flag = 3 where send_flag = 2 returning conv_id, id as msg_id";
  json rows = json::array();
  if (!operateSqlDatabaseToResult(update, _handle, &rows)) {
    storeLog(std::string("-[ConvDAO updateSendFlagToUploadFailIfUploading],修改状态失败,sql is ") + update);
    return;
  }
  // Each row is a copy that already holds conv_id and msg_id from the returning clause; adding
  // send_flag completes the keys that updateSendFlagByMsgIdAndSendFlag also sends.
  for (json row : rows) {
    row["send_flag"] = "3";
    sendNewConvNotificationAndCmdType(row, 14);
  }
}

std::optional<std::string> ConvDAO::getMsgIdByOriginMsgId(const std::string& origin_msg_id) {
  json rows = querySql({"select id from conv_records where emp_id = ? and origin_msg_id = ?",
                        {idValue(store::convConn()->userId()), origin_msg_id}});
  // Two or more matches are treated like none, so a caller never gets an arbitrary one of several
  // records.
  if (rows.size() != 1) return std::nullopt;
  return std::to_string(rowInt(rows[0], "id"));
}

// For "55" the substr test compares the first three characters with "55|": a stored "55|2"
// matches, and so does a plain "55" through the equality test. The parameter ?2 is bound once and
// used in all its places.
std::optional<std::vector<std::string>> ConvDAO::getMsgIdArrayByOriginMsgIdAndSenderId(const std::string& msg_id,
                                                                                        int32_t sender_id) {
  // The record with exactly that network id, and the parts of a split text,
  // stored as "<id>|<part>". A bare prefix would also take every longer id
  // that starts with the same digits (a notice for 55 marking 551).
  json rows = querySql({"select id from conv_records where emp_id = ?1 and (origin_msg_id = ?2 or "
                        "substr(origin_msg_id, 1, length(?2) + 1) = ?2 || '|')",
                        {sender_id, msg_id}});
  // No match is reported as nothing instead of an empty list, so a returned list holds at least
  // one id.
  if (rows.empty()) return std::nullopt;
  std::vector<std::string> ids;
  for (const json& row : rows) ids.push_back(std::to_string(rowInt(row, "id")));
  return ids;
}

// Three outcomes must be kept apart: an unknown conversation gives an empty string, a row without
// a lastmsg_body entry gives nothing, and otherwise the stored draft is returned.
std::optional<std::string> ConvDAO::getLastInputMsgByConvId(const std::string& conv_id) {
  json rows = querySql({"select lastmsg_body from conversation where conv_id = ?", {conv_id}});
  if (rows.empty()) return std::string();
  if (!rows[0].contains("lastmsg_body")) return std::nullopt;
  return rowText(rows[0], "lastmsg_body");
}

void ConvDAO::updateLastInputMsgByConvIdLastInputMsg(const std::string& conv_id,
                                                      const std::optional<std::string>& draft) {
  // A missing draft and an empty one are both stored as SQL null, so clearing the input leaves no
  // empty text in the column.
  json value = draft && !draft->empty() ? json(*draft) : json(nullptr);
  StepResult r = step("-[ConvDAO updateLastInputMsgByConvId:LastInputMsg:]",
                      {"update conversation set lastmsg_body = ? where conv_id = ?", {value, conv_id}});
  if (!r.prepared) return;
  json info = {{"conv_id", conv_id}};
  // The listener can still tell the two apart: an empty draft is sent as an empty conv_draft, a
  // missing one leaves the key out.
  if (draft) info["conv_draft"] = *draft;
  sendNewConvNotificationAndCmdType(info, 8);
}

void ConvDAO::updateLastInputMsgTimeByConvIdNowTime(const std::string& conv_id, const std::string& time) {
  StepResult r = step("-[ConvDAO updateLastInputMsgTimeByConvId:nowTime:]",
                      {"update conversation set last_msg_time = ? where conv_id = ?", {time, conv_id}});
  // Only a statement that could not be prepared stops here; the notification does not depend on
  // whether a row was changed.
  if (!r.prepared) return;
  sendNewConvNotificationAndCmdType({{"conv_id", conv_id}, {"last_msg_time", time}}, 9);
  // Runs after the kind 9 notification has been handed over and touches only a conversation whose
  // display_flag is 1, setting it to 0.
  run({"update conversation set display_flag = 0 where conv_id = ? and display_flag = 1", {conv_id}});
}
