// The receive road's pure steps: the engine's incoming-message record as a
// MsgNotice, the conversation a message belongs to, the states of its
// records, and the record dictionaries the store receives (a text with
// picture tokens becomes one record per part).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records/msg_notice.h"

struct _MSGNotice;

namespace session {

// The notice made from the engine's record (the content read no further
// than its length and the 1,800 bytes of its area); nothing when the
// content length is 0.
std::shared_ptr<MsgNotice> msgNoticeOf(const _MSGNotice& record);

// Single chat: the sender, or the receiver when the user sent it from
// another device; groups (kinds 1 and 2): the group id; others: empty.
std::string receivedConvId(const MsgNotice& notice, int32_t ownUserId);

struct ReceivedStates {
  int32_t readFlag = 1;  // 1 unread
  int32_t msgFlag = 1;   // 1 received, 0 own
  bool alert = true;     // play the in-app alert
};
// Delivery mode 1 (the desktop client syncs) plays no alert, mode 2 is
// stored read and plays none; a muted group plays none; an own message
// from another device is read and own.
ReceivedStates receivedStates(const MsgNotice& notice, int32_t ownUserId, bool muted);

// The record dictionaries for the store, in order (keys of "conv_records"
// plus "rcv_msg_id" and "rcv_net_id", which ask the store to acknowledge).
// Nothing for an empty text or long message, an empty file key or a kind
// that carries no content. File names that reach local files (pictures and
// files) pass through the path sanitiser.
std::vector<nlohmann::json> receivedRecords(const MsgNotice& notice, const std::string& convId,
                                            const ReceivedStates& states, int32_t ownUserId);

// The title of a group first seen through a message: the text, the
// localised word for a picture or voice clip, the file name or the long
// message's head.
std::string provisionalGroupTitle(const MsgNotice& notice);

}  // namespace session
