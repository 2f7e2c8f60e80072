#include "Conv/chat_media.h"

#include <algorithm>

#include "Conv/chat_file_transfers.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/notification_center.h"
#include "session/conn.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/ui/UserTipsUtil.h"

namespace conv {

ChatMedia::ChatMedia(talkSessionViewController& s) : screen(s) {}

ChatMedia::~ChatMedia() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (manyFileTimer) manyFileTimer->invalidate();
  // The screen stops following the transfers before the rest goes; what
  // runs goes on without it.
  transfers.reset();
}

std::shared_ptr<ConvRecord> ChatMedia::shownRecord(int32_t msgId) {
  const int i = screen.getArrayIndexByMsgId(msgId);
  return i >= 0 ? screen.convRecordArray()[i] : nullptr;
}

void ChatMedia::recordChanged(const ConvRecord& record) {
  if (record.msg_flag.get() == 0 && record.send_flag.get() == 3) screen.mediaUploadFailed(record.msgId.get());
  if (screen.getArrayIndexByMsgId(record.msgId.get()) < 0) return;
  // Read before the redraw: a row built again may start its small picture.
  const bool transferEnded = !record.isDownLoading.get();
  screen.reloadTableData();
  // A forward that waits for this record's file goes on, or is told it
  // did not come.
  if (forwardAwaitsDownload && transferEnded) screen.forwardDownloadEnded(record);
}

void ChatMedia::fileExpired(const std::string& key) {
  (void)key;
  screen.reloadTableData();
}

void ChatMedia::transferFailed(int32_t msgId, const std::string& message) {
  LogUtil::debug("-[talkSessionViewController transferFailed] " + std::to_string(msgId) + ": " + message);
  UserTipsUtil::showAlert(message);
}

void ChatMedia::announce(const ConvRecord& record) {
  auto c = conn::getConn();
  const int32_t id = record.msgId.get();
  const bool tip = std::find(forwardTipPending.begin(), forwardTipPending.end(), id) != forwardTipPending.end();
  forwardTipPending.erase(std::remove(forwardTipPending.begin(), forwardTipPending.end(), id),
                          forwardTipPending.end());
  const bool mass = record.recordType.get() == 2;
  if (!tip && record.conv_id.get() == screen.convId() && mass == (screen.talkType() == 7)) {
    screen.sendMessageAndMessageAndFilesizeAndFilenameAndAndOldMsgId(
        record.msg_type.get(), record.msg_body.get(), std::atoi(record.file_size.get().c_str()),
        record.file_name.get(), std::to_string(id));
    return;
  }
  if (mass) {
    // A mass record of a chat no longer shown: to the receivers the mass
    // store keeps for its conversation.
    if (c) c->sendMassMsgAndConvRecord({}, record);
    return;
  }
  // Another conversation's record (a forwarded copy): announced there, in
  // its own conversation type.
  bool sent = false;
  if (c) {
    const int32_t now = c->getCurrentTime();
    if (record.msg_type.get() == 7) {
      sent = c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
          record.conv_id.get(), record.conv_type.get(), 7, std::atoi(record.file_size.get().c_str()),
          record.file_name.get(), record.msg_body.get(), record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
    } else {
      sent = c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
          record.conv_id.get(), record.conv_type.get(), record.msg_type.get(),
          std::atoi(record.file_size.get().c_str()), record.file_name.get(), record.msg_body.get(),
          record.origin_msg_id.get(), now, record.receiptMsgFlag.get());
    }
  }
  if (tip && sent) screen.showMsgSendAlready();
  if (!sent) screen.markForwardFailed(id);
}

}  // namespace conv
