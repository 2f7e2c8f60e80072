// The history screen's transfers: downloads by hand and on showing, the
// thumbnails it fetches, sending a failed upload again, and announcing an
// uploaded record. Files go up and down through the chat's file transfers.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "Conv/chat/chat_row.h"
#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "platform/atomic_file.h"
#include "platform/run_loop.h"
#include "platform/ui/image.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "util/LogUtil.h"
#include "util/background_tasks.h"
#include "util/http_fetch.h"
#include "util/im_services.h"
#include "util/tunables.h"

using namespace conv::history_media;

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

std::string blankTrimmed(const std::string& s) {
  const char* blanks = " \t\r\n";
  const auto first = s.find_first_not_of(blanks);
  // Without this check an all-blank text would call `substr` with `npos`, which throws.
  if (first == std::string::npos) return "";
  // For " ab " the first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
  return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

}  // namespace

// Both a tap and `autoDownload` end here. The id is looked up again at each call, so a record that
// has left the list meanwhile is ignored.
void ChatHistoryView::downloadFile(int32_t msgId) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0 || notOnTheService(*convRecordArray_[static_cast<size_t>(i)])) return;
  transfers().downloadFile(msgId);
}

// Lets each missing file be fetched once more; `initData` calls it when the list is filled anew.
void ChatHistoryView::forgetAutoDownloads() {
  if (media_) media_->autoStarted.clear();
}

// Runs each time a row is built, so it must be cheap and start a file at most once. It covers
// received records of type 2 and 7 whose file is missing; pictures take `autoDownloadSmallPic`
// instead.
void ChatHistoryView::autoDownload(const ConvRecord& record) {
  if (record.msg_flag.get() != 1 || record.send_flag.get() == -1 || record.isDownLoading.get()) return;
  const int type = record.msg_type.get();
  const bool missing = (type == 2 && !record.isAudioExist.get()) || (type == 7 && !record.isLongMsgExist.get());
  if (!missing) return;
  const int32_t msgId = record.msgId.get();
  // The id is noted before the download starts and stays noted if it fails; otherwise each redraw
  // after a failure would start it again.
  if (!media().autoStarted.insert(msgId).second) return;
  // Not while the table asks for its rows: the start redraws the table.
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::RunLoop::main().post([weak, msgId] {
    if (auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock())) s->downloadFile(msgId);
  });
}

// Adds what is running now to the views `showHistoryTransferViews` has set up: a spinner for a
// received type 2 or 7 record, and no file control while the file is moving.
void ChatHistoryView::showTransferState(TableViewCell& cell, const ConvRecord& record) {
  conv::showHistoryTransferViews(record, cell);
  View& content = cell.contentView();
  const int type = record.msg_type.get();
  const bool received = record.msg_flag.get() != 0;
  if (received && (type == 2 || type == 7) && record.isDownLoading.get()) {
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(content.viewWithTag(conv::tags::kSpinner))) {
      spinner->hidden = false;
      spinner->startAnimating();
    }
  }
  // The direction decides which flag counts: a received file looks at `download_flag`, an own one
  // at `send_flag`. An own file that is `kUploading` hides its control whatever its
  // `download_flag` says.
  const bool going = received ? record.download_flag.get() == 3 : record.send_flag.get() == kUploading;
  if (View* control = content.viewWithTag(conv::tags::kFileControl); control && record.isFileMsg() && going) {
    control->hidden = true;
  }
}

// Fetches a picture's thumbnail when neither the full picture nor the thumbnail is on disk. Own
// pictures are included, and `autoStarted` is not used: `isDownLoading` alone prevents a second
// fetch, so a failed one can be repeated.
void ChatHistoryView::autoDownloadSmallPic(TableViewCell& cell, const std::shared_ptr<ConvRecord>& record) {
  if (!record || record->msg_type.get() != 1 || record->isDownLoading.get() || record->msg_body.get().empty()) return;
  if (exists(conv::talkSessionUtil::getBigPicPath(*record))) return;
  const std::string small = conv::talkSessionUtil::getSmallPicPath(*record);
  if (exists(small)) return;
  // An own picture on its way up, or its full picture coming down, is no
  // thumbnail download.
  if (transfers().isTransferring(record->msgId.get())) return;
  // Set before the work is queued, because the table may ask for this row again while the fetch
  // runs.
  record->isDownLoading = true;
  if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell.contentView().viewWithTag(conv::tags::kSpinner))) {
    spinner->hidden = false;
    spinner->startAnimating();
  }
  const std::string url = galleryPictureUrl(record->msg_body.get(), true);
  const int timeout = StringUtil::getRequestTimeout();
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto& tasks = util::BackgroundTasks::shared();
  // Fetching and decoding happen in the pool; the record, the list and the views are touched only
  // in the block posted back to the main loop. The record is held strongly and the screen weakly,
  // so the flag is cleared even if the screen is gone.
  tasks.runInPool(util::kSmallPictureDownloadPool, util::kSmallPictureDownloadWorkers, [weak, record, url, small, timeout] {
    auto bytes = util::httpGet(url, util::FetchKind::kChatThumbnail, timeout);
    // A reply that does not decode as a picture counts as a failure, so it is never saved as the
    // thumbnail, where its presence would block later fetches.
    const bool isPicture = bytes && Image::decode(*bytes);
    platform::RunLoop::main().post([weak, record, small, bytes = isPicture ? bytes : std::optional<std::string>{}] {
      // Not downloading any more, whatever came: the next showing of the
      // row tries again.
      record->isDownLoading = false;
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      if (!s) return;
      const int index = s->getArrayIndexByMsgId(record->msgId.get());
      // The id alone is not enough: the list may have been loaded again with a new object for the
      // same message, and this result belongs to the old one.
      const bool shown = index >= 0 && s->convRecordArray_[static_cast<size_t>(index)] == record;
      if (shown) {
        if (auto c = s->chatTableView_->cellForRowAtIndexPath(s->getIndexPathByIndex(index))) {
          if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(c->contentView().viewWithTag(conv::tags::kSpinner))) {
            spinner->stopAnimating();
          }
        }
      }
      if (!bytes) return;
      std::error_code ec;
      // An error here is not examined; if the folder is missing, the write below fails and ends
      // the step.
      fs::create_directories(fs::path(small).parent_path(), ec);
      if (!platform::writeFileAtomically(small, *bytes)) {
        LogUtil::debug("图片缩略图保存失败");
        return;
      }
      // Sent once the thumbnail is on disk, even if the record is no longer in the list.
      conv::talkSessionUtil::sendReadNotice(*record);
      if (!shown) return;
      // The record's properties are set again now that the file exists, before the reload draws
      // the row from them.
      conv::talkSessionUtil::setPropertyOfConvRecord(*record);
      s->chatTableView_->reloadData();
    });
  });
}

void ChatHistoryView::uploadFile(int32_t msgId) { transfers().startUpload(msgId); }

// The tap on a row's transfer control. A received record downloads at once; an own one is sent
// again only from `kUploadFailed`, and only after the user confirms.
void ChatHistoryView::reUploadOrDownload(int32_t msgId) {
  const int i = getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  auto record = convRecordArray_[static_cast<size_t>(i)];
  if (record->msg_flag.get() == 1) {
    downloadFile(msgId);
    return;
  }
  if (record->send_flag.get() != kUploadFailed) return;
  auto& m = media();
  // A second tap while the question is open is dropped, so `reSendMsgId` cannot change under the
  // answer.
  if (m.reSendAlert && m.reSendAlert->isVisible()) return;
  // Made once and kept; each showing names the record it sends again (an
  // answer's block is dropped once it ran: it is given at each showing).
  if (!m.reSendAlert) {
    m.reSendAlert = AlertView::make(mediaText("chats_talksession_message_retransmit"), "", nullptr,
                                    mediaText("cancel"), {mediaText("confirm")});
  }
  {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The screen's media state keeps the alert, so a strong reference to the screen in this block
    // would keep both alive.
    m.reSendAlert->completion = [weak](int index) {
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      // Offline, the confirmation closes and nothing changes.
      auto c = conn::getConn();
      if (!s || index != 1 || !c || c->userStatus.load() == 2 || !util::imServices()->isNetworkOk()) return;
      const int32_t msgId = s->media().reSendMsgId;
      // The list may have changed while the question was open, so the record is looked up by id
      // rather than captured.
      const int at = s->getArrayIndexByMsgId(msgId);
      if (at < 0) return;
      auto r = s->convRecordArray_[static_cast<size_t>(at)];
      // The new state goes to the record and its store before the redraw and the upload, so the
      // row already shows a running upload when the transfer starts.
      r->send_flag = kUploading;
      if (s->talkType == 7) {
        MassDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kUploading);
      } else {
        OrvixDAO::getDatabase()->updateSendFlagByMsgIdAndSendFlag(std::to_string(msgId), kUploading);
      }
      s->chatTableView_->reloadData();
      s->uploadFile(msgId);
    };
  }
  m.reSendMsgId = msgId;
  m.reSendAlert->show();
}

// Announces a record whose file is uploaded. What goes out comes mostly from the stored record
// found by `oldMsgId`; without that record nothing is sent.
void ChatHistoryView::sendMessage(int32_t msgType, const std::string& message, int32_t fileSize,
                                  const std::string& fileName, const std::string& oldMsgId) {
  (void)fileName;
  if (blankTrimmed(message).empty()) return;
  auto c = conn::getConn();
  if (!c) return;
  const int32_t now = c->getCurrentTime();
  if (talkType != 0 && talkType != 1 && talkType != 7 && talkType != 8) return;
  auto record = getConvRecordByMsgId(oldMsgId);
  if (!record) return;
  // A mass message goes to the members in `convEmps` through its own call, so none of the single
  // conversation steps below apply.
  if (talkType == 7) {
    c->sendMassMsgAndConvRecord(convEmps, *record);
    return;
  }
  // Only for a single chat record of this very conversation: `convName` would be the wrong title
  // for a forwarded copy stored elsewhere.
  if (record->conv_type.get() == 0 && record->conv_id.get() == convId) {
    conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle(convId, convName);
  }
  // The record's own conversation: a forwarded copy goes where it is stored.
  if (msgType == 7) {
    // A long message passes on `message` itself, while the other types send the stored `msg_body`
    // and use `message` only for the blank check above.
    c->sendLongMsgAndConvTypeAndMsgTypeAndFileSizeAndMessageHeadAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record->conv_id.get(), record->conv_type.get(), 7, fileSize, record->file_name.get(), message,
        record->origin_msg_id.get(), now, record->receiptMsgFlag.get());
  } else {
    c->sendMsgAndConvTypeAndMsgTypeAndFileSizeAndFileNameAndFileUrlAndMsgIdAndTimeAndReceiptMsgFlag(
        record->conv_id.get(), record->conv_type.get(), msgType, fileSize, record->file_name.get(),
        record->msg_body.get(), record->origin_msg_id.get(), now, record->receiptMsgFlag.get());
  }
}
