// The uploads of own pictures, voice clips, files and long messages: the
// start in the current mode, the list of running uploads, the stop and the
// failure.
#include "Conv/transfer/transfer_hub.h"

#include <memory>

#include "Conv/talk_session_util2.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_urls.h"

void ChatFileTransfers::Hub::startUpload(Screen& acting, int32_t msgId) {
  noteStoreOf(acting, msgId);
  auto road = roads_.find(&acting);
  const bool plain = road != roads_.end() && road->second == DownloadRoad::kPlain;
  if (plain || fileassistant::isLegacyMode()) {
    uploadFile(acting, msgId);
  } else {
    prepareUploadFileWithFileRecord(acting, msgId);
  }
}

void ChatFileTransfers::Hub::listUpload(const std::shared_ptr<ConvRecord>& record, int attempt) {
  // The lists hold main-store records (a mass record's id names another
  // message there).
  if (record->msg_type.get() != 4 || record->recordType.get() == 2) return;
  const int32_t msgId = record->msgId.get();
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  // One entry per message, with this attempt's cancel: an earlier entry
  // (its attempt is over) makes room.
  lists.removeRecordFromUploadList(msgId);
  lists.addRecordToUploadList(record, [this, msgId, attempt] { cancelListedUpload(msgId, attempt); });
}

void ChatFileTransfers::Hub::uploadEnded(int32_t msgId) {
  fractions_.erase(msgId);
  // Out of the running maps first: the list's cancel then finds nothing.
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  if (auto listed = lists.uploadingRecord(msgId)) listed->uploadRequest = store::RequestRef{};
  lists.removeRecordFromUploadList(msgId);
}

void ChatFileTransfers::Hub::cancelListedUpload(int32_t msgId, int attempt) {
  auto current = upload_attempts_.find(msgId);
  if (current == upload_attempts_.end() || current->second != attempt || !isTransferring(msgId)) return;
  current->second = ++next_attempt_;
  token_pending_.erase(msgId);
  if (auto it = running_.find(msgId); it != running_.end()) {
    it->second->cancel();
    running_.erase(it);
  }
  origin_.erase(msgId);
  // Stopped, as a stop tap leaves it (a deleted record has no row left to
  // update).
  storeSendFlag(msgId, 4);
  for (auto* s : screens_) {
    if (auto shown = shownIn(s, msgId)) {
      shown->send_flag = 4;
      shown->uploadRequest = store::RequestRef{};
    }
  }
}

void ChatFileTransfers::Hub::stopUpload(Screen& acting, int32_t msgId) {
  upload_attempts_[msgId] = ++next_attempt_;
  token_pending_.erase(msgId);
  auto it = running_.find(msgId);
  if (it != running_.end()) {
    it->second->cancel();
    running_.erase(it);
  }
  uploadEnded(msgId);
  origin_.erase(msgId);
  auto record = findRecord(msgId, &acting);
  if (!record) return;
  record->uploadRequest = store::RequestRef{};
  setSendState(*record, 4);
  changed(*record);
}

void ChatFileTransfers::Hub::uploadFileFailWithConvRecord(int32_t msgId) {
  uploadEnded(msgId);
  auto record = findRecord(msgId);
  if (!record) return;
  record->tryCount = 0;
  record->uploadRequest = store::RequestRef{};
  setSendState(*record, 3);
  changed(*record);
}
