// Messages pushed to one logged-in user, and the receive acknowledgements
// the client sent back.
#include "imserver/commands.h"
#include "imserver/im_server.h"

namespace imserver {

uint32_t ImServer::pushMessageTo(uint32_t userId, const MsgNotice& notice) {
  SessionPtr s = sessionOfUser(userId);
  if (!s) return 0;
  MsgNotice n = notice;
  if (n.netId == 0) n.netId = net_id_++;
  if (!sendPacketOn(s, kFramePush, cmd::kMsgNotice, encodeMsgNotice(n))) return 0;
  return n.netId;
}

std::vector<std::pair<uint64_t, uint32_t>> ImServer::receiveAcks() const {
  std::vector<std::pair<uint64_t, uint32_t>> out;
  for (const RecordedRequest& r : log_.withCommand(cmd::kMsgRecvAck)) {
    out.emplace_back(r.fields.value("msgId", uint64_t{0}), r.fields.value("netId", 0u));
  }
  return out;
}

}  // namespace imserver
