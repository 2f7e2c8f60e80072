#include "store/records/msg_notice.h"

#include <algorithm>
#include <cstring>

#include "platform/utf8.h"
#include "store/store_log.h"

namespace store {
namespace {

constexpr size_t kTextOffset = 10;
constexpr size_t kFileNameOffset = 4;
constexpr size_t kFileKeyOffset = 305;
constexpr size_t kLongSizeOffset = 10;
constexpr size_t kLongKeyOffset = 315;
constexpr size_t kLongOpeningOffset = 356;
constexpr int32_t kVoiceFallbackSeconds = 10;
constexpr int32_t kVoiceMaxSeconds = 60;

// The bytes [from, to) of the content, cut at a zero byte, as UTF-8 text.
// A sender's client may cut the last character at the field's limit, or
// send a stray byte of another encoding: the text is kept with those bytes
// dropped or replaced, never emptied, since an empty record is not stored
// and the message would be lost.
std::string textAt(const std::vector<uint8_t>& content, size_t from, size_t to) {
  to = std::min(to, content.size());
  if (from >= to) return {};
  const auto* begin = reinterpret_cast<const char*>(content.data() + from);
  return platform::validUtf8Field(std::string_view(begin, strnlen(begin, to - from)));
}

int32_t be32At(const std::vector<uint8_t>& content, size_t at) {
  if (at + 4 > content.size()) return 0;
  return static_cast<int32_t>((uint32_t(content[at]) << 24) | (uint32_t(content[at + 1]) << 16) |
                              (uint32_t(content[at + 2]) << 8) | uint32_t(content[at + 3]));
}

}  // namespace

std::shared_ptr<MsgNotice> buildMsgNotice(const MsgNoticeFields& f) {
  auto n = std::make_shared<MsgNotice>();
  n->senderId = f.senderId;
  n->rcvId = f.rcvId;
  // Zero-terminated first, then checked: bytes after the zero do not count.
  const std::string group = f.groupId.substr(0, f.groupId.find('\0'));
  // An id is matched, not shown: one that is not UTF-8 is no id at all.
  n->groupId = platform::isValidUtf8(group) ? group : std::string();
  n->msgId = f.msgId;
  n->isGroup = f.isGroup;
  n->netID = f.netID;
  n->isMsgFromWX = f.isGroup == 3;
  n->msgType = f.msgType;
  n->isOffline = f.isOffline;
  n->offMsgTotal = f.offMsgTotal;
  n->offMsgSeq = f.offMsgSeq;
  n->msgLen = f.msgLen;
  n->msgTime = f.msgTime;
  n->msgGroupTime = std::to_string(f.groupTime);
  n->msgTotal = f.syncState;
  n->msgSeq = f.seqByte;
  if (f.msgLen <= 0) return nullptr;
  size_t length = std::min(static_cast<size_t>(f.msgLen), f.content.size());
  switch (f.msgType) {
    case 0:
      if (!n->isMsgFromWX) n->msgBody = textAt(f.content, kTextOffset, length);
      break;
    case 1:
    case 2:
    case 4:
      n->msgBody = textAt(f.content, kFileKeyOffset, f.content.size());
      n->fileName = textAt(f.content, kFileNameOffset, f.content.size());
      n->fileSize = be32At(f.content, 0);
      if (f.msgType == 2 && (n->fileSize > kVoiceMaxSeconds || n->fileSize <= 0)) {
        storeLog("record len is :" + std::to_string(n->fileSize));
        n->fileSize = kVoiceFallbackSeconds;
      }
      break;
    case 7:
      n->msgBody = textAt(f.content, kLongKeyOffset, f.content.size());
      n->fileName = textAt(f.content, kLongOpeningOffset, length);
      n->fileSize = be32At(f.content, kLongSizeOffset);
      break;
    default:
      break;
  }
  n->receiptMsgFlag = f.receiptFlag;
  if (f.receiptFlag == 2) {
    n->isMassMsg = true;
    n->srcMsgIdOfMassMsg = f.srcMsgId;
  }
  return n;
}

}  // namespace store
