// The chat's forwarding, its file queues and the media uploads: the stored
// copy of a pressed record in the target conversation (new ids, the current
// time, the user as sender; pictures and long messages with a file copy of
// their own), its sending when the chat next appears, the service's check
// of a forwarded file, the "sent" tip once a copy went out; the file
// assistant's copies and the files chosen in the file list, each queue
// handed over one file per tick on one timer; and the uploads of pictures,
// clips and long messages with their screen side (the shown records found
// and redrawn, a file announced once the service holds it).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "FileAssistant/transfer/transfer_service.h"
#include "platform/run_loop.h"

class ChatFileTransfers;
class ConvRecord;

namespace conv {

class ChatHost;

class ChatForwarding : public fileassistant::TransferScreen {
 public:
  // What the part asks of the screen beyond the host.
  struct Screen {
    // The record the long-press menu holds.
    std::function<std::shared_ptr<ConvRecord>()> pressedRecord;
    // The send state of a shown record set and its row redrawn.
    std::function<void(int32_t msgId, int32_t sendFlag)> markSendFlag;
    // A single chat's conversation made before its first own record.
    std::function<void()> createSingleConversation;
    // The chosen files' queue ended: the list is read again on the return.
    std::function<void()> queueEnded;
    // An own media record's upload failed (its state is stored).
    std::function<void(int32_t msgId)> uploadFailed;
  };
  ChatForwarding(ChatHost& host, Screen screen);
  ~ChatForwarding() override;

  // TransferScreen
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override;
  void recordChanged(const ConvRecord& record) override;
  void fileExpired(const std::string& key) override;
  void transferFailed(int32_t msgId, const std::string& message) override;
  void announce(const ConvRecord& record) override;

  // The uploads of pictures, voice clips and long messages; made on first
  // use.
  ChatFileTransfers& transfers();
  ChatFileTransfers* transfersIfMade() const { return transfers_.get(); }

  void setForwardRecord(std::shared_ptr<ConvRecord> record) { forwardRecord_ = std::move(record); }
  const std::shared_ptr<ConvRecord>& forwardRecord() const { return forwardRecord_; }
  void forwardAction();
  // A picture or long message whose file is not on the device: fetched
  // first; forwardDownloadEnded (called once the record's download ended)
  // opens the picker once it is in, or says that it did not come.
  void fetchBeforeForward(const std::shared_ptr<ConvRecord>& copy);
  void forwardDownloadEnded(const ConvRecord& record);
  void openRecentContacts();
  bool saveForwardMsg();
  void sendForwardMsg();
  void sendForwardFileMsg(std::shared_ptr<ConvRecord> record);
  // The file records the file assistant forwards, already pointed at their
  // target: each stored as a new own record waiting for its check (6).
  // Always true.
  bool saveFileAssistantForwardMsgsArray(const std::vector<std::shared_ptr<ConvRecord>>& records);
  bool saveMsgWithConvRecordToArray(const ConvRecord& record, std::vector<std::shared_ptr<ConvRecord>>& array);
  const std::vector<std::shared_ptr<ConvRecord>>& forwardRecordsArray() const { return forwardRecordsArray_; }
  // Checks and sends the stored copies one per second, the first a second
  // after the call.
  void sendFileAssistantForwardMsgs();
  void sendFileAssistantForwardMsg();
  static std::string getTokenFromString(const std::string& text);
  void showMsgSendAlready();
  // A copy that could not go out: failed (3) in the store and on screen.
  void markForwardFailed(int32_t msgId);
  // Stops the file queue that runs (the file list's or the file
  // assistant's); its copies not yet handed over show failed.
  void abandonRunningFileQueue();
  void fileCheckAnswered(const std::shared_ptr<ConvRecord>& record, const std::string& token, int status);
  // Earlier file messages sent again here: with the same key when the
  // service still holds the file, else uploaded again from the local copy,
  // else marked expired; "UploadFilesFinished" follows.
  void sendChosenFiles(const std::vector<std::shared_ptr<ConvRecord>>& files);
  // One tick of the chosen files' queue: the next file to the service's
  // check, or the end of the queue.
  void doUploadManyFilesAction();
  const std::vector<std::shared_ptr<ConvRecord>>& manyFilesArray() const { return manyFilesArray_; }
  // Writes a long message's text file into the receive folder under a name
  // of its own (the time, made unique); the name without ".txt", or nothing
  // with what went wrong in `error` when given.
  static std::optional<std::string> writeLongMsgFile(const std::string& text, std::string* error = nullptr);
  // A long message's upload in the deployment's transfer mode.
  void uploadLongMsg(std::shared_ptr<ConvRecord> record);
  // Whether one of the two queues of this run holds the copy.
  bool queues(int32_t msgId) const;

  // Set by the forward pickers: the stored copy (or the file assistant's
  // copies) go out when the chat next appears.
  bool sendForwardMsgFlag = false;
  bool sendFileAssistantForwardMsgFlag = false;

 private:
  // Starts the files' queue timer (stopping one still running) with its
  // tick, from the first queued file.
  void startFileQueue(std::chrono::milliseconds interval, void (ChatForwarding::*tick)());
  // The end of a queue's tick: once every record of the queue was handed
  // over, its timer stops; true then.
  bool endQueueWhenDone(const std::vector<std::shared_ptr<ConvRecord>>& queue);

  ChatHost& host_;
  Screen screen_;
  // Ends with the part: work that comes back later finds it gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);

  // the record pressed, then its stored copy; the copies whose "sent" tip
  // waits for their upload.
  std::shared_ptr<ConvRecord> forwardRecord_;
  // The pressed picture or long message is fetched first: the picker opens
  // once forwardRecord's file has arrived, or the user is told it did not.
  bool forwardAwaitsDownload_ = false;
  std::vector<int32_t> forwardTipPending_;
  // the file assistant's copies, checked and sent one per tick; the files
  // chosen in the file list, queued the same way on the same timer
  std::vector<std::shared_ptr<ConvRecord>> forwardRecordsArray_;
  std::vector<std::shared_ptr<ConvRecord>> manyFilesArray_;
  size_t file_index_ = 0;
  std::shared_ptr<platform::Timer> manyFileTimer_;
  bool manyFileTimerRunsFileList_ = false;  // which of the two queues the timer runs

  std::unique_ptr<ChatFileTransfers> transfers_;
};

// The forwarding of the one chat screen, for the screens that forward into
// it (the forward picker, the history).
ChatForwarding& chatForwarding();

// A file copy in the receive folder named by the time in whole seconds
// (never one that is there already); the stem, or nothing when the source
// cannot be read or the copy written.
std::optional<std::string> copyUnderTimeName(const std::string& source, const std::string& ext);
// Stores a forwarded copy (a row of the main store) and reads it back with
// its conversation type; nothing, logged, when it cannot be stored.
std::shared_ptr<ConvRecord> storeForwardedCopy(const nlohmann::json& row, int32_t convType);

}  // namespace conv
