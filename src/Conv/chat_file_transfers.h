// The chat screen's file transfers: downloads of received pictures, voice
// clips, files and long messages, and the uploads of own ones, in the mode
// the login parameter chooses, with their states in the record, the stored
// message and the "file_upload" / "file_download" rows.
//
// Every state change is written to the store whether or not the record is
// on screen, so a 404 is never lost and no row stays "downloading" after
// its transfer ended. Nothing here blocks the main thread: the transfers
// run on threads of their own and token requests on a worker.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <memory>
#include <string>

#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_service.h"
#include "store/records/conv_record.h"
#include "store/records/upload_file_model.h"

#include <nlohmann/json.hpp>
#include <optional>

class ChatFileTransfers : public fileassistant::TransferService {
 public:
  // What the chat screen lends: its shown records and their redrawing.
  using Screen = fileassistant::TransferScreen;

  explicit ChatFileTransfers(Screen& screen);
  ~ChatFileTransfers() override;  // cancels what runs
  ChatFileTransfers(const ChatFileTransfers&) = delete;
  ChatFileTransfers& operator=(const ChatFileTransfers&) = delete;

  // A tap on a received file that is not present: on mobile data the
  // question first, else the download.
  void onClickFile(int32_t msgId) override;
  void confirmDownload(int32_t msgId) override;
  // A download in the current mode: the legacy one (whole file, the plain
  // addresses of each kind) or the resumable one.
  void startDownload(int32_t msgId);
  void downloadFile(int32_t msgId);
  void downloadResumeFile(int32_t msgId);
  // The stop control: a running download stops (state 5), a stopped or
  // failed one starts again from its partial file.
  void onClickFileToStop(int32_t msgId) override;

  // Uploads in the current mode: resumable (token, then the rest from the
  // offset the service holds) or the legacy multipart form.
  void startUpload(int32_t msgId);
  void prepareUploadFileWithFileRecord(int32_t msgId);
  void uploadFile(int32_t msgId);
  void stopUpload(int32_t msgId);

  bool isTransferring(int32_t msgId) const override {
    return running_.count(msgId) > 0 || token_pending_.count(msgId) > 0;
  }
  // Seconds without data before a transfer gives up (default: the request
  // time-out); tests set it small.
  void setTimeoutSeconds(int seconds) { timeout_override_ = seconds; }

 private:
  struct Alive;

  std::shared_ptr<ConvRecord> findRecord(int32_t msgId);
  int timeoutSeconds() const;
  void setDownloadState(ConvRecord& record, int state);
  // False while a stopped request of the record still lets go of its
  // files; `again` is asked for once more then.
  bool stoppedRequestGone(int32_t msgId, void (ChatFileTransfers::*again)(int32_t));
  void runDownload(ConvRecord& record, fileassistant::TransferRequest r);
  void setSendState(ConvRecord& record, int state);
  void downloadFinished(int32_t msgId, const std::string& destination, const fileassistant::TransferResult& r);
  // `current` is false for the answer of an attempt that a stop made
  // stale: its token is kept for the resume, nothing goes up.
  void tokenAnswered(int32_t msgId, bool hadRow, UploadFileModel row, std::optional<nlohmann::json> answer,
                     bool current);
  void uploadFileWithUploadFileModel(int32_t msgId, const UploadFileModel& row);
  // Which store a transfer's record lives in: set from the shown record when
  // a transfer starts (mass records are counted apart from the others).
  void noteStoreOf(int32_t msgId);
  bool isMassRecord(int32_t msgId) const { return mass_.count(msgId) > 0; }
  std::string uploadIdOf(int32_t msgId) const;
  void uploadFinished(int32_t msgId, const fileassistant::TransferResult& r);
  void legacyUploadFinished(int32_t msgId, const fileassistant::TransferResult& r);
  void uploadFileFailWithConvRecord(int32_t msgId);
  void commit(ConvRecord& record, const std::string& key);
  void track(int32_t msgId, std::unique_ptr<fileassistant::FileTransfer> transfer);

  Screen& screen_;
  std::map<int32_t, std::unique_ptr<fileassistant::FileTransfer>> running_;
  // Stopped downloads whose threads may still hold their partial files.
  std::map<int32_t, std::unique_ptr<fileassistant::FileTransfer>> stopping_;
  std::map<int32_t, int> legacy_restarts_;
  // Uploads by attempt: a stop or a new start makes an older attempt's
  // late token answer stale. Uploads whose token is being asked for.
  std::map<int32_t, int> upload_attempts_;
  std::set<int32_t> token_pending_;
  std::set<int32_t> mass_;
  std::shared_ptr<Alive> alive_;
  int timeout_override_ = 0;
};
