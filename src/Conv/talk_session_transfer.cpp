// The chat screen's long messages: the text file in the receive folder, its
// upload to the file service (a plain multipart upload whose answer is the
// file's key) and, once the key is back, the long-message notice.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Conv/chat/chat_text.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/text_view.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/safe_path.h"

namespace {

constexpr int32_t kTransferStateUploadFailed = 3;
constexpr int kUploadTimeoutSeconds = 30;
constexpr int kUploadTries = 3;

std::filesystem::path receivePath(const std::string& name) {
  return std::filesystem::path(StringUtil::newRcvFilePath()) / util::safeFileComponent(name);
}

bool writeWhole(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto temp = path.string() + ".part";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out.write(text.data(), static_cast<std::streamsize>(text.size()))) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

std::optional<std::string> readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::optional<std::string> talkSessionViewController::writeLongMsgFile(const std::string& text) {
  // The file is named by the time; a second long message in the same second
  // gets a name of its own instead of overwriting the first one's file.
  const std::string now = StringUtil::currentTime();
  std::string name = now;
  std::error_code ec;
  for (int n = 1; std::filesystem::exists(receivePath(name + ".txt"), ec); ++n) name = now + "_" + std::to_string(n);
  if (!writeWhole(receivePath(name + ".txt"), text)) return std::nullopt;
  return name;
}

void talkSessionViewController::displayAndUploadLongMsg(const std::string& text) {
  const auto written = writeLongMsgFile(text);
  if (!written) {
    LogUtil::debug("-[talkSessionViewController displayAndUploadLongMsg:],error is write failed");
    return;
  }
  const std::string& name = *written;
  const std::string head = conv::cutToUnits(text, conv::kLongMsgHeadUnits);
  auto id = addMediaRecordAndMessageAndFilesizeAndFilename(7, name, static_cast<int32_t>(conv::msgByteLength(text)),
                                                           head);
  if (!id) return;
  auto record = getConvRecordByMsgId(*id);
  if (!record) return;
  addOneRecordAndScrollToEnd(record, true);
  uploadLongMsg(record);
  messageTextField_->setText("");
  message_len_ = 0;
  textViewDidChange(*messageTextField_);
}

void talkSessionViewController::uploadLongMsg(std::shared_ptr<ConvRecord> record) {
  const std::string fileName = record->msg_body.get() + ".txt";
  auto bytes = readWhole(receivePath(fileName));
  const int32_t msgId = record->msgId.get();
  // The record's store (mass records are counted apart), kept for the
  // answer: the screen may show another conversation by then.
  const bool mass = record->recordType.get() == 2;
  if (!bytes) {
    uploadFileFail(msgId, mass);
    return;
  }
  const std::string url = ServerConfig::getLongMsgUploadUrl() + StringUtil::getUploadAddStr(fileName);
  if (!upload_queue_) upload_queue_ = std::make_unique<platform::SerialQueue>("upload long message");
  std::weak_ptr<talkSessionViewController> self =
      std::static_pointer_cast<talkSessionViewController>(shared_from_this());
  upload_queue_->async([self, url, fileName, data = std::move(*bytes), msgId, mass] {
    std::optional<std::string> key;
    for (int attempt = 0; attempt < kUploadTries && !key; ++attempt) {
      key = util::httpPostFile(url, "body", fileName, data, kUploadTimeoutSeconds);
    }
    platform::RunLoop::main().post([self, key, msgId, mass] {
      auto screen = self.lock();
      if (!screen) return;
      std::string k = key ? conv::trimMessage(*key) : std::string();
      if (k.empty()) {
        screen->uploadFileFail(msgId, mass);
      } else {
        screen->uploadFileComplete(msgId, k, mass);
      }
    });
  });
}

void talkSessionViewController::uploadFileComplete(int32_t msgId, const std::string& key, bool mass) {
  const std::string id = std::to_string(msgId);
  auto record = mass ? MassDAO::getDatabase()->getConvRecordByMsgId(id) : orvix()->getConvRecordByMsgId(id);
  // The key names the local file from now on; one that cannot name a file
  // is an answer the service must not give.
  if (!record || !util::isSafeFileComponent(key + ".txt")) {
    uploadFileFail(msgId, mass);
    return;
  }
  std::error_code ec;
  std::filesystem::rename(receivePath(record->msg_body.get() + ".txt"), receivePath(key + ".txt"), ec);
  if (mass) {
    MassDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndMsgType(id, key, record->file_name.get(), 7);
  } else {
    orvix()->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(
        id, key, record->file_name.get(), record->msg_time.get(), record->conv_id.get(), 7);
  }
  const bool shown = record->conv_id.get() == convId_ && mass == isMass();
  if (const int i = shown ? getArrayIndexByMsgId(msgId) : -1; i >= 0) {
    convRecordArray_[i]->msg_body = key;
    convRecordArray_[i]->send_flag = 0;
  }
  if (mass && !shown) {
    // To the receivers the mass store keeps for its conversation.
    record->msg_body = key;
    connection()->sendMassMsgAndConvRecord({}, *record);
    return;
  }
  // The notice goes out in the record's own conversation, also when the
  // screen shows another one by now.
  if (!shown) {
    connection()->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record->conv_id.get(), record->conv_type.get(), 7, std::atoi(record->file_size.get().c_str()),
        record->file_name.get(), key, record->origin_msg_id.get(), connection()->getCurrentTime(),
        record->receiptMsgFlag.get());
    return;
  }
  sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(7, key, std::atoi(record->file_size.get().c_str()),
                                                             record->file_name.get(), std::to_string(msgId));
}

void talkSessionViewController::uploadFileFail(int32_t msgId, bool mass) {
  if (mass) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kTransferStateUploadFailed);
  } else {
    orvix()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kTransferStateUploadFailed);
  }
  // Only a record of the shown kind is in the list (the two stores count
  // their ids apart).
  if (mass == isMass()) markSendFlag(msgId, kTransferStateUploadFailed);
  tormiSendAnswered(msgId, false);
}
