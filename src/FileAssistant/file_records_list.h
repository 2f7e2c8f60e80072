// What the screens that list the file messages of all conversations (the
// file assistant and the file message picker) share: the search bar over
// the table, paging ten at a time with its footer, the rows' labels, the
// row button that downloads, opens or stops a file, following a transfer's
// changes and progress, and the search query.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dispatch_queue.h"
#include "platform/ui/geometry.h"
#include "platform/ui/search_display_controller.h"
#include "platform/ui/table_view.h"
#include "store/records/conv_record.h"

namespace platform::ui {
class Button;
class Label;
class ScrollView;
class SearchBar;
class View;
class ViewController;
}  // namespace platform::ui

namespace fileassistant {

class TransferService;

using FileRecords = std::vector<std::shared_ptr<ConvRecord>>;

// The screen's parts that serve the table and the search.
struct FileListRoles {
  platform::ui::TableViewDataSource* dataSource;
  platform::ui::TableViewDelegate* delegate;
  platform::ui::SearchBarDelegate* searchBarDelegate;
  platform::ui::SearchDisplayDelegate* searchDelegate;
};

struct FileListViews {
  std::shared_ptr<platform::ui::SearchBar> searchBar;
  std::shared_ptr<platform::ui::TableView> table;
  std::unique_ptr<platform::ui::SearchDisplayController> search;
};

// The search bar across the top of the screen's view and the plain table
// below it, ending `bottomInset` points above the view's bottom; the search
// display on the bar, its results served like the table.
FileListViews addSearchBarAndTable(platform::ui::ViewController& screen, const FileListRoles& roles,
                                   double bottomInset);

// The next page of the store's file records appended to `items`; the
// store's count of them.
int appendFilePage(FileRecords& items);

// Whether a scroll asks for the next page: more to load, none loading, and
// the list dragged past its end.
bool wantsNextPage(const platform::ui::ScrollView& scroll, size_t loaded, int total, bool loading);

// The footer under the list: more to pull up, or no more; none for an empty
// list. Its label, null when there is none.
std::shared_ptr<platform::ui::Label> setFileListFooter(platform::ui::TableView& table, size_t loaded, int total);

// The footer's spinner shown and turning while a page loads, else hidden.
inline constexpr int kFooterSpinnerTag = 7301;
void showFooterSpinner(platform::ui::TableView& table, bool loading);

// A one-line label of a row's content, found again by its tag.
std::shared_ptr<platform::ui::Label> addRowLabel(platform::ui::View& content, platform::ui::Rect frame, int tag,
                                                 double fontSize,
                                                 std::optional<platform::ui::Color> color = std::nullopt);

// The choice mark of a row's select button.
void showChosen(platform::ui::Button& select, bool chosen);

// The row button's action by the record's download state: a download, the
// file's viewer pushed on the screen's navigation, or the stop.
void actOnFile(platform::ui::ViewController& screen, TransferService* transfers,
               std::shared_ptr<ConvRecord> record);

// A transfer changed a record: every listed copy of the message takes its
// states and, once downloaded, the file's state.
void followRecordChange(const ConvRecord& record, std::initializer_list<FileRecords*> lists);

// The service no longer holds the file of `key`: every listed copy of its
// file messages takes the expired send and download states.
void markFileExpired(const std::string& key, std::initializer_list<FileRecords*> lists);

// The progress bar of the message's row in the table, where it shows.
void showTransferProgress(platform::ui::TableView& table, const FileRecords& list, int32_t msgId, double fraction);

// Whether the search text is long enough (two characters or more); the tip
// shows when it is not.
bool searchTextLongEnough(const std::string& text);

// The search button's first step: false (with the tip) for a text too
// short; else the keyboard goes away, the searching indicator shows and the
// answer is true (the caller then runs its search).
bool beginFileSearch(platform::ui::SearchBar& bar, const std::string& text);

// The store searched for the file records by name or conversation title on
// the screen's own queue (made on first use); `found` runs on the main loop
// (with nothing found for an empty text, which is not searched).
void searchFileRecords(std::unique_ptr<platform::SerialQueue>& queue, const std::string& text,
                       std::function<void(FileRecords found)> found);

}  // namespace fileassistant
