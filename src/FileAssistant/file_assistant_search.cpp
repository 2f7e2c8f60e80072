// The file assistant's search by file name or conversation title.
#include "FileAssistant/file_assistant_view_controller.h"

#include <memory>
#include <string>

#include "FileAssistant/file_records_list.h"
#include "platform/ui/bars.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

bool FileAssistantViewController::searchBarShouldBeginEditing(SearchBar&) {
  // Every lookup turns to the results from here on. The search display's
  // dimmed layer over the list ends the editing on a tap.
  is_search_ = true;
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void FileAssistantViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  is_search_ = true;
  search_str_ = StringUtil::trimString(text);
  if (search_str_.empty()) {
    search_results_.clear();
    if (search_) search_->searchResultsTableView().reloadData();
  }
}

void FileAssistantViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (!fileassistant::beginFileSearch(bar, search_str_)) return;
  searchOrg();
}

void FileAssistantViewController::searchOrg() {
  std::weak_ptr<ViewController> weak = weak_from_this();
  // A text the store cannot search runs no query; the answer still comes
  // back (and hides the indicator) with the results left as they were.
  const bool query = StringUtil::getStringType(search_str_) != 3;
  fileassistant::searchFileRecords(search_queue_, query ? search_str_ : std::string(), [weak, query](fileassistant::FileRecords found) {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    auto self = std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock());
    if (!self || !self->search_ || !query) return;
    for (const auto& r : found) self->takeOverFileState(*r);
    self->search_results_ = found;
    self->search_->searchResultsTableView().reloadData();
    self->search_->setSearchResultsTitle(found.empty() ? util::ui::localized("no_search_result") : "");
  });
}

void FileAssistantViewController::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  SearchBarScreen screen(search_bar_.get());
  UIAdapterUtil::customCancelButton(screen);
}

void FileAssistantViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& s,
                                                                                      TableView& results) {
  s.setSearchResultsTitle("");
  // The results start right under the bar, their indicator too.
  results.contentInset = EdgeInsets{};
  results.scrollIndicatorInsets = EdgeInsets{};
}

void FileAssistantViewController::searchDisplayControllerWillEndSearch(SearchDisplayController&) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  // The main list's rows take over the states the results reached.
  for (auto& found : search_results_) {
    int i = indexOfMsgId(found->msgId.get());
    if (i < 0) continue;
    auto& r = *item_array_[static_cast<size_t>(i)];
    r.download_flag = found->download_flag.get();
    r.send_flag = found->send_flag.get();
    r.isDownLoading = found->isDownLoading.get();
    r.isFileExists = found->isFileExists.get();
  }
  search_results_.clear();
  if (org_table_) org_table_->reloadData();
}

void FileAssistantViewController::searchDisplayControllerDidEndSearch(SearchDisplayController&) {
  is_search_ = false;
}
