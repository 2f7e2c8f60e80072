// The downloads of received pictures, voice clips, files and long
// messages: the tap and its question, the run, the end with its stored
// states, and the stop control.
#include "Conv/transfer/transfer_hub.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "Conv/transfer/transfer_files.h"
#include "FileAssistant/transfer/file_transfer.h"
#include "FileAssistant/transfer/transfer_tunables.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/atomic_file.h"
#include "platform/checked_numbers.h"
#include "platform/ui/image.h"
#include "store/conv/orvix_dao.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/im_services.h"
#include "util/ui/ImageUtil.h"

namespace fs = std::filesystem;
using conv::transfer::sizeOf;
using fileassistant::FileTransfer;
using fileassistant::TransferRequest;
using fileassistant::TransferResult;

namespace {

// A picture just downloaded is kept at most at its display size (1280
// pixels on its longer side) and stored again as JPEG over the same path
// (the name keeps its ".png"), whichever screen fetched it. A picture that
// cannot be read or written keeps the downloaded bytes.
void fitDownloadedPicture(const std::string& path) {
  std::error_code ec;
  auto picture = fs::exists(path, ec) ? platform::ui::Image::fromFile(path) : nullptr;
  if (!picture || picture->isPlaceholder) return;
  const platform::ui::Size fitted = conv::talkSessionUtil::getImageSizeAfterCrop(picture->size());
  if (fitted.width > 0 && fitted.height > 0) {
    picture = ImageUtil::scaledImageToSizeWithQuality(picture, fitted, 3);
  }
  auto jpeg = picture ? picture->jpegData(1.0) : std::nullopt;
  if (!jpeg || !platform::writeFileAtomically(path, *jpeg)) LogUtil::debug("保存失败");
}

// The bytes a picture, file or long message says it holds (a voice clip's
// size is its seconds); 0 where it states none. A download of it takes no
// more: the sender's client states the exact size of what it uploaded.
int64_t statedBytes(const ConvRecord& record) {
  const int type = record.msg_type.get();
  if (type != 1 && type != 4 && type != 7) return 0;
  return std::max<int64_t>(0, platform::integerInText<int64_t>(record.file_size.get()).value_or(0));
}

}  // namespace

void ChatFileTransfers::Hub::onClickFile(Screen& acting, int32_t msgId) {
  auto record = recordToDownload(acting, msgId);
  if (!record || isTransferring(msgId) || record->isDownLoading.get() || record->download_flag.get() == 6 ||
      record->send_flag.get() == 5) {
    return;
  }
  if (util::imServices()->netType() == 1) {
    acting.askDownloadOnMobileData(*record);
    return;
  }
  startDownload(acting, msgId);
}

void ChatFileTransfers::Hub::startDownload(Screen& acting, int32_t msgId) {
  auto road = roads_.find(&acting);
  switch (road == roads_.end() ? DownloadRoad::kCurrentMode : road->second) {
    case DownloadRoad::kPlain:
      downloadFile(acting, msgId);
      return;
    case DownloadRoad::kResumable:
      downloadResumeFile(acting, msgId);
      return;
    case DownloadRoad::kCurrentMode:
      break;
  }
  if (fileassistant::isLegacyMode()) {
    downloadFile(acting, msgId);
  } else {
    downloadResumeFile(acting, msgId);
  }
}

bool ChatFileTransfers::Hub::stoppedRequestGone(Screen& acting, int32_t msgId, void (Hub::*again)(Screen&, int32_t)) {
  auto stopping = stopping_.find(msgId);
  if (stopping == stopping_.end()) return true;
  if (!stopping->second->hasStopped()) {
    // The stopped request still lets go of the partial file; go on once
    // it has, for the screen that asked while it is there.
    Screen* s = &acting;
    const uint64_t generation = generation_;
    stopping->second->whenStopped([this, s, msgId, again, generation] {
      if (generation == generation_ && attached(s)) (this->*again)(*s, msgId);
    });
    return false;
  }
  stopping_.erase(stopping);
  return true;
}

void ChatFileTransfers::Hub::runDownload(Screen& acting, const std::shared_ptr<ConvRecord>& record, TransferRequest r,
                                         bool addRow) {
  const int32_t msgId = record->msgId.get();
  noteOrigin(acting, msgId);
  noteIdentity(*record);
  r.timeoutSeconds = timeoutSeconds();
  r.retriesOnTimeout = fileassistant::kDownloadRetriesOnTimeout;
  r.maxBytes = statedBytes(*record);
  r.userInfo = {{"MSG_ID", std::to_string(msgId)}};
  auto transfer = std::make_shared<FileTransfer>(r);
  transfer->onProgress = [this, msgId](int64_t done, int64_t total) {
    progress(msgId, static_cast<double>(done) / static_cast<double>(total));
  };
  const std::string destination = r.destinationPath;
  transfer->onFinished = [this, msgId, destination](const TransferResult& result) {
    downloadFinished(msgId, destination, result);
  };
  record->isDownLoading = true;
  record->downloadRequest = transfer;
  // One entry per message: a stale one (its transfer gone) makes room.
  // The lists hold main-store records (a mass record's id names another
  // message there).
  if (record->recordType.get() != 2) {
    auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
    lists.removeRecordFromDownloadList(msgId);
    std::weak_ptr<FileTransfer> which = transfer;
    lists.addRecordToDownloadList(record, [this, msgId, which] { cancelListedDownload(msgId, which); });
  }
  setDownloadState(*record, 3, addRow);
  changed(*record);
  track(msgId, std::move(transfer));
}

void ChatFileTransfers::Hub::cancelListedDownload(int32_t msgId, const std::weak_ptr<FileTransfer>& which) {
  auto it = running_.find(msgId);
  auto transfer = which.lock();
  if (it == running_.end() || !transfer || it->second != transfer) return;
  transfer->cancel();
  stopping_[msgId] = std::move(it->second);
  running_.erase(it);
  origin_.erase(msgId);
  // The screens' records no longer download; whoever took the record off
  // the list stores what follows (a deleted record has no rows left).
  for (auto* s : screens_) {
    if (auto shown = shownIn(s, msgId)) {
      shown->isDownLoading = false;
      shown->downloadRequest = store::RequestRef{};
    }
  }
}

void ChatFileTransfers::Hub::downloadFinished(int32_t msgId, const std::string& destination, const TransferResult& r) {
  std::shared_ptr<FileTransfer> done = std::move(running_[msgId]);
  running_.erase(msgId);
  conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(msgId);
  LogUtil::debug("-[talkSessionViewController downloadFileComplete:]," + std::to_string(r.status));
  // The record's states are written whether or not it is shown.
  auto record = findRecord(msgId);
  if (!record) {
    origin_.erase(msgId);
    return;
  }
  record->isDownLoading = false;
  record->downloadRequest = store::RequestRef{};
  record->tryCount = 0;
  const int type = record->msg_type.get();
  if (r.error.empty() && r.status == 404 && plainRoad(originOf(msgId))) {
    // The history marks only this record failed (-1), whatever its kind:
    // its rows offer no expiry notice. The row, where one exists, says
    // the file is gone, so the chat does not show it downloading.
    std::error_code ec;
    fs::remove(destination, ec);
    setSendState(*record, -1);
    setDownloadState(*record, 6);
  } else if (r.error.empty() && r.status == 404) {
    std::error_code ec;
    fs::remove(destination, ec);
    setSendState(*record, type == 4 ? 5 : -1);
    // A picture too: its row may not stay "downloading" (which would show an
    // own picture's spinner beside its failure mark, and fetch it again at
    // every redraw) for a file the server no longer has.
    setDownloadState(*record, 6);
    if (type == 4) {
      OrvixDAO::getDatabase()->setConvRecordsHasExpiredWithUrl(record->msg_body.get());
      // Every screen marks its records of that file; one shows the notice.
      if (auto* s = noticeScreen(msgId)) s->fileExpired(record->msg_body.get());
    }
  } else if (r.ok()) {
    if (sizeOf(destination) > 0) {
      // A text file is re-encoded once it is in, so the viewer reads it
      // whatever encoding the sender's system wrote.
      if (type == 4) conv::talkSessionUtil::transferFile(*record);
      if (type == 1) fitDownloadedPicture(destination);
      setDownloadState(*record, 1);
      record->isFileExists = true;
    } else {
      // An empty answer is no file; the row does not stay "downloading".
      std::error_code ec;
      fs::remove(destination, ec);
      setSendState(*record, -1);
      setDownloadState(*record, 4);
    }
  } else {
    LogUtil::debug("-[talkSessionViewController downloadFileFail:]," + (r.error.empty() ? "status " + std::to_string(r.status) : r.error));
    std::error_code ec;
    fs::remove(destination, ec);
    setDownloadState(*record, 4);
    if (r.localFailure) {
      if (auto* s = noticeScreen(msgId)) s->transferFailed(msgId, StringUtil::getLocalizableString("download_failure"));
    }
  }
  changed(*record);
  origin_.erase(msgId);
}

void ChatFileTransfers::Hub::stopDownloadOf(ConvRecord& record) {
  const int32_t msgId = record.msgId.get();
  auto running = running_.find(msgId);
  if (running != running_.end() && running->second->request().kind == TransferRequest::Kind::kDownload) {
    running->second->cancel();
    stopping_[msgId] = std::move(running->second);
    running_.erase(running);
  }
  conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(msgId);
  record.isDownLoading = false;
  record.downloadRequest = store::RequestRef{};
  setDownloadState(record, 5);
  changed(record);
  origin_.erase(msgId);
}

void ChatFileTransfers::Hub::onClickFileToStop(Screen& acting, int32_t msgId) {
  noteStoreOf(acting, msgId);
  auto record = findRecord(msgId, &acting);
  if (!record) return;
  auto running = running_.find(msgId);
  const bool downloading = running != running_.end() && running->second->request().kind == TransferRequest::Kind::kDownload;
  // A file the user sent downloads again when its local copy is gone; a
  // tap while that runs stops the download, not an upload.
  if (record->msg_flag.get() == 0 && !downloading) {
    if (record->send_flag.get() == 2) {
      stopUpload(acting, msgId);
    } else if (record->send_flag.get() == 4) {
      startUpload(acting, msgId);
    }
    return;
  }
  if (downloading) {
    stopDownloadOf(*record);
    return;
  }
  switch (record->download_flag.get()) {
    case 3:
      stopDownloadOf(*record);
      break;
    case 4:
    case 5:
      if (util::imServices()->netType() == 1) {
        acting.askDownloadOnMobileData(*record);
      } else {
        startDownload(acting, msgId);
      }
      break;
    default:
      break;
  }
}
