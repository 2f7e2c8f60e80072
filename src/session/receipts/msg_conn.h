// The read-state sync from the user's other devices (187): up to which time
// each listed conversation was read there. After the offline phase it
// marks those records read at once and posts the new unread counts
// (command 41); during the phase the entries are collected in
// msgReadArray and the offline batch store applies them after the offline
// messages are written.
#pragma once

#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/commands/message.h"

class MsgConn {
 public:
  static std::shared_ptr<MsgConn> getConn();

  void processMsgReadNotify(const engine::ReadNoticeList& record);
  // The entries of one record: {"conv_id", "msg_timestamp"} per entry of
  // kind 1 (a peer id) or 2 (a group id of at most 19 bytes and its
  // terminating zero); other entries are left out, and at most 50 are read.
  static nlohmann::json readSyncEntries(const engine::ReadNoticeList& record);

  nlohmann::json msgReadArray() const;
  void setMsgReadArray(nlohmann::json entries);
  // The collection, emptied (what the offline batch store applies).
  nlohmann::json takeMsgReadArray();

 private:
  mutable std::mutex mutex_;
  nlohmann::json msg_read_array_ = nlohmann::json::array();
};
