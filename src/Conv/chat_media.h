// What the chat screen keeps for forwarding and the media uploads: the
// record being forwarded, and the uploads of pictures
// and clips (whose screen side this is: it finds the shown records, redraws
// them and announces a file once the service holds it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/transfer/transfer_service.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/assets_library.h"

class ChatFileTransfers;
class ConvRecord;
class talkSessionViewController;

namespace platform::ui {
class Button;
class Label;
class View;
class ViewController;
}  // namespace platform::ui

namespace conv {


struct ChatMedia : public fileassistant::TransferScreen {
  explicit ChatMedia(talkSessionViewController& screen);
  ~ChatMedia() override;

  // TransferScreen
  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override;
  void recordChanged(const ConvRecord& record) override;
  void fileExpired(const std::string& key) override;
  void transferFailed(int32_t msgId, const std::string& message) override;
  void announce(const ConvRecord& record) override;

  talkSessionViewController& screen;

  // forwarding: the record pressed, then its stored copy; the copies whose
  // "sent" tip waits for their upload.
  std::shared_ptr<ConvRecord> forwardRecord;
  // The pressed picture or long message is fetched first: the picker opens
  // once forwardRecord's file has arrived, or the user is told it did not.
  bool forwardAwaitsDownload = false;
  std::vector<int32_t> forwardTipPending;
  // the file assistant's copies, checked and sent one per tick; the files
  // chosen in the file list, queued the same way on the same timer
  std::vector<std::shared_ptr<ConvRecord>> forwardRecordsArray;
  std::vector<std::shared_ptr<ConvRecord>> manyFilesArray;
  size_t file_index = 0;
  std::shared_ptr<platform::Timer> manyFileTimer;
  bool manyFileTimerRunsFileList = false;  // which of the two queues the timer runs

  std::unique_ptr<ChatFileTransfers> transfers;
};

}  // namespace conv
