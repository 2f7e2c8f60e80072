/*
 * Turns a read-sync record into JSON entries and either applies them to the message store or
 * collects them until the offline messages are in. isOfflineMsgFinish chooses the path; mutex_
 * guards the collection, which takeMsgReadArray hands over and empties in one step.
 */
#include "session/receipts/msg_conn.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"

using nlohmann::json;

std::shared_ptr<MsgConn> MsgConn::getConn() {
  static std::shared_ptr<MsgConn> shared = std::make_shared<MsgConn>();
  return shared;
}

json MsgConn::readSyncEntries(const engine::ReadNoticeList& record) {
  constexpr size_t kIdBytes = 20;
  // A group id runs on from value into reserved; the assertion stops the build if the two no
  // longer add up to the 20 bytes copied below.
  static_assert(sizeof(engine::ReadNoticeEntry::value) + sizeof(engine::ReadNoticeEntry::reserved) == kIdBytes);
  const size_t count = std::min<size_t>(record.count, session::kReadSyncEntryCapacity);
  json list = json::array();
  for (size_t i = 0; i < count; ++i) {
    const engine::ReadNoticeEntry& e = record.entries[i];
    std::string convId;
    if (e.kind == 1) {
      convId = std::to_string(uint32_t{e.value});
    } else if (e.kind == 2) {
      char text[kIdBytes];
      std::memcpy(text, reinterpret_cast<const char*>(&e) + offsetof(engine::ReadNoticeEntry, value), kIdBytes);
      const size_t length = strnlen(text, kIdBytes);
      // Length 0 is an empty id, and length 20 means no terminating zero was found, so the id may
      // be cut off.
      if (length == 0 || length == kIdBytes) {
        session::logf("已读同步的群组id长度不对(%zu)，忽略", length);
        continue;
      }
      convId.assign(text, length);
    } else {
      continue;
    }
    list.push_back({{"conv_id", convId}, {"msg_timestamp", static_cast<int64_t>(uint32_t{e.id})}});
  }
  return list;
}

void MsgConn::processMsgReadNotify(const engine::ReadNoticeList& record) {
  json list = readSyncEntries(record);
  if (list.empty()) return;
  auto c = conn::getConn();
  if (!c->isOfflineMsgFinish.load()) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (json& e : list) msg_read_array_.push_back(std::move(e));
    return;
  }
  auto db = OrvixDAO::getDatabase();
  db->updateMsgReadFlag(list);
  // Counted after the update, so that the posted totals already leave out the messages just marked
  // read.
  const int32_t total = db->getAllNumNotReadedMessge();
  session::postImNotification("CONVERSATION_NOTIFICATION", 41,
                              {{"all_unread_msg_count", total},
                               {"unread_msg_count_array", db->getUnreadMsgCountOfMsgReadArray(list)}});
}

json MsgConn::msgReadArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return msg_read_array_;
}

void MsgConn::setMsgReadArray(json entries) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Anything but an array is replaced by an empty one, since later entries are appended to it.
  msg_read_array_ = entries.is_array() ? std::move(entries) : json::array();
}

json MsgConn::takeMsgReadArray() {
  std::lock_guard<std::mutex> lock(mutex_);
  json out = std::move(msg_read_array_);
  // A moved-from JSON value is null, so the array is put back for the next reader.
  msg_read_array_ = json::array();
  return out;
}
