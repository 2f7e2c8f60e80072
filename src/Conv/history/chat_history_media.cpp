// The history screen's media face: what the chat's transfers, the gallery
// and the file player ask of it and tell it.
#include <memory>
#include <string>

#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/talk_session_util.h"
#include "platform/audio_session.h"
#include "platform/ui/table_view.h"
#include "util/LogUtil.h"
#include "util/ui/screen_services.h"

using namespace conv::history_media;

using namespace platform::ui;

// Passes what the transfers, the gallery and the audio player report on to the history screen.
// Transfer callbacks find the shown record by message id or file key, change it in the screen's
// own array and then refresh the table or a single cell; an id that is not in the list is ignored.
// Two pieces of state link this to forwarding: pendingForward holds a forward back until its media
// is on the device, and forwardTips remembers which copies owe a "sent" notice.
void ChatHistoryView::Media::audioPlayerDidFinishPlaying(platform::AudioFilePlayer&, bool) {
  screen.audioPlayerFinished();
}

// Unlike a normal finish, this does not go through audioPlayerFinished; it resets the playing icon
// and gives up the audio session itself.
void ChatHistoryView::Media::audioPlayerDecodeErrorDidOccur(platform::AudioFilePlayer&, const std::string& error) {
  LogUtil::debug("------------解码错误执行的动作 " + error);
  screen.stopAudioPlayImage();
  platform::AudioSession::sharedInstance().setActive(false);
}

// Hands out the screen's own record, not a copy, so a change made through it appears at the next
// reload. Null when the message is not in the list.
std::shared_ptr<ConvRecord> ChatHistoryView::Media::shownRecord(int32_t msgId) {
  const int i = screen.getArrayIndexByMsgId(msgId);
  return i < 0 ? nullptr : screen.convRecordArray_[static_cast<size_t>(i)];
}

void ChatHistoryView::Media::recordChanged(const ConvRecord& record) {
  const int i = screen.getArrayIndexByMsgId(record.msgId.get());
  if (i < 0) return;
  auto shown = screen.convRecordArray_[static_cast<size_t>(i)];
  // The derived properties are worked out again only once no download is running.
  if (!shown->isDownLoading.get()) conv::talkSessionUtil::setPropertyOfConvRecord(*shown);
  screen.chatTableView_->reloadData();
  // A forward that had to fetch its picture or file first goes on once
  // that very record has it.
  auto& f = screen.forwardRecord;
  // forwardRecord is a copy of the shown record, so the two are matched by message id and not by
  // pointer.
  if (f && f->msgId.get() == record.msgId.get() && !shown->isDownLoading.get() && pendingForward) {
    // The end of a download does not prove that the file arrived, so the disk is asked. If the
    // file is missing, pendingForward stays set and a later change of the same record tries again.
    const bool here = shown->isPicMsg() ? exists(conv::talkSessionUtil::getBigPicPath(*shown))
                                        : exists(conv::talkSessionUtil::getFilePath(*shown));
    if (here) {
      // Cleared before the picker opens, so another change of this record cannot open a second
      // one.
      pendingForward = false;
      screen.openRecentContacts();
    }
  }
}

void ChatHistoryView::Media::transferProgress(int32_t msgId, double fraction) {
  const int i = screen.getArrayIndexByMsgId(msgId);
  if (i < 0) return;
  auto cell = screen.chatTableView_->cellForRowAtIndexPath(screen.getIndexPathByIndex(i));
  // A row scrolled out of sight has no cell; its progress is dropped. Only the cell is touched,
  // which spares a full reload at each step.
  if (!cell) return;
  conv::talkSessionUtil::showTransferProgress(*cell, fraction);
}

void ChatHistoryView::Media::fileExpired(const std::string& key) {
  // Several file records can carry the same key, so the loop does not stop at the first match. The
  // alert below appears even when none matches.
  for (auto& r : screen.convRecordArray_) {
    if (r->msg_type.get() == 4 && r->msg_body.get() == key) {
      r->send_flag = 5;
      r->download_flag = 6;
    }
  }
  screen.chatTableView_->reloadData();
  AlertView::make("", mediaText("file_has_expired_tips"), nullptr, mediaText("confirm"), {})->show();
}

void ChatHistoryView::Media::askDownloadOnMobileData(const ConvRecord& record) {
  // The answer comes later, so the alert keeps the id and a weak pointer: the record reference may
  // be gone by then, and the screen may have closed.
  const int32_t msgId = record.msgId.get();
  auto alert = AlertView::make(util::ui::appName(),
                               mediaText("confirm_to_download_file") + "【" + record.fileNameAndSize.get() + "】?", nullptr,
                               mediaText("cancel"), {mediaText("confirm")});
  alert->tag = 100;
  std::weak_ptr<ViewController> weak = screen.weak_from_this();
  alert->completion = [weak, msgId](int index) {
    // Index 1 is the confirm button, after cancel; any other answer downloads nothing.
    auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
    if (s && index == 1) s->downloadFile(msgId);
  };
  alert->show();
}

void ChatHistoryView::Media::transferFailed(int32_t, const std::string& message) {
  AlertView::make("", message, nullptr, mediaText("confirm"), {})->show();
}

void ChatHistoryView::Media::announce(const ConvRecord& record) {
  const int32_t id = record.msgId.get();
  // Erasing tells whether this was a forwarded copy and uses up the entry, so its notice can show
  // only once.
  const bool forwarded = forwardTips.erase(id) > 0;
  // With talkType 7, records whose recordType is not 2 take this road as well. The announcement
  // stands first in the condition below because it must run for both kinds; the notice needs its
  // success and a forwarded copy.
  if (forwarded || (screen.talkType == 7 && record.recordType.get() != 2)) {
    // A forwarded copy (always in the main store): in its own conversation.
    if (ChatFileTransfers::announceInOwnConversation(record) && forwarded) screen.showForwardTips();
    return;
  }
  // mediaFileSize caps the size at the 32-bit limit: 3221225472 bytes go out as 2147483647, and a
  // size text that is no number as 0.
  screen.sendMessage(record.msg_type.get(), record.msg_body.get(), mediaFileSize(record), record.file_name.get(),
                     std::to_string(id));
}

// Shown file records must follow the new body, since fileExpired finds them by comparing it.
void ChatHistoryView::Media::fileBodyChanged(const std::string& oldBody, const std::string& newBody) {
  for (auto& r : screen.convRecordArray_) {
    if (r->msg_type.get() == 4 && r->msg_body.get() == oldBody) r->msg_body = newBody;
  }
  screen.chatTableView_->reloadData();
}

int ChatHistoryView::Media::numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController& gallery) {
  // Only the gallery this screen currently holds gets a count; for another one, or once the held
  // one is gone, the answer is 0.
  return networkGallery.lock().get() == &gallery ? static_cast<int>(screen.networkImagesArr_.size()) : 0;
}

int ChatHistoryView::Media::photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) {
  return fileassistant::kTrevikPhotoSourceNetwork;
}

std::string ChatHistoryView::Media::photoGalleryUrlForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int size,
                                                                   int index) {
  // Size 0 picks the thumbnails, any other size the full pictures. The photo count comes from the
  // full list, so the index is checked against the list actually chosen: index 3 in a list of
  // three gives an empty address.
  const auto& list = size == 0 ? screen.networkThumbnailImagesArr_ : screen.networkImagesArr_;
  if (index < 0 || index >= static_cast<int>(list.size())) return "";
  return list[static_cast<size_t>(index)];
}

std::string ChatHistoryView::Media::photoGalleryClickOnBackBtn(fileassistant::TrevikViewController&) {
  screen.chatTableView_->reloadData();
  return "";
}


// Created on first use and then kept, so flags such as pendingForward last between calls. It holds
// a plain reference to the screen that owns it.
ChatHistoryView::Media& ChatHistoryView::media() {
  if (!media_) media_ = std::make_shared<Media>(*this);
  return *media_;
}

// Goes through media(), so asking for the transfers first also creates the object they report to.
ChatFileTransfers& ChatHistoryView::transfers() { return media().transfers; }
