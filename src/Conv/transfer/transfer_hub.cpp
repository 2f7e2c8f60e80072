// The hub's bookkeeping: which record a transfer works on, what the
// screens see of its changes, the stored states, and the stop of everything
// at a logout.
#include "Conv/transfer/transfer_hub.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Conv/talk_session_util2.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"

using fileassistant::FileTransfer;
using fileassistant::TransferRequest;

namespace {

// The transfer state a record shown elsewhere takes over from the record
// the transfer works on.
void copyTransferState(const ConvRecord& from, ConvRecord& to) {
  to.isDownLoading = from.isDownLoading.get();
  to.download_flag = from.download_flag.get();
  to.downloadRequest = from.downloadRequest.get();
  to.send_flag = from.send_flag.get();
  to.uploadRequest = from.uploadRequest.get();
  to.isFileExists = from.isFileExists.get();
  to.tryCount = from.tryCount.get();
  to.msg_body = from.msg_body.get();
  to.file_name = from.file_name.get();
}

}  // namespace

std::shared_ptr<ConvRecord> ChatFileTransfers::Hub::findRecord(int32_t msgId, Screen* acting) {
  if (attached(acting)) {
    if (auto shown = shownIn(acting, msgId)) return shown;
  }
  // A transfer not yet under way is the acting screen's record or the
  // stored one: what other screens show is matched to a running one only.
  if (acting && !isTransferring(msgId)) return storedRecord(msgId);
  if (auto* origin = originOf(msgId)) {
    if (auto shown = shownIn(origin, msgId)) return shown;
  }
  for (auto* s : screens_) {
    if (auto shown = shownIn(s, msgId)) return shown;
  }
  return storedRecord(msgId);
}

std::shared_ptr<ConvRecord> ChatFileTransfers::Hub::storedRecord(int32_t msgId) const {
  if (isMassRecord(msgId)) return MassDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
  return OrvixDAO::getDatabase()->getConvRecordByMsgId(std::to_string(msgId));
}

void ChatFileTransfers::Hub::changed(ConvRecord& record) {
  const int32_t msgId = record.msgId.get();
  Screen* origin = originOf(msgId);
  // The starting screen first: it reads the end of its own transfer before
  // another screen's redraw may start something new on the same record. A
  // screen may go while another redraws: each is asked only while it is
  // still attached.
  std::vector<Screen*> screens = screens_;
  if (origin) {
    screens.erase(std::remove(screens.begin(), screens.end(), origin), screens.end());
    screens.insert(screens.begin(), origin);
  }
  for (auto* s : screens) {
    if (!attached(s)) continue;
    // The record itself, as the screen shows it, or the screen's copy.
    auto shown = s->shownRecord(msgId);
    if (shown.get() != &record) shown = shownIn(s, msgId);
    if (shown) {
      if (shown.get() != &record) copyTransferState(record, *shown);
      s->recordChanged(*shown);
    } else if (s == origin) {
      s->recordChanged(record);
    }
  }
}

void ChatFileTransfers::Hub::progress(int32_t msgId, double fraction) {
  fractions_[msgId] = fraction;
  const std::vector<Screen*> screens = screens_;
  for (auto* s : screens) {
    if (attached(s)) s->transferProgress(msgId, fraction);
  }
}

fileassistant::TransferScreen* ChatFileTransfers::Hub::noticeScreen(int32_t msgId) {
  if (auto* origin = originOf(msgId)) return origin;
  for (auto* s : screens_) {
    if (shownIn(s, msgId)) return s;
  }
  return nullptr;
}

void ChatFileTransfers::Hub::noteStoreOf(Screen& acting, int32_t msgId) {
  auto shown = acting.shownRecord(msgId);
  if (!shown) return;
  if (shown->recordType.get() == 2) {
    mass_.insert(msgId);
  } else {
    mass_.erase(msgId);
  }
}

std::string ChatFileTransfers::Hub::uploadIdOf(int32_t msgId) const {
  return FileAssistantDOA::transferIdOf(msgId, isMassRecord(msgId));
}

void ChatFileTransfers::Hub::setDownloadState(ConvRecord& record, int state, bool addRow) {
  record.download_flag = state;
  auto doa = FileAssistantDOA::getDatabase();
  const std::string id = FileAssistantDOA::transferIdOf(record.msgId.get(), record.recordType.get() == 2);
  if (doa->getDownloadFileWithUploadid(id).download_id.empty()) {
    if (addRow) doa->addOneFileDownloadRecord({{"download_id", id}, {"download_state", state}});
  } else {
    doa->updateDownloadStateWithDownloadidWithState(id, state);
  }
}

void ChatFileTransfers::Hub::setSendState(ConvRecord& record, int state) {
  record.send_flag = state;
  if (record.recordType.get() == 2) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record.msgId.get()), state);
    return;
  }
  OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(record.msgId.get()), state);
}

void ChatFileTransfers::Hub::storeSendFlag(int32_t msgId, int state) {
  const std::string id = std::to_string(msgId);
  if (isMassRecord(msgId)) {
    MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, state);
  } else {
    OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(id, state);
  }
}

void ChatFileTransfers::Hub::track(int32_t msgId, std::shared_ptr<FileTransfer> transfer) {
  FileTransfer* t = transfer.get();
  running_[msgId] = std::move(transfer);
  fractions_.erase(msgId);
  t->start();
}

void ChatFileTransfers::Hub::stopAll() {
  ++generation_;
  auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
  // What runs stops; the store says so, so no row stays "downloading" and
  // no message "uploading". A stopped download continues from its partial
  // file at the next login.
  for (auto& [id, t] : running_) {
    t->cancel();
    if (t->request().kind == TransferRequest::Kind::kDownload) {
      FileAssistantDOA::getDatabase()->updateDownloadStateWithDownloadidWithState(
          FileAssistantDOA::transferIdOf(id, isMassRecord(id)), 5);
    } else {
      storeSendFlag(id, 4);
    }
  }
  // An upload still asking for its token is stopped as well.
  for (int32_t id : token_pending_) {
    if (running_.count(id) > 0) continue;
    storeSendFlag(id, 4);
  }
  // The shown records follow quietly: their screens belong to the user
  // who leaves.
  for (auto* s : screens_) {
    for (const auto& [id, t] : running_) {
      if (auto shown = s->shownRecord(id)) shown->isDownLoading = false;
    }
  }
  running_.clear();
  fractions_.clear();
  stopping_.clear();
  token_pending_.clear();
  upload_attempts_.clear();
  legacy_restarts_.clear();
  borrowed_.clear();
  mass_.clear();
  identity_.clear();
  origin_.clear();
  lists.clearTransferLists();
}
