// The legacy upload: the whole file in one multipart form, the key in the
// answer body, a few restarts on an unusable answer.
#include "Conv/transfer/transfer_hub.h"

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "Conv/transfer/transfer_files.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_tunables.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "store/file_assistant_doa.h"
#include "store/records/server_config.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/safe_path.h"

namespace fs = std::filesystem;
using conv::transfer::join;
using conv::transfer::localName;
using fileassistant::FileTransfer;
using fileassistant::TransferRequest;
using fileassistant::TransferResult;

void ChatFileTransfers::Hub::uploadFile(Screen& acting, int32_t msgId) {
  auto record = findRecord(msgId, &acting);
  if (!record || isTransferring(msgId)) return;
  noteOrigin(acting, msgId);
  noteIdentity(*record);
  const int type = record->msg_type.get();
  std::string name = localName(*record);
  const bool plain = plainRoad(&acting);
  // A file forwarded from the history names the local file of the record
  // it was made from (no second copy): that file goes up.
  borrowed_.erase(msgId);
  if (plain && type == 4 && !fs::exists(join(StringUtil::newRcvFilePath(), name))) {
    const std::string named = util::safeFileComponent(record->file_name.get());
    std::error_code ec;
    if (!named.empty() && fs::is_regular_file(join(StringUtil::newRcvFilePath(), named), ec)) {
      name = named;
      borrowed_.insert(msgId);
    }
  }
  std::string uploadUrl = type == 1   ? ServerConfig::getPicUploadUrl()
                          : type == 7 ? ServerConfig::getLongMsgUploadUrl()
                          : (type == 2 || type == 4) ? ServerConfig::getAudioFileUploadUrl()
                                                     : ServerConfig::getPicUploadUrl();
  TransferRequest r;
  r.kind = TransferRequest::Kind::kMultipartUpload;
  r.url = fileassistant::legacyUploadUrl(uploadUrl, name);
  r.sourcePath = join(StringUtil::newRcvFilePath(), name);
  r.formField = "body";
  r.formFileName = name;
  // The file service reads the file part by this type, whatever the file.
  r.formContentType = "multipart/form-data";
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kLegacyUploadRetriesOnTimeout;
  r.userInfo = {{"MSG_ID", std::to_string(msgId)}};
  // The signed query stays out of the log.
  LogUtil::debug("-[talkSessionViewController uploadFile:] filename is " + name + ", new url is " +
                 r.url.substr(0, r.url.find('?')));
  const int attempt = ++next_attempt_;
  upload_attempts_[msgId] = attempt;
  auto transfer = std::make_shared<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    progress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  transfer->onFinished = [this, msgId](const TransferResult& result) { legacyUploadFinished(msgId, result); };
  record->uploadRequest = transfer;
  setSendState(*record, 2);
  // The history's uploads run to their end: they are not in the list of
  // running uploads (whose entries a stop control or a deletion cancels).
  if (!plain) listUpload(record, attempt);
  changed(*record);
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::Hub::legacyUploadFinished(int32_t msgId, const TransferResult& r) {
  std::shared_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  uploadEnded(msgId);
  LogUtil::debug("-[talkSessionViewController uploadFileComplete:] status code is " + std::to_string(r.status) +
                 " response is " + r.body.substr(0, 200));
  auto record = findRecord(msgId);
  if (!record) return;
  if (!r.error.empty()) {
    LogUtil::debug("-[talkSessionViewController uploadFileFail:]," + r.error);
    legacy_restarts_.erase(msgId);
    if (r.localFailure) {
      if (auto* s = noticeScreen(msgId)) s->transferFailed(msgId, StringUtil::getLocalizableString("send_failure"));
    }
    // A file's upload row (one the resumable mode made) fails with it.
    if (record->msg_type.get() == 4) {
      FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(uploadIdOf(msgId), 3);
    }
    uploadFileFailWithConvRecord(msgId);
    origin_.erase(msgId);
    return;
  }
  // The answer body is the key (blanks around it are no part of it).
  const std::string key = StringUtil::trimString(r.body);
  if (r.status == 200 && !key.empty()) {
    legacy_restarts_.erase(msgId);
    commit(*record, key);
    origin_.erase(msgId);
    return;
  }
  if (r.status == 200) LogUtil::debug("上传文件，状态正常，返回空");
  // An unusable answer: again, at most a few times in a row, for the
  // screen that started it (or, once it is gone, any that shows it).
  if (++legacy_restarts_[msgId] > fileassistant::kLegacyUploadMaxRestarts) {
    legacy_restarts_.erase(msgId);
    uploadFileFailWithConvRecord(msgId);
    origin_.erase(msgId);
    return;
  }
  Screen* again = noticeScreen(msgId);
  if (!again && !screens_.empty()) again = screens_.front();
  if (!again) {
    legacy_restarts_.erase(msgId);
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  uploadFile(*again, msgId);
}
