// The process-wide owner of the chat's file transfers behind
// ChatFileTransfers: the attached screens, the running transfers and their
// attempts, identities and stores. Main thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Conv/chat_file_transfers.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "store/records/conv_record.h"
#include "store/records/upload_file_model.h"
#include "util/StringUtil.h"

// The process-wide owner of the running transfers; main thread only. It
// lives until the process ends, so work handed to other threads may come
// back to it at any time; a logout makes such work stale (generation_).
class ChatFileTransfers::Hub {
 public:
  using Screen = fileassistant::TransferScreen;

  void attach(Screen* s, DownloadRoad road) {
    if (std::find(screens_.begin(), screens_.end(), s) == screens_.end()) screens_.push_back(s);
    roads_[s] = road;
  }
  void detach(Screen* s) {
    screens_.erase(std::remove(screens_.begin(), screens_.end(), s), screens_.end());
    roads_.erase(s);
    for (auto it = origin_.begin(); it != origin_.end();) {
      it = it->second == s ? origin_.erase(it) : std::next(it);
    }
  }

  void onClickFile(Screen& acting, int32_t msgId);
  void startDownload(Screen& acting, int32_t msgId);
  void downloadFile(Screen& acting, int32_t msgId);
  void downloadResumeFile(Screen& acting, int32_t msgId);
  void onClickFileToStop(Screen& acting, int32_t msgId);
  void startUpload(Screen& acting, int32_t msgId);
  void prepareUploadFileWithFileRecord(Screen& acting, int32_t msgId);
  void uploadFile(Screen& acting, int32_t msgId);
  void stopUpload(Screen& acting, int32_t msgId);
  bool isTransferring(int32_t msgId) const {
    return running_.count(msgId) > 0 || token_pending_.count(msgId) > 0;
  }
  double transferFraction(int32_t msgId) const {
    auto it = fractions_.find(msgId);
    return it != fractions_.end() && isTransferring(msgId) ? it->second : 0.0;
  }
  void setTimeoutSeconds(int seconds) { timeout_override_ = seconds; }
  void stopAll();

 private:
  bool attached(Screen* s) const { return s && std::find(screens_.begin(), screens_.end(), s) != screens_.end(); }
  // The screen that started the record's transfer, while it is attached.
  Screen* originOf(int32_t msgId) const {
    auto it = origin_.find(msgId);
    return it != origin_.end() && attached(it->second) ? it->second : nullptr;
  }
  void noteOrigin(Screen& acting, int32_t msgId) { origin_[msgId] = &acting; }
  // Whether the screen transfers by the plain road (the history).
  bool plainRoad(Screen* s) const {
    auto road = s ? roads_.find(s) : roads_.end();
    return road != roads_.end() && road->second == DownloadRoad::kPlain;
  }
  // The screen's shown record of this transfer (the mass store counts its
  // ids apart: a shown record of the other store is not this one).
  // A screen may still hold records of an earlier user, whose ids name
  // other messages: a record of another conversation, kind or file is not
  // this one.
  std::shared_ptr<ConvRecord> shownIn(Screen* s, int32_t msgId) {
    auto shown = s ? s->shownRecord(msgId) : nullptr;
    if (!shown || (shown->recordType.get() == 2) != isMassRecord(msgId)) return nullptr;
    auto known = identity_.find(msgId);
    if (known == identity_.end()) return shown;
    const Identity& id = known->second;
    if (!shown->conv_id.get().empty() && !id.conv.empty() && shown->conv_id.get() != id.conv) return nullptr;
    if (shown->msg_type.get() != id.type || shown->msg_body.get() != id.body) return nullptr;
    return shown;
  }
  void noteIdentity(const ConvRecord& record) {
    identity_[record.msgId.get()] = {record.conv_id.get(), record.msg_type.get(), record.msg_body.get()};
  }
  // The acting screen's record, the starting screen's, another screen's,
  // else the stored one.
  std::shared_ptr<ConvRecord> findRecord(int32_t msgId, Screen* acting = nullptr);
  // A download starts only for a record the acting screen shows (its list
  // in use): one scrolled away, deleted or of another list starts none.
  std::shared_ptr<ConvRecord> recordToDownload(Screen& acting, int32_t msgId) {
    return attached(&acting) ? shownIn(&acting, msgId) : nullptr;
  }
  std::shared_ptr<ConvRecord> storedRecord(int32_t msgId) const;
  // The screens see the change: each one that shows the record gets it in
  // its own record; the starting screen gets it also when it does not.
  void changed(ConvRecord& record);
  void progress(int32_t msgId, double fraction);
  // For notices shown once: the starting screen, else one that shows it.
  Screen* noticeScreen(int32_t msgId);

  int timeoutSeconds() const {
    return timeout_override_ > 0 ? timeout_override_ : StringUtil::getRequestTimeout();
  }
  // The record's state and its "file_download" row's; the row is added only
  // when `addRow` (a resumable start), else changed where it exists.
  void setDownloadState(ConvRecord& record, int state, bool addRow = false);
  // False while a stopped request of the record still lets go of its
  // files; `again` is asked for once more then.
  bool stoppedRequestGone(Screen& acting, int32_t msgId, void (Hub::*again)(Screen&, int32_t));
  void runDownload(Screen& acting, const std::shared_ptr<ConvRecord>& record, fileassistant::TransferRequest r,
                   bool addRow);
  void setSendState(ConvRecord& record, int state);
  void downloadFinished(int32_t msgId, const std::string& destination, const fileassistant::TransferResult& r);
  // The download was taken off the list of running downloads (its record
  // was deleted, or its file is found complete): it stops, nothing stored.
  void cancelListedDownload(int32_t msgId, const std::weak_ptr<fileassistant::FileTransfer>& which);
  void cancelListedUpload(int32_t msgId, int attempt);
  void stopDownloadOf(ConvRecord& record);
  // `current` is false for the answer of an attempt that a stop made
  // stale: its token is kept for the resume, nothing goes up.
  void tokenAnswered(int32_t msgId, bool hadRow, UploadFileModel row, std::optional<nlohmann::json> answer,
                     bool current);
  void uploadFileWithUploadFileModel(int32_t msgId, const UploadFileModel& row);
  // Which store a transfer's record lives in: set from the shown record when
  // a transfer starts (mass records are counted apart from the others).
  void noteStoreOf(Screen& acting, int32_t msgId);
  bool isMassRecord(int32_t msgId) const { return mass_.count(msgId) > 0; }
  // The stored send state of the message, in the store its record lives in.
  void storeSendFlag(int32_t msgId, int state);
  std::string uploadIdOf(int32_t msgId) const;
  // Files enter the list of running uploads while their upload runs.
  void listUpload(const std::shared_ptr<ConvRecord>& record, int attempt);
  void uploadEnded(int32_t msgId);
  void uploadFinished(int32_t msgId, const fileassistant::TransferResult& r);
  void legacyUploadFinished(int32_t msgId, const fileassistant::TransferResult& r);
  void uploadFileFailWithConvRecord(int32_t msgId);
  void commit(ConvRecord& record, const std::string& key);
  void track(int32_t msgId, std::shared_ptr<fileassistant::FileTransfer> transfer);

  std::vector<Screen*> screens_;
  std::map<Screen*, DownloadRoad> roads_;
  std::map<int32_t, Screen*> origin_;
  std::map<int32_t, std::shared_ptr<fileassistant::FileTransfer>> running_;
  // The last progress of each running transfer, for a row built mid-way.
  std::map<int32_t, double> fractions_;
  // Stopped downloads whose threads may still hold their partial files.
  std::map<int32_t, std::shared_ptr<fileassistant::FileTransfer>> stopping_;
  std::map<int32_t, int> legacy_restarts_;
  // Uploads that read the file of the record they were forwarded from.
  std::set<int32_t> borrowed_;
  // Uploads by attempt: a stop or a new start makes an older attempt's
  // late token answer stale. Attempts are numbered across all records and
  // users, so no later attempt takes an earlier one's number. Uploads
  // whose token is being asked for.
  std::map<int32_t, int> upload_attempts_;
  int next_attempt_ = 0;
  std::set<int32_t> token_pending_;
  std::set<int32_t> mass_;
  // What names each transfer's record besides its id.
  struct Identity {
    std::string conv;
    int32_t type = 0;
    std::string body;  // the file's key (an upload's, once committed)
  };
  std::map<int32_t, Identity> identity_;
  // Raised by a logout: answers of work started before it are dropped.
  uint64_t generation_ = 0;
  int timeout_override_ = 0;
};

