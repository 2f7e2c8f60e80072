/*
 * Decides whether a received message answers one of the user's mass messages and, if so, adds its
 * records to the mass store. The checks run from cheap to costly: first the notice's own fields,
 * then the lookup of the source record, then the receiver list. Rows are written only after all of
 * them pass.
 */
#include "session/messages/mass_reply.h"

#include <algorithm>

#include "session/session_log.h"
#include "store/conv/mass_dao.h"
#include "store/records/record_fields.h"

namespace session {

std::optional<MassReplyTarget> storeMassReply(const MsgNotice& n, const std::vector<nlohmann::json>& records,
                                              int32_t ownUserId) {
  if (!n.isMassMsg || n.srcMsgIdOfMassMsg == 0 || n.isGroup != 0 || n.senderId == ownUserId || records.empty()) {
    return std::nullopt;
  }
  auto mass = MassDAO::getDatabase();
  // The notice carries the network id, while rows refer to the local id, so the network id is
  // translated first.
  const std::optional<std::string> id = mass->getMsgIdByOriginMsgId(std::to_string(n.srcMsgIdOfMassMsg));
  if (!id) return std::nullopt;
  auto source = mass->getConvRecordByMsgId(*id);
  // Only a source record with msg_flag 0 can be answered; reply rows are written below with 1 and
  // so never qualify.
  if (!source || source->msg_flag.get() != 0) return std::nullopt;
  MassReplyTarget target{source->msgId.get(), source->conv_id.get()};
  const std::vector<int32_t> receivers = mass->getReceiverEmpIdsByConvId(target.convId);
  if (std::find(receivers.begin(), receivers.end(), n.senderId) == receivers.end()) {
    logf("mass reply from %d to record %d: not a receiver of %s, not counted", n.senderId, target.massMsgId,
         target.convId.c_str());
    return std::nullopt;
  }
  bool stored = false;
  // Content fields are copied from the record, while the conversation, sender and flags are set
  // here for the mass chat.
  for (const nlohmann::json& r : records) {
    nlohmann::json row = {{"conv_id", target.convId},
                          {"emp_id", n.senderId},
                          {"msg_type", store::rowInt(r, "msg_type")},
                          {"msg_body", store::rowText(r, "msg_body")},
                          {"msg_time", store::rowText(r, "msg_time")},
                          {"read_flag", 1},
                          {"msg_flag", 1},
                          {"send_flag", 1},
                          {"file_size", store::rowInt(r, "file_size")},
                          {"file_name", store::rowText(r, "file_name")},
                          {"origin_msg_id", store::rowText(r, "origin_msg_id")},
                          {"is_set_redstate", store::rowInt(r, "is_set_redstate")},
                          {"send_msg_id", target.massMsgId}};
    // One stored row is enough for success, and a row that fails does not stop the ones after it.
    if (mass->addConvRecord(row)) stored = true;
  }
  if (!stored) return std::nullopt;
  return target;
}

}  // namespace session
