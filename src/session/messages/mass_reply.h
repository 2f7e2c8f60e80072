// Replies to the user's mass messages. A receiver's client answers a mass
// copy with receipt flag 2 and the mass message's network id as source id;
// besides the ordinary single-chat record, such a reply is kept in the mass
// store as a reply row of the mass record it answers, which the mass chat's
// reply counter and the reply statistics count.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records/msg_notice.h"

namespace session {

// "CONVERSATION_NOTIFICATION" command id of a stored reply; info
// {"conv_id": mass conversation, "mass_msg_id": local id of the mass record}.
constexpr int32_t kMassReplyStoredCmd = 42;

struct MassReplyTarget {
  int32_t massMsgId = 0;  // local id of the answered mass record
  std::string convId;     // its mass conversation
};

// Stores one reply row per record of the received message (sender as
// "emp_id", "msg_flag" 1, "send_msg_id" the mass record, unread) when the
// message answers one of the user's mass records and its sender is one of
// that conversation's receivers. Answers the record answered when a row
// was stored; nothing for any other message (an unknown source, a sender
// who is no receiver, a repeat, an own or group message).
std::optional<MassReplyTarget> storeMassReply(const MsgNotice& notice, const std::vector<nlohmann::json>& records,
                                              int32_t ownUserId);

}  // namespace session
