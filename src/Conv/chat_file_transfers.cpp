#include "Conv/chat_file_transfers.h"

#include <filesystem>
#include <thread>

#include "Conv/chat/chat_text.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/transfer/transfer_tunables.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/run_loop.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "store/records/server_config.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/im_services.h"
#include "util/safe_path.h"

namespace fs = std::filesystem;
using fileassistant::FileTransfer;
using fileassistant::TransferRequest;
using fileassistant::TransferResult;

namespace {

std::string join(const std::string& folder, const std::string& name) { return (fs::path(folder) / name).string(); }

std::string extensionOf(const std::string& name) {
  auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// The local file of a record (its name made safe: it comes from a peer).
std::string localName(const ConvRecord& r) {
  switch (r.msg_type.get()) {
    case 1:
      return util::safeFileComponent(r.msg_flag.get() == 0 ? r.file_name.get() : r.msg_body.get() + ".png");
    case 2:
      return util::safeFileComponent(r.file_name.get());
    case 4:
      return conv::talkSessionUtil::getFileName(r);
    case 7:
      return util::safeFileComponent(r.msg_body.get() + ".txt");
    default:
      return util::safeFileComponent(r.file_name.get());
  }
}

int64_t sizeOf(const std::string& path) {
  std::error_code ec;
  auto n = fs::file_size(path, ec);
  return ec ? -1 : static_cast<int64_t>(n);
}

bool isSuccess(const std::string& body, std::string* token) {
  auto json = nlohmann::json::parse(body, nullptr, false);
  if (!json.is_object() || json.value("result", "") != "success") return false;
  if (token) {
    const auto& t = json["token"];
    *token = t.is_string() ? t.get<std::string>() : (t.is_null() ? std::string() : t.dump());
  }
  return true;
}

}  // namespace

// Outlives the screen's transfers object for work handed to other threads.
struct ChatFileTransfers::Alive {
  bool alive = true;
};

ChatFileTransfers::ChatFileTransfers(Screen& screen) : screen_(screen), alive_(std::make_shared<Alive>()) {}

ChatFileTransfers::~ChatFileTransfers() {
  alive_->alive = false;
  // What still runs stops with the screen; the store says so, so no row
  // stays "downloading" and no message "uploading" (the screen is not asked:
  // it is going away). A stopped download continues from its partial file.
  for (auto& [id, t] : running_) {
    t->cancel();
    const std::string msgId = std::to_string(id);
    if (t->request().kind == TransferRequest::Kind::kDownload) {
      FileAssistantDOA::getDatabase()->updateDownloadStateWithDownloadidWithState(msgId, 5);
    } else if (isMassRecord(id)) {
      MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(msgId, 4);
    } else {
      OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(msgId, 4);
    }
  }
}

int ChatFileTransfers::timeoutSeconds() const {
  return timeout_override_ > 0 ? timeout_override_ : StringUtil::getRequestTimeout();
}

std::shared_ptr<ConvRecord> ChatFileTransfers::findRecord(int32_t msgId) {
  // The mass store counts its ids apart: a shown record of the other store
  // with the same id is not this transfer's.
  const bool mass = isMassRecord(msgId);
  if (auto shown = screen_.shownRecord(msgId); shown && (shown->recordType.get() == 2) == mass) return shown;
  if (mass) return MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
  return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
}

void ChatFileTransfers::noteStoreOf(int32_t msgId) {
  auto shown = screen_.shownRecord(msgId);
  if (!shown) return;
  if (shown->recordType.get() == 2) {
    mass_.insert(msgId);
  } else {
    mass_.erase(msgId);
  }
}

std::string ChatFileTransfers::uploadIdOf(int32_t msgId) const {
  // The upload rows of mass records are named apart from those of the
  // main store, whose ids may be the same numbers.
  return isMassRecord(msgId) ? "mass_" + std::to_string(msgId) : std::to_string(msgId);
}

void ChatFileTransfers::setDownloadState(ConvRecord& record, int state) {
  record.download_flag = state;
  auto doa = FileAssistantDOA::getDatabase();
  const std::string id = std::to_string(record.msgId.get());
  if (doa->getDownloadFileWithUploadid(id).download_id.empty()) {
    doa->addOneFileDownloadRecord({{"download_id", id}, {"download_state", state}});
  } else {
    doa->updateDownloadStateWithDownloadidWithState(id, state);
  }
}

void ChatFileTransfers::setSendState(ConvRecord& record, int state) {
  record.send_flag = state;
  if (record.recordType.get() == 2) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record.msgId.get()), state);
    return;
  }
  OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record.msgId.get()), state);
}

void ChatFileTransfers::track(int32_t msgId, std::unique_ptr<FileTransfer> transfer) {
  FileTransfer* t = transfer.get();
  running_[msgId] = std::move(transfer);
  t->start();
}

// ----- Downloads -----

void ChatFileTransfers::onClickFile(int32_t msgId) {
  auto record = findRecord(msgId);
  if (!record || record->isDownLoading.get() || record->download_flag.get() == 6 || record->send_flag.get() == 5) {
    return;
  }
  if (util::imServices()->netType() == 1) {
    screen_.askDownloadOnMobileData(*record);
    return;
  }
  startDownload(msgId);
}

void ChatFileTransfers::confirmDownload(int32_t msgId) { startDownload(msgId); }

void ChatFileTransfers::startDownload(int32_t msgId) {
  if (fileassistant::isLegacyMode()) {
    downloadFile(msgId);
  } else {
    downloadResumeFile(msgId);
  }
}

bool ChatFileTransfers::stoppedRequestGone(int32_t msgId, void (ChatFileTransfers::*again)(int32_t)) {
  auto stopping = stopping_.find(msgId);
  if (stopping == stopping_.end()) return true;
  if (!stopping->second->hasStopped()) {
    // The stopped request still lets go of the partial file; go on once
    // it has.
    std::shared_ptr<Alive> alive = alive_;
    platform::RunLoop::main().post([this, alive, msgId, again] {
      if (alive->alive) (this->*again)(msgId);
    });
    return false;
  }
  stopping_.erase(stopping);
  return true;
}

void ChatFileTransfers::downloadFile(int32_t msgId) {
  if (!util::imServices()->isNetworkOk() || isTransferring(msgId)) return;
  if (!stoppedRequestGone(msgId, &ChatFileTransfers::downloadFile)) return;
  auto record = findRecord(msgId);
  if (!record) return;
  const int type = record->msg_type.get();
  const std::string body = record->msg_body.get();
  TransferRequest r;
  switch (type) {
    case 1:
      r.url = ServerConfig::getPicDownloadUrl() + fileassistant::escapeValue(body) +
              StringUtil::getDownloadAddStr(body);
      break;
    case 2:
    case 4:
      // Voice clips and files by the key before the first "_".
      r.url = fileassistant::legacyDownloadUrl(fileassistant::downloadToken(body));
      break;
    case 7:
      r.url = ServerConfig::getLongMsgDownloadUrl() + fileassistant::escapeValue(body) +
              StringUtil::getDownloadAddStr(body);
      break;
    default:
      return;  // a kind without a file of its own
  }
  r.destinationPath = join(StringUtil::newRcvFilePath(), localName(*record));
  r.temporaryPath = join(StringUtil::newRcvFileTemPath(), fileassistant::partialFileName(msgId, type));
  // A legacy download starts from the beginning each time. Its states go to
  // the "file_download" row as a resumable one's do: the file screens read
  // a failed or stopped download from there after a reload.
  r.allowResume = false;
  LogUtil::debug("-[talkSessionViewController downloadFile:andCell:],file url is " + util::urlWithoutQuery(r.url));
  runDownload(*record, std::move(r));
}

void ChatFileTransfers::downloadResumeFile(int32_t msgId) {
  if (!util::imServices()->isNetworkOk() || isTransferring(msgId)) return;
  if (!stoppedRequestGone(msgId, &ChatFileTransfers::downloadResumeFile)) return;
  auto record = findRecord(msgId);
  if (!record) return;
  const bool legacy = fileassistant::isLegacyMode();
  const int type = record->msg_type.get();
  const std::string body = record->msg_body.get();
  const std::string key = fileassistant::downloadToken(body);
  TransferRequest r;
  if (type == 1) {
    r.url = fileassistant::pictureDownloadUrl(body);
  } else if (type == 4 && legacy) {
    r.url = fileassistant::legacyDownloadUrl(key);
  } else {
    r.url = fileassistant::resumableDownloadUrl(type == 7 ? body : key);
  }
  r.destinationPath = join(StringUtil::newRcvFilePath(), localName(*record));
  r.temporaryPath = join(StringUtil::newRcvFileTemPath(), fileassistant::partialFileName(msgId, type));
  // A legacy download starts from the beginning each time.
  r.allowResume = !(type == 4 && legacy);
  LogUtil::debug("-[talkSessionViewController downloadResumeFile:andCell:] url is " +
                 util::urlWithoutQuery(r.url));
  runDownload(*record, std::move(r));
}

void ChatFileTransfers::runDownload(ConvRecord& record, TransferRequest r) {
  const int32_t msgId = record.msgId.get();
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kDownloadRetriesOnTimeout;
  r.userInfo = {{"MSG_ID", std::to_string(msgId)}};
  record.isDownLoading = true;
  setDownloadState(record, 3);
  screen_.recordChanged(record);
  auto transfer = std::make_unique<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    screen_.transferProgress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  const std::string destination = r.destinationPath;
  transfer->onFinished = [this, msgId, destination](const TransferResult& result) {
    downloadFinished(msgId, destination, result);
  };
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::downloadFinished(int32_t msgId, const std::string& destination, const TransferResult& r) {
  std::unique_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  LogUtil::debug("-[talkSessionViewController downloadFileComplete:]," + std::to_string(r.status));
  // The record's states are written whether or not it is shown.
  auto record = findRecord(msgId);
  if (!record) return;
  record->isDownLoading = false;
  record->tryCount = 0;
  const int type = record->msg_type.get();
  if (r.error.empty() && r.status == 404) {
    std::error_code ec;
    fs::remove(destination, ec);
    setSendState(*record, type == 4 ? 5 : -1);
    if (type != 1) setDownloadState(*record, 6);
    if (type == 4) {
      OrvixDAO::getDatabase()->setConvRecordsHasExpiredWithUrl(record->msg_body.get());
      screen_.fileExpired(record->msg_body.get());
    }
  } else if (r.ok()) {
    if (sizeOf(destination) > 0) {
      // A text file is re-encoded once it is in, so the viewer reads it
      // whatever encoding the sender's system wrote.
      if (type == 4) conv::talkSessionUtil::transferFile(*record);
      setDownloadState(*record, 1);
      record->isFileExists = true;
    } else {
      // An empty answer is no file; the row does not stay "downloading".
      std::error_code ec;
      fs::remove(destination, ec);
      setSendState(*record, -1);
      setDownloadState(*record, 4);
    }
  } else {
    LogUtil::debug("-[talkSessionViewController downloadFileFail:]," + (r.error.empty() ? "status " + std::to_string(r.status) : r.error));
    std::error_code ec;
    fs::remove(destination, ec);
    setDownloadState(*record, 4);
    if (r.localFailure) screen_.transferFailed(msgId, r.error);
  }
  screen_.recordChanged(*record);
}

void ChatFileTransfers::onClickFileToStop(int32_t msgId) {
  noteStoreOf(msgId);
  auto record = findRecord(msgId);
  if (!record) return;
  auto running = running_.find(msgId);
  const bool downloading = running != running_.end() && running->second->request().kind == TransferRequest::Kind::kDownload;
  auto stopDownload = [&] {
    if (downloading) {
      running->second->cancel();
      stopping_[msgId] = std::move(running->second);
      running_.erase(running);
    }
    record->isDownLoading = false;
    setDownloadState(*record, 5);
    screen_.recordChanged(*record);
  };
  // A file the user sent downloads again when its local copy is gone; a
  // tap while that runs stops the download, not an upload.
  if (record->msg_flag.get() == 0 && !downloading) {
    if (record->send_flag.get() == 2) {
      stopUpload(msgId);
    } else if (record->send_flag.get() == 4) {
      startUpload(msgId);
    }
    return;
  }
  if (downloading) {
    stopDownload();
    return;
  }
  switch (record->download_flag.get()) {
    case 3:
      stopDownload();
      break;
    case 4:
    case 5:
      if (util::imServices()->netType() == 1) {
        screen_.askDownloadOnMobileData(*record);
      } else {
        startDownload(msgId);
      }
      break;
    default:
      break;
  }
}

// ----- Uploads -----

void ChatFileTransfers::startUpload(int32_t msgId) {
  noteStoreOf(msgId);
  if (fileassistant::isLegacyMode()) {
    uploadFile(msgId);
  } else {
    prepareUploadFileWithFileRecord(msgId);
  }
}

void ChatFileTransfers::prepareUploadFileWithFileRecord(int32_t msgId) {
  auto record = findRecord(msgId);
  if (!record || isTransferring(msgId)) return;
  const std::string uploadId = uploadIdOf(msgId);
  UploadFileModel stored = FileAssistantDOA::getDatabase()->getUploadFileWithUploadid(uploadId);
  const bool hadRow = !stored.upload_id.empty();
  UploadFileModel row = stored;
  if (!hadRow) {
    row.upload_id = uploadId;
    row.userid = std::to_string(record->emp_id.get());
    row.filename = localName(*record);
    row.type = record->msg_type.get() == 1 ? 1 : 2;
  }
  const std::string path = join(StringUtil::newRcvFilePath(), row.filename);
  setSendState(*record, 2);
  screen_.recordChanged(*record);
  // A stop while the token is asked for ends this upload: its answer,
  // arriving later, neither uploads nor commits.
  const int attempt = ++upload_attempts_[msgId];
  token_pending_.insert(msgId);
  std::shared_ptr<Alive> alive = alive_;
  // The token request blocks; it runs on a thread of its own and hands its
  // answer to the main loop. The file's digest and length are read there
  // too: the length in bytes is what the service counts, for every type
  // (a voice clip's "file_size" holds seconds).
  std::thread([this, alive, msgId, hadRow, row, path, attempt]() mutable {
    auto md5 = StringUtil::getFileMD5WithPath(path);
    row.filemd5 = md5.value_or("");
    row.filesize = sizeOf(path);
    std::optional<nlohmann::json> answer;
    if (md5 && row.filesize >= 0) answer = FileAssistantConn::getUploadFileToken(row);
    platform::RunLoop::main().post([this, alive, msgId, hadRow, row, answer, attempt] {
      if (!alive->alive) return;
      const bool current = upload_attempts_[msgId] == attempt;
      if (current) {
        token_pending_.erase(msgId);
      } else if (token_pending_.count(msgId) > 0) {
        return;  // a newer attempt asks for its own token
      }
      tokenAnswered(msgId, hadRow, row, answer, current);
    });
  }).detach();
}

void ChatFileTransfers::tokenAnswered(int32_t msgId, bool hadRow, UploadFileModel row,
                                      std::optional<nlohmann::json> answer, bool current) {
  auto doa = FileAssistantDOA::getDatabase();
  LogUtil::debug("-[talkSessionViewController prepareUploadFileWithFileRecord:] upload prepare token result is " +
                 (answer ? answer->value("result", std::string("(none)")) : std::string("(no answer)")));
  if (!answer || answer->value("result", "") != "success" || !answer->contains("token")) {
    if (!current) return;  // stopped: it stays stopped
    if (hadRow) doa->updateUploadStateWithUploadidWithState(row.upload_id, 3);
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  const auto& t = (*answer)["token"];
  const std::string token = t.is_string() ? t.get<std::string>() : t.dump();
  const int64_t held = (*answer).value("uploadsize", int64_t{0});
  if (hadRow) {
    doa->updateUploadFileModelWithUploadidWithTokenWithStartIndex(row.upload_id, token, held);
    doa->updateUploadStateWithUploadidWithState(row.upload_id, 1);
  } else {
    doa->addOneFileUploadRecord({{"upload_id", row.upload_id},
                                 {"userid", row.userid},
                                 {"filemd5", row.filemd5},
                                 {"filename", row.filename},
                                 {"filesize", row.filesize},
                                 {"type", row.type},
                                 {"token", token},
                                 {"upload_start_index", held},
                                 {"upload_state", 1}});
  }
  UploadFileModel stored = doa->getUploadFileWithUploadid(row.upload_id);
  auto record = findRecord(msgId);
  if (!record) return;
  // Stopped while the token was asked for: the token is kept for the
  // resume, nothing goes up now.
  if (!current || record->send_flag.get() != 2) return;
  // Bytes against bytes: the local file's length against what the service
  // holds.
  if (row.filesize != stored.upload_start_index) {
    uploadFileWithUploadFileModel(msgId, stored);
  } else {
    commit(*record, token);
  }
}

void ChatFileTransfers::uploadFileWithUploadFileModel(int32_t msgId, const UploadFileModel& row) {
  TransferRequest r;
  r.kind = TransferRequest::Kind::kOffsetUpload;
  r.url = fileassistant::resumableUploadUrl(row.token, row.type);
  r.sourcePath = join(StringUtil::newRcvFilePath(), row.filename);
  r.offset = std::max<int64_t>(row.upload_start_index, 0);
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kUploadRetriesOnTimeout;
  r.userInfo = {{"MSG_ID", std::to_string(msgId)},
                {"Start_Index", std::to_string(r.offset)},
                {"Total_length", std::to_string(sizeOf(r.sourcePath))},
                {"Token", row.token}};
  FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(row.upload_id, 2);
  auto transfer = std::make_unique<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    // The offset reached so far, from where the service started.
    if (auto it = running_.find(msgId); it != running_.end()) {
      it->second->userInfo()["Start_Index"] = std::to_string(done);
    }
    screen_.transferProgress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  transfer->onFinished = [this, msgId](const TransferResult& result) { uploadFinished(msgId, result); };
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::uploadFinished(int32_t msgId, const TransferResult& r) {
  std::unique_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  LogUtil::debug("-[talkSessionViewController uploadResumeFileComplete:] status code is " + std::to_string(r.status));
  auto record = findRecord(msgId);
  if (!record) return;
  std::string key;
  // Committed only on a 2xx answer that says "success": a failure status
  // with a hopeful body must not announce a file the service may not hold.
  if (r.ok() && isSuccess(r.body, &key) && !key.empty()) {
    commit(*record, key);
  } else {
    FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(uploadIdOf(msgId), 3);
    if (r.localFailure) screen_.transferFailed(msgId, r.error);
    uploadFileFailWithConvRecord(msgId);
  }
}

void ChatFileTransfers::uploadFile(int32_t msgId) {
  auto record = findRecord(msgId);
  if (!record || isTransferring(msgId)) return;
  const int type = record->msg_type.get();
  const std::string name = localName(*record);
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
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kLegacyUploadRetriesOnTimeout;
  r.userInfo = {{"MSG_ID", std::to_string(msgId)}};
  setSendState(*record, 2);
  screen_.recordChanged(*record);
  auto transfer = std::make_unique<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    screen_.transferProgress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  transfer->onFinished = [this, msgId](const TransferResult& result) { legacyUploadFinished(msgId, result); };
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::legacyUploadFinished(int32_t msgId, const TransferResult& r) {
  std::unique_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  LogUtil::debug("-[talkSessionViewController uploadFileComplete:] status code is " + std::to_string(r.status));
  auto record = findRecord(msgId);
  if (!record) return;
  if (!r.error.empty()) {
    legacy_restarts_.erase(msgId);
    if (r.localFailure) screen_.transferFailed(msgId, r.error);
    // A file's upload row (one the resumable mode made) fails with it.
    if (record->msg_type.get() == 4) {
      FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(uploadIdOf(msgId), 3);
    }
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  // The answer body is the key (blanks around it are no part of it).
  const std::string key = conv::trimMessage(r.body);
  if (r.status == 200 && !key.empty()) {
    legacy_restarts_.erase(msgId);
    commit(*record, key);
    return;
  }
  // An unusable answer: again, at most a few times in a row.
  if (++legacy_restarts_[msgId] > fileassistant::kLegacyUploadMaxRestarts) {
    legacy_restarts_.erase(msgId);
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  uploadFile(msgId);
}

void ChatFileTransfers::stopUpload(int32_t msgId) {
  ++upload_attempts_[msgId];
  token_pending_.erase(msgId);
  auto it = running_.find(msgId);
  if (it != running_.end()) {
    it->second->cancel();
    running_.erase(it);
  }
  auto record = findRecord(msgId);
  if (!record) return;
  setSendState(*record, 4);
  screen_.recordChanged(*record);
}

void ChatFileTransfers::uploadFileFailWithConvRecord(int32_t msgId) {
  auto record = findRecord(msgId);
  if (!record) return;
  record->tryCount = 0;
  setSendState(*record, 3);
  screen_.recordChanged(*record);
}

void ChatFileTransfers::commit(ConvRecord& record, const std::string& key) {
  // The key names the local file from now on and goes to the peers as the
  // service gave it: one that cannot name a file is an answer the service
  // must not give, and the upload fails rather than announce another key.
  if (!util::isSafeFileComponent(key) || !util::isSafeFileComponent(key + ".png")) {
    LogUtil::debug("-[talkSessionViewController commit] the service's key names no file, msg id " +
                   std::to_string(record.msgId.get()));
    uploadFileFailWithConvRecord(record.msgId.get());
    return;
  }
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
  if (oldPath != newPath) {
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
    MassDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndMsgType(std::to_string(record.msgId.get()), key,
                                                                      storedName, type);
  } else {
    OrvixDAO::getDatabase()->updateConvRecordAndMSGAndFileNameAndNewTimeAndConvIdAndMsgType(
        std::to_string(record.msgId.get()), key, storedName, "", "", type);
  }
  // The file moved to the key's name: every other message of the same file
  // (the received one it was picked from) follows it, or it would name a
  // file that is gone.
  if (type == 4 && oldPath != newPath && oldBody != key && record.recordType.get() != 2) {
    OrvixDAO::getDatabase()->updateConvFileRecordWithOLdMSGAndMSG(oldBody, key);
    screen_.fileBodyChanged(oldBody, key);
  }
  record.send_flag = 0;
  screen_.recordChanged(record);
  screen_.announce(record);
}
