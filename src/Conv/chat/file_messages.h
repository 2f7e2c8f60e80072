// The chat screen's file messages and the downloads of received media: the
// add panel's file button and its picker of earlier files, a file of the
// disk sent, a tap on a file row or its stop control (download, stop,
// resume, open), the transfers' progress and states in the rows, the
// announcement of a file once the service holds it, the automatic download
// of a received clip or long message when its row is built, and the
// download again of a received record that failed. The part owns the file
// transfers with their screen side and the automatic downloads posted.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class ChatFileTransfers;
class ConvRecord;

namespace platform::ui {
class TableViewCell;
}  // namespace platform::ui

namespace conv {

class ChatHost;

class ChatFiles {
 public:
  // What the part asks of the screen beyond the host.
  struct Screen {
    std::function<bool()> canSend;
    // The files chosen in the picker, to send here.
    std::function<void(const std::vector<std::shared_ptr<ConvRecord>>&)> sendChosen;
    // The picker leaves: the list is read again on the return.
    std::function<void()> pickerLeft;
    // The resend question of a failed own record.
    std::function<void(int32_t msgId)> offerResend;
    // The uploads and downloads of pictures, clips and long messages.
    std::function<ChatFileTransfers&()> mediaTransfers;
  };
  ChatFiles(ChatHost& host, Screen screen);
  ~ChatFiles();

  ChatFileTransfers& transfers();
  // The add panel's file button: the picker of earlier file messages.
  void openFileList();
  // Sends a file of the disk as a new file message of this conversation:
  // its copy in the receive folder is uploaded in the current mode.
  bool sendLocalFile(const std::string& path);
  // A tap on a file row: download, stop, resume, or open it.
  bool didSelectFileRow(int index);
  // The array index of the record last opened in the file preview; -1
  // before any.
  int previewFileIndex() const { return previewFileIndex_; }
  void onClickFileToStop(int32_t msgId);
  // A row's file stop control takes its tap: it stops or restarts the
  // transfer, and on a failed own file (which has no failure mark of its
  // own) it offers the resend.
  void addFileTaps(platform::ui::TableViewCell& cell);
  // A received voice clip or long message whose file is not on the device
  // starts its download when its row is built (once: a failed, stopped or
  // expired one waits for the user's tap); one on its way shows the spinner.
  // A received clip on the device that was never played shows its dot.
  void autoDownloadMediaOfRecord(platform::ui::TableViewCell& cell, const std::shared_ptr<ConvRecord>& record);
  // The tap on the failure mark of a received record (not of a mass
  // message): its download again, at once. False for
  // any other record, which the screen offers to send again.
  bool downloadAgain(int32_t msgId);
  // A file row built while its file goes up (own, on the device) or comes
  // down shows its progress view where the transfer stands.
  void showFileProgress(platform::ui::TableViewCell& cell, const ConvRecord& record);

 private:
  struct Side;
  ChatHost& host_;
  Screen screen_;
  std::shared_ptr<Side> side_;
  int previewFileIndex_ = -1;
  // Received clips and long messages whose automatic download is posted.
  std::set<int32_t> auto_fetch_pending_;
};

}  // namespace conv
