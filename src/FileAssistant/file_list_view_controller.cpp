/*
 * Shows file messages page by page or as search results, lets the user tick some of them and hands
 * the ticked ones to a delegate for sending. The loaded list, the search results and the choice
 * may hold separate objects for one message, so records are matched by msgId, and refreshRecord
 * brings each in line with its file, its running transfer and the choice. Ticks pass through
 * clickOnSelectButton, which also updates the bottom bar. Sending goes from clickOnSendBtn to
 * handOver and ends in uploadFilesFinished, which leaves the screen through backButtonPressed.
 * Transfer events come back through the TransferScreen methods and update the same lists.
 */
#include "FileAssistant/file_list_view_controller.h"

#include <algorithm>
#include <cstdlib>

#include "FileAssistant/choose_file_list_cell.h"
#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_assistant_view_controller.h"
#include "FileAssistant/file_records_list.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/orvix_dao.h"
#include "util/StringUtil.h"
#include "util/im_services.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using FA = FileAssistantViewController;

namespace {

// The list and the results table dequeue their cells under separate names.
constexpr const char* kFileListCellName = "CellName";
constexpr const char* kSearchCellName = "searchCellName";
constexpr double kFileListBarHeight = 42;
// The results table leaves this much room for the bar at the bottom.
constexpr double kResultsShorterBy = 44;

// Only the first "%@" is replaced; a text without one gets the value appended, so the value is
// shown either way.
std::string formatWith(const std::string& key, const std::string& value) {
  std::string text = util::ui::localized(key);
  size_t at = text.find("%@");
  return at == std::string::npos ? text + value : text.replace(at, 2, value);
}

// The stored size is text. Empty text, text with anything but digits, or more than 12 characters
// counts as 0, so "2048" gives 2048 and "2 KB" gives 0. Twelve digits fit easily in 64 bits, which
// leaves ample room for the sum in refreshBottomBar.
int64_t sizeOf(const ConvRecord& r) {
  const std::string s = r.file_size.get();
  if (s.empty() || s.size() > 12 || s.find_first_not_of("0123456789") != std::string::npos) return 0;
  return platform::integerInText<int64_t>(s, 0);
}

std::string displaySize(int64_t bytes) {
  return StringUtil::getDisplayFileSize(bytes);
}

// Returns null both when no subview has the tag and when the subview is of another type, so
// callers test the result before use.
template <typename T>
T* fileListTagged(TableViewCell& cell, int tag) {
  return dynamic_cast<T*>(cell.contentView().viewWithTag(tag));
}

}  // namespace

FileListViewController::FileListViewController() {
  setTitle(util::ui::localized("me_file_assistant"));
  hidesBottomBarWhenPushed = true;
  // The end of an upload arrives as a notification. The handler captures the bare `this`, which is
  // why the destructor has to remove the observer.
  platform::NotificationCenter::defaultCenter().addObserver(this, kUploadFilesFinished,
                                                            [this](const platform::Notification&) {
                                                              uploadFilesFinished();
                                                            });
}

// Both the observer and the delayed page load from scrollViewDidScroll hold a bare `this`; left
// registered, either could run on a destroyed screen.
FileListViewController::~FileListViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
}

void FileListViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  const Rect bounds = view()->bounds();
  auto views = fileassistant::addSearchBarAndTable(*this, {this, this, this, this}, kFileListBarHeight);
  search_bar_ = views.searchBar;
  search_bar_->backgroundColor = Color::rgb255(210, 215, 220);
  table_ = views.table;
  table_->backgroundColor = Color::clear();
  search_ = std::move(views.search);

  // The bottom bar: what the choice weighs and the send button.
  bottom_bar_ = std::make_shared<View>(Rect(0, bounds.height() - kFileListBarHeight, bounds.width(), kFileListBarHeight));
  bottom_bar_->backgroundColor = Color::rgb255(192, 192, 192, 0.6);
  // The flexible top margin keeps the bar at the bottom edge when the height of the view changes.
  bottom_bar_->autoresizingMask = kFlexibleTopMargin | kFlexibleWidth;
  auto line = std::make_shared<View>(Rect(0, 0, bounds.width(), 1));
  line->backgroundColor = Color::rgb255(217, 217, 217);
  bottom_bar_->addSubview(line);
  summary_label_ = std::make_shared<Label>(Rect(10, 0, 236, kFileListBarHeight));
  summary_label_->font = Font::systemFont(14);
  summary_label_->numberOfLines = 2;
  bottom_bar_->addSubview(summary_label_);
  send_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(260, 6, 50, 30));
  send_button_->setBackgroundImage(Image::pictureNamed("Button_exit_ico"));
  send_button_->setTitle(util::ui::localized("send"));
  send_button_->titleLabel().font = Font::boldSystemFont(13);
  // Nothing is chosen yet; from here on refreshBottomBar decides whether the button can be
  // pressed.
  send_button_->setEnabled(false);
  send_button_->addTarget([this](Control&) { clickOnSendBtn(); }, kTouchUpInside, this);
  bottom_bar_->addSubview(send_button_);
  view()->addSubview(bottom_bar_);
  // The service reports to this screen as its TransferScreen. It is made after the table and the
  // bar, and refreshRecord does without it while it is null.
  transfers_ = fileassistant::makeTransferService(*this);
}

// The first page is loaded here too, since viewDidLoad only builds the views.
void FileListViewController::viewWillAppear(bool) {
  setTitle(util::ui::localized("me_file_assistant"));
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  if (search_bar_) search_bar_->placeholder = util::ui::localized("file_search_tip");
  // Every appearance appends the next page (also on return from the viewer).
  getFileConvRecords();
}

// Brings one record up to date in three steps: the state of its file, then the state of a running
// transfer, then its tick. The order matters, because the transfer's state has to win over what
// setFileState derives.
void FileListViewController::refreshRecord(ConvRecord& r) {
  // A record whose download runs keeps the state the transfer gave it; one
  // read anew takes over the transfer's state, whichever screen started it.
  const int32_t id = r.msgId.get();
  if (!(transfers_ && transfers_->isTransferring(id) && r.isDownLoading.get())) FA::setFileState(r);
  if (transfers_) transfers_->takeOverTransferState(r);
  // The tick is derived from the choice by msgId, so a record newly read from the store or found
  // by a search shows as chosen if its message was chosen through another object.
  r.isChosen = std::any_of(choose_results_.begin(), choose_results_.end(),
                           [id](const std::shared_ptr<ConvRecord>& c) { return c->msgId.get() == id; });
}

void FileListViewController::getFileConvRecords() {
  // The page is added to the records already loaded, and the returned total tells the footer and
  // the paging test how many there are altogether.
  total_count_ = fileassistant::appendFilePage(item_array_);
  // Goes over the whole list rather than just the new page, as older records may have changed
  // state since they were last shown.
  for (auto& r : item_array_) refreshRecord(*r);
  // Lets scrollViewDidScroll ask for the next page again.
  is_loading_ = false;
  if (table_) {
    table_->reloadData();
    updateFooter();
  }
}

void FileListViewController::updateFooter() {
  fileassistant::setFileListFooter(*table_, item_array_.size(), total_count_);
}

// Loads the next page when the full list is scrolled far enough. Scrolling the results, or
// anything during a search, loads nothing, since the results are not paged.
void FileListViewController::scrollViewDidScroll(ScrollView& scroll) {
  if (&scroll != table_.get() || isSearchState()) return;
  if (fileassistant::wantsNextPage(scroll, item_array_.size(), total_count_, is_loading_)) {
    // Set before the delay, because scroll events keep coming during the half second and each
    // could otherwise queue another page. getFileConvRecords clears it.
    is_loading_ = true;
    fileassistant::showFooterSpinner(*table_, true);
    // Registered under `this` so that the destructor can cancel it.
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(500), this,
                                                [this] { getFileConvRecords(); });
  }
}

// Tells the tables apart by address. Without a search controller the answer is false, so the data
// source methods fall back to the full list.
bool FileListViewController::isResults(const TableView& table) const {
  return search_ && &table == &search_->searchResultsTableView();
}

TableView& FileListViewController::shownTable() {
  return isSearchState() && search_ ? search_->searchResultsTableView() : *table_;
}

int FileListViewController::tableViewNumberOfRowsInSection(TableView& table, int) {
  return static_cast<int>((isResults(table) ? search_results_ : item_array_).size());
}

// Serves both tables; the table that asks decides the list and the cell name. Cells are reused, so
// whatever depends on the row has to be set anew each time.
TableViewCellPtr FileListViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  using Row = fileassistant::ChooseFileListCell;
  const bool inResults = isResults(table);
  const char* identifier = inResults ? kSearchCellName : kFileListCellName;
  auto cell = table.dequeueReusableCellWithIdentifier(identifier);
  if (!cell) cell = std::make_shared<Row>(identifier);
  const auto& list = inResults ? search_results_ : item_array_;
  // A row outside the list gets the cell without a record's content instead of reading past the
  // end.
  if (ip.row < 0 || ip.row >= static_cast<int>(list.size())) return cell;
  const auto& r = list[static_cast<size_t>(ip.row)];
  Row::configureCellAndConvRecord(*cell, *r);
  Row::configureCellEditState(*cell, true);
  FileAssistantUtil::configureChooseFileResumeDownOrUpLoadSateLabelCell(*cell, *r);
  // The transfer button carries its row in its hidden label and reads it back.
  const std::string rowText = std::to_string(ip.row);
  if (auto* button = fileListTagged<Button>(*cell, Row::kTransferTag)) {
    // A reused cell still has the action from its previous row; without removal, one tap would run
    // both.
    button->removeTarget(this);
    if (auto* rowLabel = dynamic_cast<Label*>(button->viewWithTag(Row::kRowTag))) rowLabel->text = rowText;
    button->addTarget(
        [this](Control& sender) {
          if (auto* label = dynamic_cast<Label*>(sender.viewWithTag(Row::kRowTag))) {
            clickOnDownLoadButton(platform::leadingInteger<int>(label->text, 0));
          }
        },
        kTouchUpInside, this);
  }
  if (auto* select = fileListTagged<Button>(*cell, Row::kSelectTag)) {
    select->removeTarget(this);
    // send_flag 5 marks an expired file, which cannot be chosen. The value is assigned in both
    // directions so that a reused cell gets its button back.
    select->hidden = r->send_flag.get() == 5;
    const int row = ip.row;
    select->addTarget([this, row](Control&) { clickOnSelectButton(row); }, kTouchUpInside, this);
  }
  return cell;
}

// A tap anywhere on the row works like its select button. The bounds and the expired state are
// checked against the tapped table's own list first.
void FileListViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto& list = isResults(table) ? search_results_ : item_array_;
  if (ip.row < 0 || ip.row >= static_cast<int>(list.size())) return;
  if (list[static_cast<size_t>(ip.row)]->send_flag.get() == 5) return;
  clickOnSelectButton(ip.row);
}

void FileListViewController::reloadTables() {
  if (table_) table_->reloadData();
  if (search_ && isSearchState()) search_->searchResultsTableView().reloadData();
}

// Toggles the choice of a row in the list on screen. The choice and the record's isChosen change
// together, then the bar and the tables follow.
void FileListViewController::clickOnSelectButton(int row) {
  auto& list = shownList();
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  auto record = list[static_cast<size_t>(row)];
  if (record->send_flag.get() == 5) return;
  const int32_t id = record->msgId.get();
  auto same = [id](const std::shared_ptr<ConvRecord>& c) { return c->msgId.get() == id; };
  if (record->isChosen.get()) {
    record->isChosen = false;
    // The choice may hold another object for this message, for example one ticked in an earlier
    // search, so its flag is cleared too before it is dropped.
    for (auto& c : choose_results_) {
      if (same(c)) c->isChosen = false;
    }
    choose_results_.erase(std::remove_if(choose_results_.begin(), choose_results_.end(), same),
                          choose_results_.end());
  } else {
    record->isChosen = true;
    // A message already in the choice is marked rather than added again; a second entry would
    // count its size and itself twice.
    auto it = std::find_if(choose_results_.begin(), choose_results_.end(), same);
    if (it != choose_results_.end()) {
      (*it)->isChosen = true;
    } else {
      choose_results_.push_back(record);
    }
  }
  refreshBottomBar();
  reloadTables();
}

// Recomputes the total from the whole choice instead of adding and subtracting, so it cannot
// drift. Two files of "1000" and "24" give 1024 and the button reads "(2)". The button follows the
// total size, not the number of files.
void FileListViewController::refreshBottomBar() {
  all_file_size_ = 0;
  for (const auto& r : choose_results_) all_file_size_ += sizeOf(*r);
  // The total is kept up to date even when the bar's views do not exist yet.
  if (!send_button_ || !summary_label_) return;
  if (all_file_size_ != 0) {
    send_button_->setEnabled(true);
    send_button_->setTitle(util::ui::localized("send") + "(" + std::to_string(choose_results_.size()) + ")");
    summary_label_->text = util::ui::localized("chats_talksession_message_file_selected") + displaySize(all_file_size_);
  } else {
    send_button_->setEnabled(false);
    send_button_->setTitle(util::ui::localized("send"));
    summary_label_->text = "";
  }
}

// Does nothing without a choice or while an earlier hand-over is still under way. On network type
// 1 the user is first asked, with the total size in the question; otherwise the files go at once.
void FileListViewController::clickOnSendBtn() {
  if (choose_results_.empty() || sending_) return;
  if (util::imServices()->netType() == 1) {
    auto alert = AlertView::make(formatWith("download_traffic_tips", displaySize(all_file_size_)),
                                 util::ui::localized("chats_talksession_message_file_gprs_tips"), nullptr,
                                 util::ui::localized("cancel"), {util::ui::localized("confirm")});
    alert->tag = 2;
    // The alert can outlive the screen, so it holds it weakly and does nothing if the screen has
    // gone by the time of the answer.
    std::weak_ptr<ViewController> weak = weak_from_this();
    alert->completion = [weak](int index) {
      auto self = std::dynamic_pointer_cast<FileListViewController>(weak.lock());
      // Index 0 is cancel and 1 is confirm; anything but confirm leaves the choice as it was.
      if (!self || index != 1) return;
      KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
      indicator.setCenterMessage(util::ui::localized("chats_talksession_message_file_sending"));
      indicator.showSpinner();
      indicator.show();
      self->handOver();
    };
    alert->show();
    return;
  }
  // The indicator shows first: a delegate that finishes at once hides it
  // again with its "UploadFilesFinished".
  KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(util::ui::localized("chats_talksession_message_file_sending"));
  indicator.showSpinner();
  indicator.show();
  handOver();
}

void FileListViewController::handOver() {
  // Set before the delegate is called: a delegate that finishes at once gets it cleared by
  // uploadFilesFinished, and setting it afterwards would block later sends.
  sending_ = true;
  // The delegate may finish (and pop this screen) before it returns.
  auto keep = shared_from_this();
  // The delegate gets its own copy of the vector, so later changes to the choice do not alter the
  // list it is working through. The records themselves are shared.
  const std::vector<std::shared_ptr<ConvRecord>> files = choose_results_;
  if (locaLFilesDelegate) {
    locaLFilesDelegate->fileListViewControllerClickOnBackBtnWithSelectFiles(*this, files);
  } else {
    // With no delegate there is nothing to wait for, so the indicator is hidden and the screen
    // closes straight away.
    uploadFilesFinished();
  }
}

// Runs on the notification, or directly from handOver when there is no delegate.
void FileListViewController::uploadFilesFinished() {
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  sending_ = false;
  backButtonPressed();
}

void FileListViewController::backButtonPressed() {
  // The pop may release the last hold on this screen.
  auto keep = weak_from_this().lock();
  if (locaLFilesDelegate) locaLFilesDelegate->fileListViewControllerWillLeave(*this);
  if (auto* nav = navigationController()) {
    // Pops only when this screen is on top. An upload can finish while another screen, such as the
    // file viewer, lies above, and the pop would then remove that one.
    if (!nav->viewControllers().empty() && nav->viewControllers().back().get() == this) {
      nav->popViewControllerAnimated(true);
    }
  }
}

// The action of a row's transfer button. `row` counts in the list on screen, and a row that no
// longer exists is ignored.
void FileListViewController::clickOnDownLoadButton(int row) {
  auto& list = shownList();
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  const auto& record = list[static_cast<size_t>(row)];
  if (record->download_flag.get() == 1) {
    // The preview is of the tapped row of the list on screen; its back
    // button says where it leads.
    previewFileIndex_ = row;
    navigationItem().backBarButtonItem =
        BarButtonItem::withTitle(util::ui::localized("back"), BarButtonItemStyle::Plain, nullptr);
  }
  fileassistant::actOnFile(*this, transfers_.get(), record);
  // The action may have changed the record's state, so the rows are drawn again.
  reloadTables();
}

// ----- Transfers -----

std::shared_ptr<ConvRecord> FileListViewController::shownRecord(int32_t msgId) {
  // The search results come first, so during a search the transfer works on the object whose row
  // is visible. Null means that neither list has the message.
  for (auto* list : {&search_results_, &item_array_}) {
    for (auto& r : *list) {
      if (r->msgId.get() == msgId) return r;
    }
  }
  return nullptr;
}

// Both lists are passed, since each may hold its own object for the changed message.
void FileListViewController::recordChanged(const ConvRecord& record) {
  fileassistant::followRecordChange(record, {&item_array_, &search_results_});
  reloadTables();
}

// Passes progress to each table with its own list and does not call reloadTables, which would
// rebuild the rows at every step.
void FileListViewController::transferProgress(int32_t msgId, double fraction) {
  if (table_) fileassistant::showTransferProgress(*table_, item_array_, msgId, fraction);
  if (search_ && isSearchState()) {
    fileassistant::showTransferProgress(search_->searchResultsTableView(), search_results_, msgId, fraction);
  }
}

void FileListViewController::fileExpired(const std::string& key) {
  // The choice is passed as well because it can hold records that are in neither list, such as
  // those from a search that has ended. This has to come before the removal below, which goes by
  // the send_flag set here.
  fileassistant::markFileExpired(key, {&item_array_, &search_results_, &choose_results_});
  // An expired file cannot stay chosen.
  choose_results_.erase(std::remove_if(choose_results_.begin(), choose_results_.end(),
                                       [](const std::shared_ptr<ConvRecord>& r) {
                                         if (r->send_flag.get() != 5) return false;
                                         r->isChosen = false;
                                         return true;
                                       }),
                        choose_results_.end());
  // The dropped files no longer count, so the total and the send button are worked out again.
  refreshBottomBar();
  reloadTables();
  showNotice(util::ui::localized("file_has_expired_tips"));
}

void FileListViewController::showNotice(const std::string& text) { FileAssistantViewController::showNotice(*view(), this, text); }

void FileListViewController::askDownloadOnMobileData(const ConvRecord& record) {
  // Only the id is kept for the answer; the record is a reference that may not be valid by then.
  const int32_t msgId = record.msgId.get();
  // The screen may have gone when the alert is answered.
  std::weak_ptr<ViewController> weak = weak_from_this();
  FileAssistantViewController::askBeforeMobileDownload(record, [weak, msgId] {
    auto self = std::dynamic_pointer_cast<FileListViewController>(weak.lock());
    if (self && self->transfers_) self->transfers_->confirmDownload(msgId);
  });
}

void FileListViewController::transferFailed(int32_t, const std::string& message) { showNotice(message); }

// ----- Search -----

bool FileListViewController::searchBarShouldBeginEditing(SearchBar&) {
  // The indicator of a search must not move with the search keyboard.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

// Typing starts no query; that waits for the search button. Since the text is trimmed, spaces
// alone count as empty and clear the results at once.
void FileListViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  search_str_ = StringUtil::trimString(text);
  if (search_str_.empty()) {
    search_results_.clear();
    if (search_) search_->searchResultsTableView().reloadData();
  }
}

// beginFileSearch decides whether the text can be searched; if not, the earlier results stay. The
// query gets search_queue_ and its answer comes back through the callback.
void FileListViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  if (!fileassistant::beginFileSearch(bar, search_str_)) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  fileassistant::searchFileRecords(search_queue_, search_str_, [weak](fileassistant::FileRecords found) {
    // Hidden before the screen is checked, as the indicator is shared and would otherwise stay up
    // if the screen has gone.
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    auto self = std::dynamic_pointer_cast<FileListViewController>(weak.lock());
    if (!self || !self->search_) return;
    // A found record's running transfer is the one to show.
    for (const auto& r : found) self->refreshRecord(*r);
    self->search_results_ = found;
    // Keeps the bar with the total and the send button above the results in whichever view holds
    // it now.
    if (self->bottom_bar_ && self->bottom_bar_->superview()) {
      self->bottom_bar_->superview()->bringSubviewToFront(self->bottom_bar_.get());
    }
    self->search_->searchResultsTableView().reloadData();
    // Only an empty result needs a text; an empty title clears one left from an earlier search.
    self->search_->setSearchResultsTitle(found.empty() ? util::ui::localized("no_search_result") : "");
  });
}

void FileListViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController& s,
                                                                                 TableView&) {
  s.setSearchResultsTitle("");
  if (bottom_bar_ && bottom_bar_->superview()) bottom_bar_->superview()->bringSubviewToFront(bottom_bar_.get());
}

void FileListViewController::searchDisplayControllerDidShowSearchResultsTableView(SearchDisplayController&,
                                                                                 TableView& results) {
  // The results cover the screen with the navigation bar hidden: the bar of
  // the choice moves over them, at the bottom, and the results end above it.
  View* over = results.superview();
  if (!over || !bottom_bar_) return;
  const Rect r = results.frame();
  // The 44 taken off is 2 more than the bar's height: results 480 high from the top of a container
  // of 480 end at 436, and the bar begins at 438. The lower limit of 0 prevents a negative height.
  results.setFrame(Rect(r.minX(), r.minY(), r.width(), std::max(0.0, r.height() - kResultsShorterBy)));
  const Rect b = over->bounds();
  bottom_bar_->setFrame(Rect(0, b.height() - kFileListBarHeight, b.width(), kFileListBarHeight));
  over->addSubview(bottom_bar_);
}

// Undoes the move made when the results appeared. Left in the results' container, the bar would be
// missing from the full list. If it is already in the screen's own view there is nothing to do.
void FileListViewController::searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController&,
                                                                                 TableView&) {
  if (!bottom_bar_ || bottom_bar_->superview() == view().get()) return;
  const Rect b = view()->bounds();
  bottom_bar_->setFrame(Rect(0, b.height() - kFileListBarHeight, b.width(), kFileListBarHeight));
  view()->addSubview(bottom_bar_);
}

void FileListViewController::searchDisplayControllerWillEndSearch(SearchDisplayController&) {
  // Pairs with searchBarShouldBeginEditing, so that the shared indicator follows the keyboard
  // again after the search.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  // The full list takes over the states the results reached and shows the
  // choice made among them.
  for (auto& found : search_results_) {
    // Matches by msgId and copies just the transfer state; the tick comes from the choice in
    // refreshRecord below.
    for (auto& r : item_array_) {
      if (r->msgId.get() != found->msgId.get()) continue;
      r->download_flag = found->download_flag.get();
      r->send_flag = found->send_flag.get();
      // Has to be copied before refreshRecord runs, which reads this flag to decide whether a
      // running download keeps its state.
      r->isDownLoading = found->isDownLoading.get();
    }
  }
  // Cleared only after the states are copied. From here on shownRecord finds the objects of the
  // full list.
  search_results_.clear();
  for (auto& r : item_array_) refreshRecord(*r);
  if (table_) table_->reloadData();
}
