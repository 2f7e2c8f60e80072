// The file assistant's part in the transfers: a row's action button, the
// records the transfers change, their progress and their questions.
#include "FileAssistant/file_assistant_view_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_records_list.h"
#include "platform/ui/alert_view.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

// The row number comes from text kept on the button, so it is checked against the list as it
// stands now: a tap on a row that has since gone does nothing. The tables reload afterwards
// because the action may change the record's state and with it the button's title.
void FileAssistantViewController::clickOnDownLoadButton(int row, bool inResults) {
  auto& list = listFor(inResults);
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  // A file on the device opens in the viewer: its row is noted.
  if (list[static_cast<size_t>(row)]->download_flag.get() == 1) preview_file_index_ = row;
  fileassistant::actOnFile(*this, transfers_.get(), list[static_cast<size_t>(row)]);
  reloadTables();
}

// The search results and the main list can hold separate objects for one message, so the results
// are tried first while a search is in use. A message found only in the main list is still
// returned then, and one in neither gives null.
std::shared_ptr<ConvRecord> FileAssistantViewController::shownRecord(int32_t msgId) {
  if (is_search_) {
    for (auto& r : search_results_) {
      if (r->msgId.get() == msgId) return r;
    }
  }
  int i = indexOfMsgId(msgId);
  return i < 0 ? nullptr : item_array_[static_cast<size_t>(i)];
}

// Both lists go in whether or not a search is on, so a copy in the list out of view does not keep
// an old state.
void FileAssistantViewController::recordChanged(const ConvRecord& record) {
  fileassistant::followRecordChange(record, {&item_array_, &search_results_});
  reloadTables();
}

// Goes straight to the tables' rows instead of through reloadTables, as progress can arrive many
// times during one transfer.
void FileAssistantViewController::transferProgress(int32_t msgId, double fraction) {
  if (org_table_) fileassistant::showTransferProgress(*org_table_, item_array_, msgId, fraction);
  if (search_ && is_search_) {
    fileassistant::showTransferProgress(search_->searchResultsTableView(), search_results_, msgId, fraction);
  }
}

void FileAssistantViewController::fileExpired(const std::string& key) {
  fileassistant::markFileExpired(key, {&item_array_, &search_results_});
  reloadTables();
  if (view()) FileAssistantUtil::showFileNonexistViewInView(*view(), false);
}

void FileAssistantViewController::showNotice(View& over, const void*, const std::string& text) {
  FileAssistantUtil::showNoticeInView(over, text, false);
}

void FileAssistantViewController::askBeforeMobileDownload(const ConvRecord& record, std::function<void()> confirmed) {
  auto alert = AlertView::make(util::ui::appName(),
                               util::ui::localized("confirm_to_download_file") + "【" + record.fileNameAndSize.get() + "】?",
                               nullptr, util::ui::localized("cancel"), {util::ui::localized("confirm")});
  alert->tag = 102;
  // Index 1 is the confirm button. Cancel, or an empty callback, leaves the download unstarted.
  alert->completion = [confirmed = std::move(confirmed)](int index) {
    if (index == 1 && confirmed) confirmed();
  };
  alert->show();
}

void FileAssistantViewController::showNotice(const std::string& text) { FileAssistantViewController::showNotice(*view(), this, text); }

void FileAssistantViewController::askDownloadOnMobileData(const ConvRecord& record) {
  // The id is copied out because the record reference need not last until the user answers.
  const int32_t msgId = record.msgId.get();
  // The screen may have gone when the alert is answered.
  std::weak_ptr<ViewController> weak = weak_from_this();
  FileAssistantViewController::askBeforeMobileDownload(record, [weak, msgId] {
    auto self = std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock());
    if (self && self->transfers_) self->transfers_->confirmDownload(msgId);
  });
}

void FileAssistantViewController::transferFailed(int32_t, const std::string& message) { showNotice(message); }
