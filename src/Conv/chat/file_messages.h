// The chat screen's file messages: the add panel's file button and its
// picker of earlier files, a file of the disk sent, a tap on a file row
// (download, stop, resume, open), the transfers' progress and states in the
// rows, and the announcement of a file once the service holds it. The part
// owns the file transfers and their screen side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ChatFileTransfers;
class ConvRecord;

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

 private:
  struct Side;
  ChatHost& host_;
  Screen screen_;
  std::shared_ptr<Side> side_;
  int previewFileIndex_ = -1;
};

}  // namespace conv
