// What the conversation store asks of its neighbours: the connection object
// and session manager of the session layer (ConvConn), and the side stores
// that keep public-service, app, flight-group, broadcast, receipt and
// mass-message rows (ConvNeighbours). The layers that own them install
// their implementation; until then the defaults answer as a session that is
// not logged in and side stores that hold nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records/msg_notice.h"

namespace store {

class ConvConn {
 public:
  virtual ~ConvConn() = default;
  // The signed-in user's id as decimal text (the session context's).
  virtual std::string userId() const;
  // The signed-in user's display name, as mentions write it after "@".
  virtual std::string userName() const { return {}; }
  // Server time in whole seconds (the session context's).
  virtual int32_t getCurrentTime() const;
  // A fresh 64-bit network message id (a process-local sequence by default).
  virtual int64_t getNewMsgId();
  // NO from a login answer until the offline messages are stored.
  virtual bool isOfflineMsgFinish() const { return true; }
  // Raises the local alert of a received message when it should.
  virtual void createLocalNotification(const MsgNotice& /*notice*/) {}
  // Tells the server a message was received (command 64).
  virtual void sendRcvMsgAckWithMsgIdAndNetId(int64_t /*msg_id*/, int32_t /*net_id*/) {}
  // Adds the stored offline records ("conv_id", "msg_id") to the list the
  // offline completion announces, keeping the rows already in it.
  virtual void addOffLineMsgs(const nlohmann::json& /*rows*/) {}
  // The read-sync entries collected during the offline phase, taken out
  // (the list is empty afterwards).
  virtual nlohmann::json takeMsgReadArray() { return nlohmann::json::array(); }
  // The session manager keeps the unread total.
  virtual void setNoReadCount(int32_t /*count*/) {}
};

class ConvNeighbours {
 public:
  virtual ~ConvNeighbours() = default;
  // Public-service store.
  virtual int32_t getUnreadMsgCountOfPS(int32_t /*service_id*/) { return 0; }
  virtual std::shared_ptr<void> getServiceByServiceId(int32_t /*service_id*/) { return nullptr; }
  virtual int32_t getUnreadMsgCountOfFLT() { return 0; }
  virtual bool hasFLTGroup() { return false; }
  virtual void processFltGroupMsgAndId(const nlohmann::json& /*record*/, int32_t /*msg_id*/) {}
  virtual void setAllPSMsgToRead() {}
  // App-platform store.
  virtual int32_t getAllNewPushNotiCountWithAppid(const std::string& /*app_id*/) { return 0; }
  virtual std::shared_ptr<void> getAPPModelByAppid(const std::string& /*app_id*/) { return nullptr; }
  virtual void deleteAPPPushByAppid(const std::string& /*app_id*/) {}
  virtual void setAllAppMsgInContactListToRead() {}
  // Broadcast store (type 0 broadcasts, 2 IM notices).
  virtual int32_t getAllNoReadBroadcastNum(int32_t /*type*/) { return 0; }
  virtual void setAllBroadcastToRead(int32_t /*type*/) {}
  // Receipt store.
  virtual void addMsgReadStateAndUserList(int32_t /*msg_id*/, const std::vector<std::string>& /*users*/) {}
  virtual std::string getReadStateOfMsg(int32_t /*msg_id*/) { return {}; }
  // Mass-message store: the draft of a mass-message conversation.
  virtual std::optional<std::string> getMassLastInputMsgByConvId(const std::string& /*conv_id*/) {
    return std::nullopt;
  }
};

std::shared_ptr<ConvConn> convConn();
void setConvConn(std::shared_ptr<ConvConn> conn);
std::shared_ptr<ConvNeighbours> convNeighbours();
void setConvNeighbours(std::shared_ptr<ConvNeighbours> neighbours);

}  // namespace store
