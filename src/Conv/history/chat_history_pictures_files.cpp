// Pictures and files opened from the history screen: the gallery of every
// picture of the conversation, and a file's viewer or its download.
#include <memory>
#include <string>

#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "FileAssistant/look_file_view_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "util/LogUtil.h"
#include "util/im_services.h"
#include "util/ui/screen_services.h"

using namespace conv::history_media;

using namespace platform::ui;

// Picks what a tap does by which files are on the device. The full picture sends the read notice
// and opens the gallery. With only the thumbnail, a running transfer shows the row's progress bar,
// and otherwise the gallery opens without a notice. With neither file nothing happens, nor for the
// -1 that indexOfView gives a view without a record.
void ChatHistoryView::onClickImage(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  if (exists(conv::talkSessionUtil::getBigPicPath(*record))) {
    conv::talkSessionUtil::sendReadNotice(*record);
    enterLargePhotoesViewWithCurrentConvRecord(*record);
  } else if (exists(conv::talkSessionUtil::getSmallPicPath(*record))) {
    if (transfers().isTransferring(record->msgId.get())) {
      if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index))) {
        if (auto* bar = dynamic_cast<ProgressView*>(cell->contentView().viewWithTag(conv::tags::kPicProgress))) {
          conv::talkSessionUtil::displayProgressView(*bar);
        }
      }
    } else {
      enterLargePhotoesViewWithCurrentConvRecord(*record);
    }
  }
}

// Rebuilds both picture lists from the store on each call, so the gallery also holds pictures the
// list has not paged in.
void ChatHistoryView::enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& current) {
  auto& m = media();
  networkImagesArr_.clear();
  networkThumbnailImagesArr_.clear();
  int start = 0;
  int n = 0;
  // Both lists grow together and n counts only what was added, so start is a place in the lists,
  // not among the records: for pictures 11, 12 and 15 with 15 pressed, start is 2. A current
  // record the store does not return leaves start at 0.
  auto add = [&](const ConvRecord& r) {
    if (r.msg_type.get() != 1) return;
    networkImagesArr_.push_back(galleryPictureUrl(r.msg_body.get(), false));
    networkThumbnailImagesArr_.push_back(galleryPictureUrl(r.msg_body.get(), true));
    if (r.msgId.get() == current.msgId.get()) start = n;
    ++n;
  };
  // Every picture of the conversation, not only the ones shown.
  size_t count = 0;
  if (talkType == 7) {
    const auto records = MassDAO::getDatabase()->getPicConvRecordBy(convId);
    count = records.size();
    for (const auto& r : records) {
      if (r) add(*r);
    }
  } else {
    const auto records = OrvixDAO::getDatabase()->getPicConvRecordBy(convId);
    count = records.size();
    for (const auto& r : records) {
      if (r) add(*r);
    }
  }
  LogUtil::debug("recordList------" + std::to_string(count));
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&m, start);
  m.networkGallery = gallery;
  if (auto* nav = navigationController()) nav->pushViewController(gallery, true);
}

// The order of the checks decides the outcome: a file on the device opens whatever its flags say,
// and the tests below concern only an absent one.
void ChatHistoryView::onClickFile(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[static_cast<size_t>(index)];
  if (!record->isFileMsg()) return;
  if (exists(conv::talkSessionUtil::getFilePath(*record))) {
    conv::talkSessionUtil::sendReadNotice(*record);
    previewFileIndex_ = index;
    auto file = std::make_shared<FileRecord>();
    file->setConvRecord(record);
    auto viewer = std::make_shared<LookFileViewController>();
    viewer->setFileRecord(file);
    // The viewer's back button reads "back" rather than the history's title.
    navigationItem().backBarButtonItem = platform::ui::BarButtonItem::withTitle(
        util::ui::localized("back"), platform::ui::BarButtonItemStyle::Bordered, nullptr);
    if (auto* nav = navigationController()) nav->pushViewController(viewer, true);
    return;
  }
  // Asked before the transfer test, so such a record goes to reUploadOrDownload even while its
  // flags show a download.
  if (notOnTheService(*record)) {
    reUploadOrDownload(record->msgId.get());
    return;
  }
  // Nothing while it downloads, nor for a file the service no longer has.
  if (transfers().isTransferring(record->msgId.get()) || record->isDownLoading.get() ||
      record->send_flag.get() == 5 || record->download_flag.get() == 6) {
    return;
  }
  // On this network type the user is asked first and nothing is downloaded from here; on the
  // others the download starts at once.
  if (util::imServices()->netType() == 1) {
    media().askDownloadOnMobileData(*record);
    return;
  }
  downloadFile(record->msgId.get());
}
