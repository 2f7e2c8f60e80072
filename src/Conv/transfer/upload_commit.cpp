// The end of an upload in either mode: the service's key names the local
// file and the stored message, and the message goes out once.
#include "Conv/transfer/transfer_hub.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Conv/render/talk_session_util.h"
#include "Conv/transfer/transfer_files.h"
#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"

namespace fs = std::filesystem;
using conv::transfer::join;
using conv::transfer::localName;

namespace {

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

}  // namespace

// An upload whose screen is gone still goes out: in its own conversation,
// as the chat screen sends a record of a conversation it does not show.
bool ChatFileTransfers::announceInOwnConversation(const ConvRecord& record) {
  auto c = conn::getConn();
  if (!c) return false;
  if (record.recordType.get() == 2) return c->sendMassMsgAndConvRecord({}, record);
  const int32_t now = c->getCurrentTime();
  const int32_t size = platform::leadingInteger<int>(record.file_size.get(), 0);
  if (record.msg_type.get() == 7) {
    return c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record.conv_id.get(), record.conv_type.get(), 7, size, record.file_name.get(), record.msg_body.get(),
        record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
  }
  return c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
      record.conv_id.get(), record.conv_type.get(), record.msg_type.get(), size, record.file_name.get(),
      record.msg_body.get(), record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
}

void ChatFileTransfers::Hub::commit(ConvRecord& record, const std::string& key) {
  // The key names the local file from now on and goes to the peers as the
  // service gave it: one that cannot name a file is an answer the service
  // must not give, and the upload fails rather than announce another key.
  if (!util::isSafeFileComponent(key) || !util::isSafeFileComponent(key + ".png")) {
    LogUtil::debug("-[talkSessionViewController commit] the service's key names no file, msg id " +
                   std::to_string(record.msgId.get()));
    uploadFileFailWithConvRecord(record.msgId.get());
    return;
  }
  const int32_t msgId = record.msgId.get();
  const std::string folder = StringUtil::newRcvFilePath();
  const std::string oldPath = join(folder, localName(record));
  const int type = record.msg_type.get();
  const std::string oldBody = record.msg_body.get();
  std::optional<std::string> storedName;
  record.msg_body = key;
  std::string newName;
  switch (type) {
    case 1:
      newName = key + ".png";
      break;
    case 2: {
      std::string ext = extensionOf(record.file_name.get());
      newName = ext.empty() ? key : key + "." + util::safeFileComponent(ext);
      break;
    }
    case 7:
      newName = key + ".txt";
      break;
    default:
      newName = conv::talkSessionUtil::getFileName(record);
      break;
  }
  const std::string newPath = join(folder, newName);
  const bool borrowed = borrowed_.erase(msgId) > 0;
  if (borrowed) {
    // The file still belongs to the record it was forwarded from: the copy
    // gets its own under the key's name.
    std::error_code ec;
    fs::copy_file(join(folder, util::safeFileComponent(record.file_name.get())), newPath,
                  fs::copy_options::overwrite_existing, ec);
    if (ec) LogUtil::debug("-[talkSessionViewController commit] cannot copy the file: " + ec.message());
  } else if (oldPath != newPath) {
    if (type == 4) {
      LogUtil::debug("-[talkSessionViewController uploadFileComplete:] oldPath is " + oldPath + " newPath is " + newPath);
    }
    std::error_code ec;
    fs::rename(oldPath, newPath, ec);  // a failed move still commits the key
    if (ec) LogUtil::debug("-[talkSessionViewController commit] cannot move the file: " + ec.message());
  }
  if (type == 1 || type == 2) {
    record.file_name = newName;
    storedName = newName;
  } else if (type == 4) {
    storedName = record.file_name.get();
  }
  if (record.recordType.get() == 2) {
    MassDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndMsgType(std::to_string(msgId), key, storedName, type);
  } else {
    OrvixDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(
        std::to_string(msgId), key, storedName, "", "", type);
  }
  // The file moved to the key's name: every other message of the same file
  // (the received one it was picked from) follows it, or it would name a
  // file that is gone.
  if (type == 4 && !borrowed && oldPath != newPath && oldBody != key && record.recordType.get() != 2) {
    OrvixDAO::getDatabase()->updateConvFileRecordWithOLdMSGAndMSG(oldBody, key);
    const std::vector<Screen*> screens = screens_;
    for (auto* s : screens) {
      if (attached(s)) s->fileBodyChanged(oldBody, key);
    }
  }
  uploadEnded(msgId);
  record.send_flag = 0;
  record.uploadRequest = store::RequestRef{};
  // The screens' records still carry the old body: they follow, then the
  // record goes by its key.
  changed(record);
  if (auto known = identity_.find(msgId); known != identity_.end()) known->second.body = key;
  // The message goes out once: through the screen that started the upload,
  // or without a screen when that one is gone.
  if (auto* origin = originOf(msgId)) {
    origin->announce(record);
  } else {
    announceInOwnConversation(record);
  }
}
