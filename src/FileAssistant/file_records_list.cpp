/*
 * Builds and drives a paged, searchable list of file records for a screen that keeps the state
 * itself: the record vectors, the loading flag and the search queue are passed in by the caller.
 * wantsNextPage decides on a page, appendFilePage fetches it and setFileListFooter rebuilds the
 * footer, which has to exist before showFooterSpinner can find its spinner. Row taps go out
 * through actOnFile, and transfer news comes back through followRecordChange, markFileExpired and
 * showTransferProgress. These change records or a progress bar but do not reload the table, which
 * is left to the caller.
 */
#include "FileAssistant/file_records_list.h"

#include <algorithm>

#include "FileAssistant/file_assistant_view_controller.h"
#include "FileAssistant/look_file_view_controller.h"
#include "FileAssistant/transfer/transfer_service.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/orvix_dao.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace fileassistant {

namespace {

constexpr double kSearchBarHeight = 44;
constexpr double kLoadMoreSlackPoints = 40;

}  // namespace

FileListViews addSearchBarAndTable(ViewController& screen, const FileListRoles& roles, double bottomInset) {
  FileListViews views;
  View& view = *screen.view();
  const Rect bounds = view.bounds();
  views.searchBar = std::make_shared<SearchBar>(Rect(0, 0, bounds.width(), kSearchBarHeight));
  views.searchBar->placeholder = util::ui::localized("file_search_tip");
  views.searchBar->delegate = roles.searchBarDelegate;
  view.addSubview(views.searchBar);
  // A view 480 points high with a bottom inset of 44 gets a table from y 44 that is 392 high (480
  // - 44 - 44).
  views.table = std::make_shared<TableView>(
      Rect(0, kSearchBarHeight, bounds.width(), bounds.height() - kSearchBarHeight - bottomInset), TableViewStyle::Plain);
  views.table->setDataSource(roles.dataSource);
  views.table->setDelegate(roles.delegate);
  views.table->autoresizingMask = kFlexibleHeight | kFlexibleWidth;
  view.addSubview(views.table);
  views.search = std::make_unique<SearchDisplayController>(views.searchBar, &screen);
  views.search->delegate = roles.searchDelegate;
  // The results table shares the main table's data source and delegate, so their callbacks must
  // tell the two apart by the table they are given.
  views.search->setSearchResultsDataSource(roles.dataSource);
  views.search->setSearchResultsDelegate(roles.delegate);
  return views;
}

int appendFilePage(FileRecords& items) {
  auto db = OrvixDAO::getDatabase();
  const int total = db->getFileConvRecordsCount();
  const int loaded = static_cast<int>(items.size());
  // With a page size of 10 and 23 stored records, 10 loaded asks for 10 more and 20 loaded asks
  // for 3. The max gives 0 rather than a negative limit when the store now holds fewer than are
  // loaded.
  const int limit = loaded + FileAssistantViewController::kPageSize < total ? FileAssistantViewController::kPageSize : std::max(total - loaded, 0);
  if (limit > 0) {
    // The number already loaded is the offset, so items must hold just the earlier pages; an entry
    // added or removed in another way makes the next page skip or repeat records.
    for (auto& r : db->getFileConvRecordsWithLimitAndOffset(limit, loaded)) items.push_back(r);
  }
  return total;
}

bool wantsNextPage(const ScrollView& scroll, size_t loaded, int total, bool loading) {
  if (static_cast<int>(loaded) >= total || loading) return false;
  // With content 640 high, a view of 400 and no inset, the offset must pass 280, so resting at the
  // end (offset 240) loads nothing. Content more than 40 points shorter than the view passes even
  // at offset 0.
  return scroll.contentOffset().y + scroll.bounds().height() - scroll.contentInset.bottom >
         scroll.contentSize().height + kLoadMoreSlackPoints;
}

std::shared_ptr<Label> setFileListFooter(TableView& table, size_t loaded, int total) {
  if (loaded == 0) {
    table.setTableFooterView(nullptr);
    return nullptr;
  }
  auto footer = std::make_shared<View>(Rect(0, 0, table.bounds().width(), 40));
  auto label = std::make_shared<Label>(Rect((table.bounds().width() - 200) / 2, 0, 200, 40));
  label->font = Font::systemFont(12);
  label->textAlignment = TextAlignment::Center;
  label->text =
      util::ui::localized(static_cast<int>(loaded) < total ? "file_pull_up_more_records" : "file_no_more_records");
  footer->addSubview(label);
  // The spinner beside the label while the next page loads.
  auto spinner = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  spinner->setFrame(Rect(40, 5, 30, 30));
  spinner->tag = kFooterSpinnerTag;
  spinner->hidesWhenStopped = true;
  // A new footer starts with its spinner hidden, so one set during a load needs showFooterSpinner
  // called again.
  spinner->hidden = true;
  footer->addSubview(spinner);
  table.setTableFooterView(footer);
  return label;
}

void showFooterSpinner(TableView& table, bool loading) {
  auto footer = table.tableFooterView();
  auto* spinner = footer ? dynamic_cast<ActivityIndicatorView*>(footer->viewWithTag(kFooterSpinnerTag)) : nullptr;
  // An empty list has no footer, so loading its first page shows no spinner.
  if (!spinner) return;
  if (loading) {
    spinner->hidden = false;
    spinner->startAnimating();
  } else {
    spinner->stopAnimating();
    spinner->hidden = true;
  }
}

std::shared_ptr<Label> addRowLabel(View& content, Rect frame, int tag, double fontSize, std::optional<Color> color) {
  auto label = std::make_shared<Label>(frame);
  label->tag = tag;
  label->font = Font::systemFont(fontSize);
  if (color) label->textColor = *color;
  content.addSubview(label);
  return label;
}

void showChosen(Button& select, bool chosen) {
  select.setImage(Image::pictureNamed(chosen ? "Selection_01_ok" : "Selection_01"));
  select.accessibilityLabel = util::ui::localized(chosen ? "file_chosen" : "file_not_chosen");
}

void actOnFile(ViewController& screen, TransferService* transfers, std::shared_ptr<ConvRecord> record) {
  // Flags 0, 4 and 5 start a transfer, 3 stops it and 1 opens the file, which works without a
  // transfer service. Any other flag, such as the 6 set by markFileExpired, makes the tap do
  // nothing.
  switch (record->download_flag.get()) {
    case 0:
    case 4:
    case 5:
      if (transfers) transfers->onClickFile(record->msgId.get());
      break;
    case 1: {
      auto file = std::make_shared<FileRecord>();
      file->setConvRecord(record);
      auto viewer = std::make_shared<LookFileViewController>();
      viewer->setFileRecord(file);
      // The viewer's back button reads "back" rather than this list's title.
      screen.navigationItem().backBarButtonItem =
          BarButtonItem::withTitle(util::ui::localized("back"), BarButtonItemStyle::Bordered, nullptr);
      if (screen.navigationController()) screen.navigationController()->pushViewController(viewer, false);
      break;
    }
    case 3:
      if (transfers) transfers->onClickFileToStop(record->msgId.get());
      break;
    default:
      break;
  }
}

void markFileExpired(const std::string& key, std::initializer_list<FileRecords*> lists) {
  for (auto* list : lists) {
    for (auto& r : *list) {
      // The key is compared with the body of type 4 messages only. The loop goes on after a match
      // because several messages can carry the same key.
      if (r->msg_type.get() == 4 && r->msg_body.get() == key) {
        r->send_flag = 5;
        r->download_flag = 6;
      }
    }
  }
}

void followRecordChange(const ConvRecord& record, std::initializer_list<FileRecords*> lists) {
  // The same message may be listed twice (list and results): both follow.
  for (auto* list : lists) {
    for (auto& r : *list) {
      if (r->msgId.get() != record.msgId.get()) continue;
      // The caller may pass the listed object itself, whose flags are already current; only a
      // separate object for the same message needs the copy.
      if (r.get() != &record) {
        r->download_flag = record.download_flag.get();
        r->send_flag = record.send_flag.get();
        r->isDownLoading = record.isDownLoading.get();
      }
      if (r->download_flag.get() == 1) FileAssistantViewController::setFileState(*r);
    }
  }
}

void showTransferProgress(TableView& table, const FileRecords& list, int32_t msgId, double fraction) {
  for (size_t i = 0; i < list.size(); ++i) {
    // The index in the list is used as the row, so the list must be the one this table is showing.
    // A row without a cell is skipped and the fraction is not kept for it.
    if (list[i]->msgId.get() != msgId) continue;
    if (auto cell = table.cellForRowAtIndexPath(IndexPath{0, static_cast<int>(i)})) {
      auto* bar = dynamic_cast<ProgressView*>(cell->contentView().viewWithTag(FileAssistantViewController::kProgressViewTag));
      if (bar) bar->setProgress(fraction);
    }
  }
}

bool searchTextLongEnough(const std::string& text) {
  size_t characters = 0;
  // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx), so a lone "é", two bytes
  // long, counts as one character and is too short.
  for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
  if (characters >= 2) return true;
  AlertView::make(util::ui::localized("search_tip"), "", nullptr, util::ui::localized("confirm"), {})->show();
  return false;
}

bool beginFileSearch(SearchBar& bar, const std::string& text) {
  if (!searchTextLongEnough(text)) return false;
  bar.textField().resignFirstResponder();
  // The indicator is still up when this returns true, and no function here takes it down; the
  // caller has to do that once its results arrive.
  KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(util::ui::localized("searching"));
  indicator.showSpinner();
  indicator.show();
  return true;
}

void searchFileRecords(std::unique_ptr<platform::SerialQueue>& queue, const std::string& text,
                       std::function<void(FileRecords)> found) {
  // The query runs on a queue of its own; only the main loop changes the
  // results.
  if (!queue) queue = std::make_unique<platform::SerialQueue>("search org");
  queue->async([text, found = std::move(found)] {
    store::RecordList records;
    if (!text.empty()) records = OrvixDAO::getDatabase()->searchConvRecordsWithStr(text);
    // found runs after searchFileRecords has returned, so whatever it captures must still be valid
    // then. It is called for each search, also for one the user has since replaced with a newer
    // text.
    platform::RunLoop::main().post([found, records] { found(records); });
  });
}

}  // namespace fileassistant
