/*
 * Turns the client's send request into fields and builds the bodies of the pushed message and of
 * the send answer. The order of the calls is the wire layout, and members such as byte38 and
 * byte43 are named after their offset in the body, so a field inserted before them would make the
 * names untrue.
 */
#include "imserver/message_codec.h"

namespace imserver {

namespace {
constexpr size_t kGroupIdBytes = 20;
}

std::optional<SendMsgRequest> decodeSendMsg(const Bytes& body) {
  ByteReader r(body);
  SendMsgRequest m;
  m.senderId = r.u32();
  m.receiverId = r.u32();
  m.groupId = r.fixedText(kGroupIdBytes);
  m.msgId = r.u64();
  m.convKind = r.u8();
  m.msgType = r.u8();
  m.byte38 = r.u8();
  m.receiptFlag = r.u8();
  m.srcMsgId = r.u64();
  m.time = r.u32();
  m.byte52 = r.u8();
  m.byte53 = r.u8();
  // The fixed part ends with this length, at byte 56; the content must fill the rest exactly, so
  // trailing bytes refuse the body.
  uint16_t length = r.u16();
  std::string content = r.text(length);
  if (!r.ok() || r.remaining() != 0) return std::nullopt;
  m.content.assign(content.begin(), content.end());
  return m;
}

Bytes encodeMsgNotice(const MsgNotice& n) {
  ByteWriter w;
  w.u32(n.senderId).u32(n.receiverId).fixed(n.groupId, kGroupIdBytes).u64(n.msgId);
  w.u8(static_cast<uint8_t>(n.convKind)).u32(n.groupTime).u8(static_cast<uint8_t>(n.msgType));
  w.u8(static_cast<uint8_t>(n.offlineFlag)).u8(n.byte43).u8(n.receiptFlag).u64(n.srcMsgId);
  w.u8(n.syncState).u8(n.sequenceByte).u16(n.offlineTotal).u16(n.offlineSequence);
  // The length field has 16 bits, so the content must not exceed 65,535 bytes. It starts at byte
  // 69, after time and net id.
  w.u16(static_cast<uint16_t>(n.content.size())).u32(n.time).u32(n.netId).bytes(n.content);
  return w.take();
}

Bytes textContent(const std::string& text) {
  ByteWriter w;
  w.zeros(kTextContentPrefixBytes).bytes(text);
  return w.take();
}

std::optional<std::string> textOfContent(const Bytes& content) {
  if (content.size() < kTextContentPrefixBytes) return std::nullopt;
  return std::string(content.begin() + kTextContentPrefixBytes, content.end());
}

Bytes encodeSendMsgAck(int32_t result, uint64_t msgId) {
  ByteWriter w;
  w.u32(static_cast<uint32_t>(result)).u64(msgId);
  return w.take();
}

}  // namespace imserver
