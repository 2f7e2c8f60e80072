/*
 * Builds an outgoing message in two steps and then sends it. The content is made first and joined
 * with the header values; a route function then reads the conversation id and fills in the
 * receiver or the group. A failure in either step gives an empty optional, so a message that
 * exists has a route. resendOutgoing maps a stored record onto the same builders, and
 * sendOutgoingMessage picks the engine call by route.
 */
#include "session/messages/outgoing_message.h"

#include <algorithm>
#include <charconv>

#include "engine/commands/message.h"
#include "engine/result_codes.h"
#include "store/records/conv_record.h"

namespace session {

namespace {

constexpr int32_t kConvSingle = 0;
constexpr int32_t kConvGroup = 1;
constexpr int32_t kConvReceiverPair = 8;
constexpr uint8_t kReceiverPairReceiptFlag = 2;

// from_chars skips no spaces and accepts no plus sign, and for unsigned types no minus sign
// either. It stops at the first character that is not a digit, so the end check is what turns
// "12a" away instead of reading it as 12.
template <class T>
std::optional<T> parseUnsigned(const std::string& text) {
  if (text.empty()) return std::nullopt;
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Narrows the header values to the widths of the message's fields. The route is still the default
// Single with receiver 0 here, so the result must pass through a route function before it is sent.
OutgoingMessage withHeader(const OutgoingHeader& h, Bytes content) {
  OutgoingMessage m;
  m.msgType = static_cast<uint8_t>(h.msgType);
  m.msgId = static_cast<uint64_t>(h.msgId);
  m.time = static_cast<uint32_t>(h.time);
  m.receiptFlag = static_cast<uint8_t>(h.receiptFlag);
  m.content = std::move(content);
  return m;
}

// The conversation id of a single chat is the receiver's user id in decimal.
bool routeSingle(OutgoingMessage& m, const std::string& convId) {
  auto receiver = parseUnsigned<uint32_t>(convId);
  if (!receiver) return false;
  m.route = MessageRoute::Single;
  m.receiverId = *receiver;
  m.logRefusal = true;
  return true;
}

// "<extra>|<recipient>": false when there is no "|" or a part is not a number.
enum class PairRoute { Routed, NoBar, Bad };
// For "77|1024" the extra value is 77 and the receiver 1024. The split is at the first bar, so
// "1|2|3" leaves "2|3" as receiver and is Bad. The message is changed only when both parts parse,
// which lets routeFileStyle still send it down the group road after NoBar. The receipt flag from
// the header is overwritten.
PairRoute routeReceiverPair(OutgoingMessage& m, const std::string& convId) {
  size_t bar = convId.find('|');
  if (bar == std::string::npos) return PairRoute::NoBar;
  auto extra = parseUnsigned<uint64_t>(convId.substr(0, bar));
  auto receiver = parseUnsigned<uint32_t>(convId.substr(bar + 1));
  if (!extra || !receiver) return PairRoute::Bad;
  m.route = MessageRoute::Single;
  m.receiverId = *receiver;
  m.extraValue = *extra;
  m.receiptFlag = kReceiverPairReceiptFlag;
  m.logRefusal = true;
  return PairRoute::Routed;
}

// An id over the limit is refused rather than cut, as a shortened id would name a different group.
// logRefusal keeps its default of false on this route.
bool routeGroup(OutgoingMessage& m, const OutgoingConversation& conv) {
  if (conv.convId.empty() || conv.convId.size() > kGroupIdMaxBytes) return false;
  m.route = MessageRoute::Group;
  m.groupId = conv.convId;
  m.groupKind = conv.isSystemGroup ? 2 : 1;
  return true;
}

// File-style and long messages: every type but 0 and 8, and a kind-8 id
// without "|", go to the group road.
std::optional<OutgoingMessage> routeFileStyle(OutgoingMessage m, const OutgoingConversation& conv) {
  if (conv.convType == kConvSingle) {
    if (!routeSingle(m, conv.convId)) return std::nullopt;
    return m;
  }
  if (conv.convType == kConvReceiverPair) {
    PairRoute r = routeReceiverPair(m, conv.convId);
    if (r == PairRoute::Routed) return m;
    // Bad ends the attempt, while NoBar falls through to the group route below, with the whole id
    // taken as the group id.
    if (r == PairRoute::Bad) return std::nullopt;
  }
  if (!routeGroup(m, conv)) return std::nullopt;
  return m;
}

}  // namespace

std::optional<uint32_t> parseUnsigned32(const std::string& text) { return parseUnsigned<uint32_t>(text); }
std::optional<uint64_t> parseUnsigned64(const std::string& text) { return parseUnsigned<uint64_t>(text); }

std::optional<OutgoingMessage> textOutgoing(const OutgoingConversation& conv, const OutgoingHeader& header,
                                            const std::string& text) {
  OutgoingMessage m = withHeader(header, textMessageContent(header.msgType, text));
  switch (conv.convType) {
    case kConvSingle:
      if (!routeSingle(m, conv.convId)) return std::nullopt;
      return m;
    case kConvGroup:
      if (!routeGroup(m, conv)) return std::nullopt;
      return m;
    case kConvReceiverPair:
      // Unlike the file-style route, a text treats NoBar as a failure and has no group fallback.
      if (routeReceiverPair(m, conv.convId) != PairRoute::Routed) return std::nullopt;
      return m;
    default: return std::nullopt;
  }
}

std::optional<OutgoingMessage> fileOutgoing(const OutgoingConversation& conv, const OutgoingHeader& header,
                                            uint32_t fileSize, const std::string& fileName,
                                            const std::string& fileUrl) {
  // The record is built before routing, so a URL that does not fit is refused whatever the
  // conversation.
  auto record = fileRecord(fileSize, fileName, fileUrl);
  if (!record) return std::nullopt;
  return routeFileStyle(withHeader(header, std::move(*record)), conv);
}

std::optional<OutgoingMessage> longOutgoing(const OutgoingConversation& conv, const OutgoingHeader& header,
                                            uint32_t fileSize, const std::string& head, const std::string& url) {
  auto content = longMessageContent(fileSize, head, url);
  if (!content) return std::nullopt;
  return routeFileStyle(withHeader(header, std::move(*content)), conv);
}

std::optional<OutgoingMessage> resendOutgoing(const ConvRecord& record, int32_t now, bool isSystemGroup) {
  // The record does not tell whether its group is a system group, so the caller supplies that.
  OutgoingConversation conv{record.conv_id.get(), record.conv_type.get(), isSystemGroup};
  // Reusing origin_msg_id keeps the message's identity, while the time is the new one. In a kind-8
  // conversation the receipt flag set here is replaced during routing.
  OutgoingHeader header{record.msg_type.get(), record.origin_msg_id.get(), now, record.isReceiptMsg() ? 1 : 0};
  std::string size = record.file_size.get();
  // The size is stored as text; an empty or unreadable one becomes 0 and does not stop the resend.
  uint32_t fileSize = parseUnsigned<uint32_t>(size).value_or(0);
  switch (record.msg_type.get()) {
    case 0: return textOutgoing(conv, header, record.msg_body.get());
    case 1:
    case 2:
    // For stored file-style records the body column holds the URL, so it goes in as the last
    // argument.
    case 4: return fileOutgoing(conv, header, fileSize, record.file_name.get(), record.msg_body.get());
    case 7: return longOutgoing(conv, header, fileSize, record.file_name.get(), record.msg_body.get());
    default: return std::nullopt;
  }
}

int sendOutgoingMessage(_ConnCB* context, const OutgoingMessage& m) {
  // The engine takes a 16-bit length. The clamp only keeps the cast in range; content over 65535
  // bytes is refused on the next line before either engine call, so a shortened message is never
  // sent.
  auto length = static_cast<uint16_t>(std::min<size_t>(m.content.size(), 0xffff));
  if (m.content.size() > 0xffff) return engine::kErrTooLong;
  if (m.route == MessageRoute::Single) {
    return CLIENT_SendSMSEx(context, m.receiverId, m.msgType, m.content.data(), length, m.msgId, m.time, 0, 0, 0,
                            m.receiptFlag, m.extraValue);
  }
  return CLIENT_SendGroupSMS(context, m.groupId.c_str(), m.msgType, m.content.data(), length, m.msgId, m.time,
                             m.groupKind, 0, 0, m.receiptFlag);
}

}  // namespace session
