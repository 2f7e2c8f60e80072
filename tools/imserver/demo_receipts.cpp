// The demo's receivers of a receipt message read it at once, those of a
// mass message answer it, and an offline one written to comes online.
#include <algorithm>
#include <array>
#include <ctime>

#include "imserver/commands.h"
#include "imserver/frame.h"
#include "imserver/im_server.h"
#include "imserver/presence_codec.h"
#include "imserver/read_state_codec.h"

namespace imserver {

namespace {
constexpr const char* kMassReplyText = "收到，谢谢！";
constexpr uint8_t kOnline = 0;       // the directory's presence (directory.h)
constexpr size_t kOnlineGroup = 1;  // of the grouped status form
}  // namespace

void ImServer::setDemoReadsReceipts(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.demoReadsReceipts = on;
}

void ImServer::answerReceiptReaders(const SessionPtr& s, const SendMsgRequest& m) {
  pushDemoReadNotices(s, m.senderId, m.groupId, m.receiverId, m.msgId);
}

void ImServer::pushDemoReadNotices(const SessionPtr& s, uint32_t senderId, const std::string& groupId,
                                   uint32_t receiverId, uint64_t msgId) {
  std::vector<uint32_t> receivers;
  std::map<uint32_t, uint8_t> presence;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!script_.demoReadsReceipts) return;
    presence = directory_.presence;
    if (groupId.empty()) {
      receivers.push_back(receiverId);
    } else if (auto it = groups_.find(groupId); it != groups_.end()) {
      receivers = it->second.members;
    }
  }
  const auto now = static_cast<uint32_t>(std::time(nullptr));
  for (uint32_t reader : receivers) {
    if (reader == senderId || sessionOfUser(reader)) continue;
    auto it = presence.find(reader);
    if (it == presence.end() || it->second == 2) continue;  // offline people read later
    sendPacketOn(s, kFramePush, cmd::kMsgReadNotice, encodeMsgReadNotice(reader, senderId, msgId, 1, now));
  }
}

void ImServer::pushSentElsewhere(const SessionPtr& s, uint32_t userId) {
  for (MsgNotice n : offline_.takeAfterDelivery(userId)) {
    n.netId = net_id_++;
    sendPacketOn(s, kFramePush, cmd::kMsgNotice, encodeMsgNotice(n));
  }
}

void ImServer::setDemoRepliesToMass(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.demoRepliesToMass = on;
}

void ImServer::answerMassReply(const SessionPtr& s, const SendMsgRequest& m) {
  const uint32_t replier = m.receiverId;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!script_.demoRepliesToMass || !m.groupId.empty()) return;
    auto it = directory_.presence.find(replier);
    if (it == directory_.presence.end() || it->second == 2) return;  // offline people answer later
  }
  if (replier == m.senderId || sessionOfUser(replier)) return;
  MsgNotice n;
  n.senderId = replier;
  n.receiverId = m.senderId;
  n.netId = net_id_++;
  n.msgId = (uint64_t{replier} << 32) | n.netId;
  n.receiptFlag = kMassCopy;
  n.srcMsgId = m.srcMsgId;
  // At once: in the same second as the copy, on the sender's clock.
  n.time = m.time;
  n.content = textContent(kMassReplyText);
  sendPacketOn(s, kFramePush, cmd::kMsgNotice, encodeMsgNotice(n));
}

void ImServer::setDemoComesOnlineWhenWritten(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  script_.demoComesOnlineWhenWritten = on;
}

void ImServer::bringDemoReceiverOnline(const SessionPtr& s, const SendMsgRequest& m) {
  const uint32_t receiver = m.receiverId;
  if (!m.groupId.empty() || receiver == m.senderId || sessionOfUser(receiver)) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!script_.demoComesOnlineWhenWritten) return;
    // Away or offline (a person without a presence is offline): back at
    // once.
    auto it = directory_.presence.find(receiver);
    if (it != directory_.presence.end() && it->second == kOnline) return;
    if (it == directory_.presence.end()) {
      const auto& emps = directory_.emps;
      if (std::none_of(emps.begin(), emps.end(), [receiver](const EmpEntry& e) { return e.id == receiver; })) return;
    }
    directory_.presence[receiver] = kOnline;
  }
  // The grouped form's group 1 is server status 1, which the client shows
  // as online (at a computer); its group 0 would read as offline.
  std::array<std::vector<uint32_t>, 4> groups;
  groups[kOnlineGroup].push_back(receiver);
  sendFrame(s, buildFrame(kFramePlainPresence, encodeGroupedStatus(groups)));
}

}  // namespace imserver
