// The resumable upload: the token (with the offset the service holds),
// then the rest of the file from that offset.
#include "Conv/transfer/transfer_hub.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <nlohmann/json.hpp>

#include "Conv/talk_session_util2.h"
#include "Conv/transfer/transfer_files.h"
#include "FileAssistant/file_assistant_conn.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_tunables.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/checked_numbers.h"
#include "platform/json_text.h"
#include "platform/run_loop.h"
#include "store/file_assistant_doa.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"

using conv::transfer::join;
using conv::transfer::localName;
using conv::transfer::sizeOf;
using fileassistant::FileTransfer;
using fileassistant::TransferRequest;
using fileassistant::TransferResult;

namespace {

// A member of the file service's answer as text: a string as it stands, a
// number in its JSON form; any other kind (or none) is empty.
std::string tokenAnswerText(const nlohmann::json& answer, const char* key) {
  const auto it = answer.find(key);
  if (it == answer.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return platform::dumpReplacing(*it);
  return {};
}

// "uploadsize" read as an integer, a number or a decimal text alike; any
// other value counts as nothing held.
int64_t tokenAnswerSize(const nlohmann::json& answer) {
  const auto it = answer.find("uploadsize");
  if (it == answer.end()) return 0;
  if (it->is_number_unsigned()) return static_cast<int64_t>(std::min<uint64_t>(it->get<uint64_t>(), INT64_MAX));
  if (it->is_number_integer()) return it->get<int64_t>();
  if (it->is_number_float()) {
    const double v = it->get<double>();
    return v >= 0 && v < 9.2e18 ? static_cast<int64_t>(v) : 0;
  }
  if (!it->is_string()) return 0;
  const std::string& text = it->get_ref<const std::string&>();
  int64_t value = 0;
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (value > (INT64_MAX - 9) / 10) return 0;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

bool isSuccess(const std::string& body, std::string* token) {
  auto json = platform::parseJsonText(body);
  if (!json.is_object() || tokenAnswerText(json, "result") != "success") return false;
  if (token) *token = tokenAnswerText(json, "token");
  return true;
}

}  // namespace

void ChatFileTransfers::Hub::prepareUploadFileWithFileRecord(Screen& acting, int32_t msgId) {
  auto record = findRecord(msgId, &acting);
  if (!record || isTransferring(msgId)) return;
  noteOrigin(acting, msgId);
  noteIdentity(*record);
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
  // A stop while the token is asked for ends this upload: its answer,
  // arriving later, neither uploads nor commits.
  const int attempt = ++next_attempt_;
  upload_attempts_[msgId] = attempt;
  token_pending_.insert(msgId);
  fractions_.erase(msgId);  // an earlier attempt's progress is not this one's
  setSendState(*record, 2);
  listUpload(record, attempt);
  changed(*record);
  const uint64_t generation = generation_;
  // The token request blocks; it runs on a thread of its own and hands its
  // answer to the main loop. The file's digest and length are read there
  // too: the length in bytes is what the service counts, for every type
  // (a voice clip's "file_size" holds seconds).
  std::thread([this, msgId, hadRow, row, path, attempt, generation]() mutable {
    auto md5 = StringUtil::getFileMD5WithPath(path);
    row.filemd5 = md5.value_or("");
    row.filesize = sizeOf(path);
    std::optional<nlohmann::json> answer;
    if (md5 && row.filesize >= 0) answer = FileAssistantConn::getUploadFileToken(row);
    platform::RunLoop::main().post([this, msgId, hadRow, row, answer, attempt, generation] {
      // Asked for by a user who has left since: nothing of it is stored.
      if (generation != generation_) return;
      auto it = upload_attempts_.find(msgId);
      const bool current = it != upload_attempts_.end() && it->second == attempt;
      if (current) {
        token_pending_.erase(msgId);
      } else if (token_pending_.count(msgId) > 0) {
        return;  // a newer attempt asks for its own token
      }
      tokenAnswered(msgId, hadRow, row, answer, current);
    });
  }).detach();
}

void ChatFileTransfers::Hub::tokenAnswered(int32_t msgId, bool hadRow, UploadFileModel row,
                                           std::optional<nlohmann::json> answer, bool current) {
  auto doa = FileAssistantDOA::getDatabase();
  // The service's answer is outside input: its members are read whatever
  // their JSON kind, and a token that is neither text nor a number fails.
  const std::string result = answer ? tokenAnswerText(*answer, "result") : std::string();
  LogUtil::debug("-[talkSessionViewController prepareUploadFileWithFileRecord:] upload prepare token result is " +
                 (answer ? (answer->contains("result") ? result : std::string("(none)")) : std::string("(no answer)")));
  const std::string token = answer ? tokenAnswerText(*answer, "token") : std::string();
  if (!answer || result != "success" || token.empty()) {
    if (!current) return;  // stopped: it stays stopped
    if (hadRow) doa->updateUploadStateWithUploadidWithState(row.upload_id, 3);
    uploadFileFailWithConvRecord(msgId);
    return;
  }
  const int64_t held = tokenAnswerSize(*answer);
  auto record = findRecord(msgId);
  // The row says "uploading" while the upload goes on, until the message
  // with the file's key is acknowledged (1); an upload stopped while the
  // token was asked for is not uploading (3) and keeps its token.
  const bool goesOn = current && record && record->send_flag.get() == 2;
  const int state = goesOn ? 2 : 3;
  if (hadRow) {
    doa->updateUploadFileModelWithUploadidWithTokenWithStartIndex(row.upload_id, token, held);
    doa->updateUploadStateWithUploadidWithState(row.upload_id, state);
  } else {
    doa->addOneFileUploadRecord({{"upload_id", row.upload_id},
                                 {"userid", row.userid},
                                 {"filemd5", row.filemd5},
                                 {"filename", row.filename},
                                 {"filesize", row.filesize},
                                 {"type", row.type},
                                 {"token", token},
                                 {"upload_start_index", held},
                                 {"upload_state", state}});
  }
  UploadFileModel stored = doa->getUploadFileWithUploadid(row.upload_id);
  // Stopped while the token was asked for: the token is kept for the
  // resume, nothing goes up now.
  if (!goesOn) return;
  // Bytes against bytes: the local file's length against what the service
  // holds.
  if (row.filesize != stored.upload_start_index) {
    uploadFileWithUploadFileModel(msgId, stored);
  } else {
    commit(*record, token);
    origin_.erase(msgId);
  }
}

void ChatFileTransfers::Hub::uploadFileWithUploadFileModel(int32_t msgId, const UploadFileModel& row) {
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
  LogUtil::debug("satrt to  upload....");
  LogUtil::debug("原始文件长度" + r.userInfo["Total_length"]);
  LogUtil::debug("开始上传位置==== " + r.userInfo["Start_Index"]);
  auto transfer = std::make_shared<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    // The offset reached so far, from where the service started.
    if (auto it = running_.find(msgId); it != running_.end()) {
      it->second->userInfo()["Start_Index"] = std::to_string(done);
    }
    progress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  transfer->onFinished = [this, msgId](const TransferResult& result) { uploadFinished(msgId, result); };
  if (auto listed = conv::talkSessionUtil2::getTalkSessionUtil().uploadingRecord(msgId)) {
    listed->uploadRequest = transfer;
  }
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::Hub::uploadFinished(int32_t msgId, const TransferResult& r) {
  std::shared_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  uploadEnded(msgId);
  LogUtil::debug("-[talkSessionViewController uploadResumeFileComplete:] status code is " + std::to_string(r.status));
  auto record = findRecord(msgId);
  if (!record) return;
  std::string key;
  // Committed only on a 2xx answer that says "success": a failure status
  // with a hopeful body must not announce a file the service may not hold.
  if (r.ok() && isSuccess(r.body, &key) && !key.empty()) {
    commit(*record, key);
  } else {
    if (!r.error.empty()) LogUtil::debug("-[talkSessionViewController uploadResumeFileFail:]," + r.error);
    FileAssistantDOA::getDatabase()->updateUploadStateWithUploadidWithState(uploadIdOf(msgId), 3);
    if (r.localFailure) {
      if (auto* s = noticeScreen(msgId)) s->transferFailed(msgId, StringUtil::getLocalizableString("send_failure"));
    }
    uploadFileFailWithConvRecord(msgId);
  }
  origin_.erase(msgId);
}
