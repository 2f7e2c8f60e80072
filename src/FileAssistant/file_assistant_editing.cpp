// The file assistant's edit mode: choose rows, then download, forward or
// delete them all.
#include "FileAssistant/file_assistant_view_controller.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/forward_opener.h"
#include "platform/checked_numbers.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/im_services.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Replaces just the first "%@"; a text without the placeholder comes back unchanged.
std::string localizedWith(const std::string& key, const std::string& value) {
  std::string text = util::ui::localized(key);
  size_t at = text.find("%@");
  return at == std::string::npos ? text : text.replace(at, 2, value);
}

}  // namespace

// Works as a toggle: a second press leaves edit mode. The table gives up 46 points while the
// bottom bar shows, so in a view 568 points high it is 478 high here and 524 after endEditing.
void FileAssistantViewController::addButtonPressed() {
  if (!org_table_) return;
  if (editing_) {
    endEditing();
    return;
  }
  editing_ = true;
  add_button_->setTitle(util::ui::localized("cancel"));
  bottom_navibar_->hidden = false;
  Rect f = org_table_->frame();
  f.size.height = view()->bounds().height() - 44 - 46;
  org_table_->setFrame(f);
  org_table_->reloadData();
}

void FileAssistantViewController::endEditing() {
  editing_ = false;
  if (add_button_) add_button_->setTitle(util::ui::localized("edit"));
  if (bottom_navibar_) bottom_navibar_->hidden = true;
  // The chosen mark lives on the records, which the table's list shares, so it must be cleared
  // before the list of choices is dropped. Otherwise the rows would still be drawn as selected
  // after the reload.
  for (auto& r : choose_results_) r->isChosen = false;
  choose_results_.clear();
  if (org_table_) {
    Rect f = org_table_->frame();
    f.size.height = view()->bounds().height() - 44;
    org_table_->setFrame(f);
    org_table_->reloadData();
  }
}

// Keeps two things in step: the record's isChosen mark and its place in choose_results_. New
// choices go to the end, so the front is the earliest one still chosen, whose name the alerts
// show.
void FileAssistantViewController::clickOnSelectButton(int row) {
  if (row < 0 || row >= static_cast<int>(item_array_.size())) return;
  auto record = item_array_[static_cast<size_t>(row)];
  record->isChosen = !record->isChosen.get();
  if (record->isChosen.get()) {
    choose_results_.push_back(record);
  } else {
    choose_results_.erase(std::remove(choose_results_.begin(), choose_results_.end(), record), choose_results_.end());
  }
  org_table_->reloadData();
}

// Adds up what is still to be fetched, skipping the same download and send flags as
// downloadAction. Sizes are stored as text: "1024", an empty size and "2048" give 3072 bytes,
// which is then formatted for display.
std::string FileAssistantViewController::getChooseResultsDownloadTotalSize() const {
  int64_t total = 0;
  for (const auto& r : choose_results_) {
    const int flag = r->download_flag.get();
    if (flag == 3 || flag == 1 || r->send_flag.get() == 5) continue;
    const std::string s = r->file_size.get();
    // Only plain digits count, and at most 12 of them, which keeps each value below 10^12 and the
    // 64-bit total far from overflow.
    if (!s.empty() && s.size() <= 12 && s.find_first_not_of("0123456789") == std::string::npos) total += platform::integerInText<int64_t>(s, 0);
  }
  return StringUtil::getDisplayFileSize(total);
}

void FileAssistantViewController::clickOnBottomNavibarBtn(int tag) {
  if (choose_results_.empty()) return;
  // An alert can outlast this screen, so its completion holds a weak reference and does nothing
  // once the screen is gone. Index 1 is the confirm button; any other answer leaves the selection
  // and edit mode as they are.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock()); };
  if (tag == kBarDownloadTag) {
    if (util::imServices()->netType() == 1) {
      auto alert = AlertView::make(localizedWith("download_traffic_tips", getChooseResultsDownloadTotalSize()),
                                   util::ui::localized("download_gprs_tips"), nullptr,
                                   util::ui::localized("cancel"), {util::ui::localized("confirm")});
      alert->tag = 103;
      alert->completion = [self](int index) {
        if (auto s = self(); s && index == 1) s->downloadAction();
      };
      alert->show();
    } else {
      downloadAction();
    }
  } else if (tag == kBarForwardTag) {
    openRecentContacts();
  } else if (tag == kBarDeleteTag) {
    // For a single file the message is just its name. For more, the localized text takes the first
    // chosen name and the number of files, for example "a.pdf" and 3.
    const std::string first = choose_results_.front()->file_name.get();
    std::string message = first;
    if (choose_results_.size() > 1) {
      message = util::ui::localized("confirm_delete_meaasge");
      size_t at = message.find("%@");
      if (at != std::string::npos) message.replace(at, 2, first);
      at = message.find("%d");
      if (at != std::string::npos) message.replace(at, 2, std::to_string(choose_results_.size()));
    }
    auto alert = AlertView::make(util::ui::localized("confirm_delete"), message, nullptr,
                                 util::ui::localized("cancel"), {util::ui::localized("confirm")});
    alert->tag = 104;
    alert->completion = [self](int index) {
      if (auto s = self(); s && index == 1) s->deleteAction();
    };
    alert->show();
  }
}

// Keeps only records of message type 4 whose send flag is not 5 and drops the rest without a word.
// The alert appears only when nothing is left to forward, and names the first chosen file.
void FileAssistantViewController::openRecentContacts() {
  std::vector<std::shared_ptr<ConvRecord>> files;
  for (const auto& r : choose_results_) {
    if (r->msg_type.get() == 4 && r->send_flag.get() != 5) files.push_back(r);
  }
  if (files.empty()) {
    const std::string first = choose_results_.empty() ? std::string() : choose_results_.front()->file_name.get();
    AlertView::make("", localizedWith("file_forward_expired_tips", first), nullptr, util::ui::localized("cancel"),
                    {util::ui::localized("confirm")})
        ->show();
    return;
  }
  // Edit mode stays on until the picker's refresh ends it.
  fileassistant::openForwardPicker(*this, files);
}

// Records with download flag 1 or 3 are passed over, so choosing them along with others does no
// harm. endEditing must wait until after the loop because it empties the list being walked.
void FileAssistantViewController::downloadAction() {
  for (const auto& r : choose_results_) {
    const int flag = r->download_flag.get();
    if (r->msg_type.get() != 4 || flag == 3 || flag == 1 || r->send_flag.get() == 5) continue;
    // Asked once for all of them already: straight to the download.
    if (transfers_) transfers_->confirmDownload(r->msgId.get());
  }
  endEditing();
}

void FileAssistantViewController::deleteRecords(const std::vector<std::shared_ptr<ConvRecord>>& records) {
  for (const auto& record : records) {
    const int32_t msgId = record->msgId.get();
    // A running transfer is stopped before its row leaves the database, so that it does not go on
    // working for a deleted message.
    if (transfers_ && transfers_->isTransferring(msgId)) transfers_->onClickFileToStop(msgId);
    OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(msgId));
    // Matches by message id rather than by pointer, since the search results and the main list may
    // hold separate objects for one message.
    for (auto* list : {&search_results_, &item_array_}) {
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [msgId](const std::shared_ptr<ConvRecord>& r) { return r->msgId.get() == msgId; }),
                  list->end());
    }
  }
  // The count is read again after the deletes, so the footer follows the database and not a
  // running subtraction.
  total_count_ = OrvixDAO::getDatabase()->getFileConvRecordsCount();
  reloadTables();
  if (org_table_) updateFooter();
}

void FileAssistantViewController::deleteAction() {
  // A copy, so that the records being deleted stay fixed even if a stopped transfer or a table
  // reload changes the selection. endEditing then clears the selection and restores the normal
  // layout.
  std::vector<std::shared_ptr<ConvRecord>> chosen = choose_results_;
  deleteRecords(chosen);
  endEditing();
}
