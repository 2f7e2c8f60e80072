// What a screen holds: each call goes to the one hub of the process, with
// the screen that acts.
#include "Conv/chat_file_transfers.h"

#include <memory>

#include "Conv/talk_session_util2.h"
#include "Conv/transfer/transfer_hub.h"

namespace {
// Built by the first call that needs it, so it does not depend on the order in which static
// objects of other files are initialised. It is not deleted here either.
ChatFileTransfers::Hub& transferHub() {
  static auto* hub = new ChatFileTransfers::Hub();  // lives until exit: threads' answers come back to it
  return *hub;
}
}  // namespace

// Only a reference to the screen is kept, and its address is what the hub attaches, so the screen
// must outlive this object. The road goes to the hub here and is not stored; later calls pass just
// the screen and the message id.
ChatFileTransfers::ChatFileTransfers(Screen& screen, DownloadRoad road) : screen_(screen) {
  transferHub().attach(&screen_, road);
}

std::unique_ptr<fileassistant::TransferService> ChatFileTransfers::forFileScreen(Screen& screen) {
  return std::make_unique<ChatFileTransfers>(screen, DownloadRoad::kResumable);
}

// Needs the same address that was attached, so it must run while the screen still exists;
// ChatMedia resets its transfers in its own destructor for this.
ChatFileTransfers::~ChatFileTransfers() { transferHub().detach(&screen_); }

void ChatFileTransfers::onClickFile(int32_t msgId) { transferHub().onClickFile(screen_, msgId); }
// Takes the same way as startDownload: the question that a tap may raise is already answered, so
// it is not asked again.
void ChatFileTransfers::confirmDownload(int32_t msgId) { transferHub().startDownload(screen_, msgId); }
void ChatFileTransfers::startDownload(int32_t msgId) { transferHub().startDownload(screen_, msgId); }
void ChatFileTransfers::downloadFile(int32_t msgId) { transferHub().downloadFile(screen_, msgId); }
void ChatFileTransfers::downloadResumeFile(int32_t msgId) { transferHub().downloadResumeFile(screen_, msgId); }
void ChatFileTransfers::onClickFileToStop(int32_t msgId) { transferHub().onClickFileToStop(screen_, msgId); }
void ChatFileTransfers::startUpload(int32_t msgId) { transferHub().startUpload(screen_, msgId); }
void ChatFileTransfers::prepareUploadFileWithFileRecord(int32_t msgId) {
  transferHub().prepareUploadFileWithFileRecord(screen_, msgId);
}
void ChatFileTransfers::uploadFile(int32_t msgId) { transferHub().uploadFile(screen_, msgId); }
void ChatFileTransfers::stopUpload(int32_t msgId) { transferHub().stopUpload(screen_, msgId); }
bool ChatFileTransfers::isTransferring(int32_t msgId) const { return transferHub().isTransferring(msgId); }
double ChatFileTransfers::transferFraction(int32_t msgId) const { return transferHub().transferFraction(msgId); }
void ChatFileTransfers::setTimeoutSeconds(int seconds) { transferHub().setTimeoutSeconds(seconds); }
void ChatFileTransfers::stopAllTransfers() { transferHub().stopAll(); }

void ChatFileTransfers::takeOverTransferState(ConvRecord& record) const {
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  // Both lists are applied before the test below, because that test reads the record's
  // isDownLoading.
  lists.setDownloadPropertyOfRecord(record);
  lists.setUploadPropertyOfRecord(record);
  // A file whose download runs shows it, whatever the partial file says
  // so far.
  if (record.msg_type.get() == 4 && record.isDownLoading.get() && isTransferring(record.msgId.get())) {
    // Set only when the record's own flag and the hub agree that the transfer runs; either one
    // alone leaves the flag as it was loaded.
    record.download_flag = 3;
  }
}
