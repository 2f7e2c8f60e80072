// One outgoing chat message as the engine's send request wants it: the
// route chosen by the conversation (a single chat, a group, or the kind-8
// conversation "<extra>|<recipient>"), the content of the message kind and
// the header values. Building it is pure; sendOutgoingMessage hands it to
// the engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "session/messages/message_content.h"

struct _ConnCB;
class ConvRecord;

namespace session {

enum class MessageRoute { Single, Group };

struct OutgoingMessage {
  MessageRoute route = MessageRoute::Single;
  uint32_t receiverId = 0;  // single route
  std::string groupId;      // group route
  uint8_t groupKind = 1;    // 1 an ordinary group, 2 a system group
  uint8_t msgType = 0;
  Bytes content;
  uint64_t msgId = 0;
  uint32_t time = 0;
  uint8_t receiptFlag = 0;
  uint64_t extraValue = 0;  // kind-8 conversations: the number before the "|"
  bool logRefusal = false;  // single and kind-8 sends log an engine refusal
};

// What the conversation says about the route.
struct OutgoingConversation {
  std::string convId;
  int32_t convType = 0;  // 0 single chat, 1 group, 8 "<extra>|<recipient>"
  bool isSystemGroup = false;
};

// Longest group id the engine's field carries.
constexpr size_t kGroupIdMaxBytes = 19;

// The header values common to every kind.
struct OutgoingHeader {
  int32_t msgType = 0;
  int64_t msgId = 0;
  int32_t time = 0;
  int32_t receiptFlag = 0;
};

// A text: nothing for a conversation type other than 0, 1 and 8, for a
// kind-8 id without "|", or for an id that is not a number where one is
// needed (a group id longer than the engine's field likewise).
std::optional<OutgoingMessage> textOutgoing(const OutgoingConversation& conv, const OutgoingHeader& header,
                                            const std::string& text);
// A picture, voice clip or file: routed like a text, except that a kind-8 id
// without "|" and every conversation type other than 0 and 8 go as a group
// message. Nothing when the URL does not fit its field.
std::optional<OutgoingMessage> fileOutgoing(const OutgoingConversation& conv, const OutgoingHeader& header,
                                            uint32_t fileSize, const std::string& fileName,
                                            const std::string& fileUrl);
// A long message (its body at the URL): routed like a file.
std::optional<OutgoingMessage> longOutgoing(const OutgoingConversation& conv, const OutgoingHeader& header,
                                            uint32_t fileSize, const std::string& head, const std::string& url);

// The message that sends a stored own record again, keeping its message id,
// at the time `now`: by its msg_type a text (0), a file-style message (1,
// 2, 4: file_size, file_name, msg_body as the URL) or a long message (7:
// file_name as the head); nothing for other kinds. The receipt flag is the
// record's.
std::optional<OutgoingMessage> resendOutgoing(const ConvRecord& record, int32_t now, bool isSystemGroup);

// Sends through the engine; the engine's result (0 accepted).
int sendOutgoingMessage(_ConnCB* context, const OutgoingMessage& message);

// Reads a whole decimal number; nothing for an empty text, a sign where
// none is allowed, trailing characters or a value out of range.
std::optional<uint32_t> parseUnsigned32(const std::string& text);
std::optional<uint64_t> parseUnsigned64(const std::string& text);

}  // namespace session
