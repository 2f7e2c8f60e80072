#include "FileAssistant/file_assistant_view_controller.h"
#include "FileAssistant/file_rows.h"

#include <chrono>
#include <filesystem>

#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_records_list.h"
#include "FileAssistant/forward_opener.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "platform/checked_numbers.h"
#include "platform/date_format.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/bars.h"
#include "platform/dispatch_queue.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_view.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/orvix_dao.h"
#include "store/file_assistant_doa.h"
#include "util/StringUtil.h"
#include "util/im_services.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr const char* kCellName = "CellName";
constexpr const char* kAssistantSearchCellName = "searchCellName";

std::string localizedWith(const std::string& key, const std::string& value) {
  std::string text = util::ui::localized(key);
  size_t at = text.find("%@");
  return at == std::string::npos ? text : text.replace(at, 2, value);
}

std::string sizeText(const ConvRecord& r) {
  const std::string s = r.file_size.get();
  // Up to 18 digits fit a 64-bit count: a file of gigabytes reads as one.
  if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18) return s;
  return StringUtil::getDisplayFileSize(platform::integerInText<int64_t>(s, 0));
}

template <typename T>
T* tagged(TableViewCell& cell, int tag) {
  return dynamic_cast<T*>(cell.contentView().viewWithTag(tag));
}

}  // namespace

FileAssistantViewController::FileAssistantViewController() {
  setTitle(util::ui::localized("me_file_assistant"));
  // The bar item exists before the navigation shows the screen.
  add_button_ = UIAdapterUtil::setRightButtonItemWithTitleAndTargetAndSelector(util::ui::localized("edit"), *this,
                                                                               [this] { addButtonPressed(); });
}

FileAssistantViewController::~FileAssistantViewController() {
  hideRowMenu();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
}

void FileAssistantViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  const Rect bounds = view()->bounds();
  auto views = fileassistant::addSearchBarAndTable(*this, {this, this, this, this}, 0);
  search_bar_ = views.searchBar;
  org_table_ = views.table;
  search_ = std::move(views.search);
  // The bar without its border, on the list's grey-blue.
  UIAdapterUtil::removeBorderOfSearchBar(*search_bar_);
  search_bar_->backgroundColor = Color::rgb255(210, 215, 220);
  org_table_->backgroundColor = Color::clear();
  org_table_->scrollsToTop = true;
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(*org_table_);
  UIAdapterUtil::setExtraCellLineHidden(*org_table_);
  UIAdapterUtil::setExtraCellLineHidden(search_->searchResultsTableView());
  // The edit mode's bottom bar: download and delete what is chosen.
  bottom_navibar_ = std::make_shared<View>(Rect(0, bounds.height() - 46, bounds.width(), 46));
  bottom_navibar_->backgroundColor = Color::rgb255(246, 246, 246);
  bottom_navibar_->hidden = true;
  // The view shrinks below the navigation bar once shown: the bar keeps to
  // the bottom, the table to the space between.
  bottom_navibar_->autoresizingMask = kFlexibleTopMargin | kFlexibleWidth;
  const std::pair<int, const char*> barButtons[] = {
      {kBarDownloadTag, "download"}, {kBarForwardTag, "forward"}, {kBarDeleteTag, "delete"}};
  double x = 0;
  const double width = bounds.width() / 3;
  for (const auto& [tag, key] : barButtons) {
    auto b = std::make_shared<Button>(ButtonType::System, Rect(x, 0, width, 46));
    b->tag = tag;
    b->setTitle(util::ui::localized(key));
    b->setTitleColor(Color::rgb255(19, 111, 244));
    b->setTitleColor(Color{1, 0, 0, 1}, kStateHighlighted);
    b->titleLabel().font = Font::boldSystemFont(15);
    const int t = tag;
    b->addTarget([this, t](Control&) { clickOnBottomNavibarBtn(t); }, kTouchUpInside, this);
    bottom_navibar_->addSubview(b);
    x += width;
  }
  auto topLine = std::make_shared<View>(Rect(0, 0, bounds.width(), 1));
  topLine->backgroundColor = Color::rgb255(217, 217, 217);
  topLine->autoresizingMask = kFlexibleWidth;
  bottom_navibar_->addSubview(topLine);
  view()->addSubview(bottom_navibar_);
  // A long press on a row of either table opens its menu.
  for (TableView* table : {org_table_.get(), &search_->searchResultsTableView()}) {
    // A press timer may outlast the screen: the action holds it weakly.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto press = std::make_shared<LongPressGestureRecognizer>([weak, table](GestureRecognizer& g) {
      auto self = std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock());
      if (self && g.state() == GestureState::Began) self->prepareToShowCopyMenu(*table, g.locationInView(table));
    });
    press->minimumPressDuration = 0.5;
    table->addGestureRecognizer(press);
  }
  transfers_ = fileassistant::makeTransferService(*this);
  platform::NotificationCenter::defaultCenter().addObserver(this, kRefreshNotification,
                                                            [this](const platform::Notification&) {
                                                              refreshFileList();
                                                            });
}

void FileAssistantViewController::refreshFileList() {
  if (editing_) endEditing();
  if (search_ && search_->isActive()) search_->setActive(false);
  is_search_ = false;
  search_results_.clear();
  item_array_.clear();
  if (org_table_) org_table_->reloadData();
}

void FileAssistantViewController::viewWillAppear(bool) {
  setTitle(util::ui::localized("me_file_assistant"));
  if (search_bar_) search_bar_->placeholder = util::ui::localized("file_search_tip");
  if (add_button_) add_button_->setTitle(util::ui::localized(editing_ ? "cancel" : "edit"));
  // Portal pages hide the bar; this screen and its viewer need its back item.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // Every appearance appends the next page (also on return from the viewer).
  getFileConvRecords();
}

void FileAssistantViewController::setFileState(ConvRecord& r) {
  const fs::path file = fs::path(StringUtil::newRcvFilePath()) /
                        fileassistant::storedFileName(r.file_name.get(), r.msg_body.get());
  std::error_code ec;
  const std::string id = std::to_string(r.msgId.get());
  auto doa = FileAssistantDOA::getDatabase();
  r.fileNameAndSize = r.file_name.get() + "(" + sizeText(r) + ")";
  r.msgTimeDisplay = FileAssistantUtil::displayTime(r);
  if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) {
    r.isFileExists = true;
    r.download_flag = 1;
    return;
  }
  r.isFileExists = false;
  DownloadFileModel row = doa->getDownloadFileWithUploadid(id);
  if (r.send_flag.get() == 5) {
    r.download_flag = 6;
  } else if (!row.download_id.empty() && row.download_state == 3) {
    // "Downloading" stored by a run that ended before its download did:
    // nothing runs for it now (a running one sets its own state right
    // after), so the row offers to go on rather than to stop.
    r.download_flag = 5;
  } else if (!row.download_id.empty() && row.download_state != 1) {
    r.download_flag = row.download_state;
  } else {
    r.download_flag = 0;
  }
}

void FileAssistantViewController::takeOverFileState(ConvRecord& r) const {
  // A record whose download runs keeps the state the transfer gave it; one
  // read anew takes over the transfer's state, whichever screen started it.
  if (!(transfers_ && transfers_->isTransferring(r.msgId.get()) && r.isDownLoading.get())) setFileState(r);
  if (transfers_) transfers_->takeOverTransferState(r);
}

void FileAssistantViewController::getFileConvRecords() {
  total_count_ = fileassistant::appendFilePage(item_array_);
  for (auto& r : item_array_) takeOverFileState(*r);
  is_loading_ = false;
  if (org_table_) {
    fileassistant::showFooterSpinner(*org_table_, false);
    org_table_->reloadData();
    updateFooter();
  }
}

void FileAssistantViewController::updateFooter() {
  if (auto label = fileassistant::setFileListFooter(*org_table_, item_array_.size(), total_count_)) {
    footer_label_ = label;
  }
}

void FileAssistantViewController::scrollViewDidScroll(ScrollView& scroll) {
  // The results table scrolls through this delegate too: only the main list
  // pages, and not while a search is in use.
  if (is_search_ || !org_table_ || &scroll != org_table_.get()) return;
  if (fileassistant::wantsNextPage(scroll, item_array_.size(), total_count_, is_loading_)) {
    is_loading_ = true;
    fileassistant::showFooterSpinner(*org_table_, true);
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(500), this,
                                                [this] { getFileConvRecords(); });
  }
}

bool FileAssistantViewController::isResults(const TableView& table) const {
  return search_ && &table == &search_->searchResultsTableView();
}

int FileAssistantViewController::tableViewNumberOfRowsInSection(TableView& table, int) {
  return static_cast<int>((isResults(table) ? search_results_ : item_array_).size());
}

void FileAssistantViewController::reloadTables() {
  if (org_table_) org_table_->reloadData();
  if (search_ && is_search_) search_->searchResultsTableView().reloadData();
}

TableViewCellPtr FileAssistantViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const bool inResults = isResults(table);
  const char* reuseId = inResults ? kAssistantSearchCellName : kCellName;
  auto cell = table.dequeueReusableCellWithIdentifier(reuseId);
  if (!cell) cell = std::make_shared<fileassistant::FileAssistantListCell>(reuseId);
  const auto& list = inResults ? search_results_ : item_array_;
  if (ip.row < 0 || ip.row >= static_cast<int>(list.size())) return cell;
  const auto& r = list[static_cast<size_t>(ip.row)];
  using Row = fileassistant::FileAssistantListCell;
  const bool editRow = editing_ && !inResults;
  Row::configureCellAndConvRecord(*cell, *r);
  Row::configureCellEditState(*cell, editRow);
  configureFileResumeDownOrUpLoadSateLabelCell(*cell, *r, editRow);
  const std::string rowText = std::to_string(ip.row);
  if (auto* button = tagged<Button>(*cell, kActionButtonTag)) {
    button->removeTarget(this);
    if (!editRow) {
      // The transfer action reads its row back from the button's hidden label.
      if (auto* rowLabel = dynamic_cast<Label*>(button->viewWithTag(Row::kRowTag))) rowLabel->text = rowText;
      button->addTarget(
          [this, inResults](Control& sender) {
            auto* label = dynamic_cast<Label*>(sender.viewWithTag(Row::kRowTag));
            if (label) clickOnDownLoadButton(platform::leadingInteger<int>(label->text, 0), inResults);
          },
          kTouchUpInside, this);
    }
  }
  if (auto* select = tagged<Button>(*cell, kSelectButtonTag)) {
    select->removeTarget(this);
    if (editRow) {
      select->titleLabel().text = rowText;
      select->titleLabel().hidden = true;
      const int row = ip.row;
      select->addTarget([this, row](Control&) { clickOnSelectButton(row); }, kTouchUpInside, this);
    }
  }
  return cell;
}

void FileAssistantViewController::configureFileResumeDownOrUpLoadSateLabelCell(TableViewCell& cell,
                                                                             const ConvRecord& r,
                                                                             bool editState) {
  FileAssistantUtil::configureFileResumeDownOrUpLoadSateLabelCell(cell, r, editState);
}

void FileAssistantViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  // In edit mode a row of the list acts as its select button; a search
  // result chooses nothing.
  if (editing_ && !isResults(table)) clickOnSelectButton(ip.row);
}

void FileAssistantViewController::clickOnDownLoadButton(int row, bool inResults) {
  auto& list = listFor(inResults);
  if (row < 0 || row >= static_cast<int>(list.size())) return;
  // A file on the device opens in the viewer: its row is noted.
  if (list[static_cast<size_t>(row)]->download_flag.get() == 1) preview_file_index_ = row;
  fileassistant::actOnFile(*this, transfers_.get(), list[static_cast<size_t>(row)]);
  reloadTables();
}

int FileAssistantViewController::indexOfMsgId(int32_t msgId) const {
  for (int i = static_cast<int>(item_array_.size()) - 1; i >= 0; --i) {
    if (item_array_[static_cast<size_t>(i)]->msgId.get() == msgId) return i;
  }
  return -1;
}

std::shared_ptr<ConvRecord> FileAssistantViewController::shownRecord(int32_t msgId) {
  if (is_search_) {
    for (auto& r : search_results_) {
      if (r->msgId.get() == msgId) return r;
    }
  }
  int i = indexOfMsgId(msgId);
  return i < 0 ? nullptr : item_array_[static_cast<size_t>(i)];
}

void FileAssistantViewController::recordChanged(const ConvRecord& record) {
  fileassistant::followRecordChange(record, {&item_array_, &search_results_});
  reloadTables();
}

void FileAssistantViewController::transferProgress(int32_t msgId, double fraction) {
  if (org_table_) fileassistant::showTransferProgress(*org_table_, item_array_, msgId, fraction);
  if (search_ && is_search_) {
    fileassistant::showTransferProgress(search_->searchResultsTableView(), search_results_, msgId, fraction);
  }
}

void FileAssistantViewController::fileExpired(const std::string& key) {
  for (auto& r : item_array_) {
    if (r->msg_type.get() == 4 && r->msg_body.get() == key) {
      r->send_flag = 5;
      r->download_flag = 6;
    }
  }
  for (auto& r : search_results_) {
    if (r->msg_type.get() == 4 && r->msg_body.get() == key) {
      r->send_flag = 5;
      r->download_flag = 6;
    }
  }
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
  alert->completion = [confirmed = std::move(confirmed)](int index) {
    if (index == 1 && confirmed) confirmed();
  };
  alert->show();
}

void FileAssistantViewController::showNotice(const std::string& text) { FileAssistantViewController::showNotice(*view(), this, text); }

void FileAssistantViewController::askDownloadOnMobileData(const ConvRecord& record) {
  const int32_t msgId = record.msgId.get();
  // The screen may have gone when the alert is answered.
  std::weak_ptr<ViewController> weak = weak_from_this();
  FileAssistantViewController::askBeforeMobileDownload(record, [weak, msgId] {
    auto self = std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock());
    if (self && self->transfers_) self->transfers_->confirmDownload(msgId);
  });
}

void FileAssistantViewController::transferFailed(int32_t, const std::string& message) { showNotice(message); }

// ----- Search -----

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
  if (!fileassistant::searchTextLongEnough(search_str_)) return;
  bar.textField().resignFirstResponder();
  KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(util::ui::localized("searching"));
  indicator.showSpinner();
  indicator.show();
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

// ----- Long-press menu -----

void FileAssistantViewController::prepareToShowCopyMenu(TableView& table, Point p) {
  auto ip = table.indexPathForRowAtPoint(p);
  if (!ip) return;
  const bool inResults = isResults(table);
  auto& list = listFor(inResults);
  if (ip->row < 0 || ip->row >= static_cast<int>(list.size())) return;
  edit_record_ = list[static_cast<size_t>(ip->row)];
  edit_msg_id_ = std::to_string(edit_record_->msgId.get());
  edit_row_ = ip->row;
  // The screen takes the first responder (a keyboard in use goes), and the
  // menu shows once it has it.
  if (view()) {
    view()->acceptsFirstResponder = true;
    view()->becomeFirstResponder();
  }
  pending_menu_.cancel();
  const int row = ip->row;
  const double pointY = p.y;
  std::weak_ptr<ViewController> weak = weak_from_this();
  pending_menu_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kCopyMenuDelaySeconds * 1000)), this, [weak, inResults, row, pointY] {
        if (auto s = std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock())) {
          s->showCopyMenu(inResults, row, pointY);
        }
      });
}

void FileAssistantViewController::showCopyMenu(bool inResults, int row, double pointY) {
  TableView* table = inResults ? (search_ && is_search_ ? &search_->searchResultsTableView() : nullptr) : org_table_.get();
  if (!table || !edit_record_ || edit_msg_id_.empty()) return;
  auto cell = table->cellForRowAtIndexPath(IndexPath{0, row});
  if (!cell) return;
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto self = [weak] { return std::dynamic_pointer_cast<FileAssistantViewController>(weak.lock()); };
  MenuController& menu = MenuController::shared();
  menu.menuItems = {
      {util::ui::localized("delete"),
       [self] {
         if (auto s = self()) s->deleteFileAction();
       },
       [self] {
         auto s = self();
         return s && s->edit_record_ && (!s->editing_ || s->is_search_) && s->edit_record_->msg_type.get() != 8;
       }},
      {util::ui::localized("forward"),
       [self] {
         if (auto s = self()) s->forwardFileAction();
       },
       [self] {
         auto s = self();
         if (!s || !s->edit_record_ || (s->editing_ && !s->is_search_) || !fileassistant::hasForwardOpener()) {
           return false;
         }
         return s->edit_record_->msg_type.get() == 4 && s->edit_record_->download_flag.get() != 6;
       }},
      {util::ui::localized("download"),
       [self] {
         if (auto s = self()) s->downloadFileAction();
       },
       [self] {
         auto s = self();
         if (!s || !s->edit_record_ || (s->editing_ && !s->is_search_)) return false;
         const ConvRecord& r = *s->edit_record_;
         return r.msg_type.get() == 4 && !r.isFileExists.get() && r.download_flag.get() != 3 &&
                r.download_flag.get() != 6;
       }},
  };
  menu.onHide = [self, inResults, row] {
    auto s = self();
    if (!s) return;
    s->edit_record_.reset();
    s->edit_msg_id_.clear();
    s->markMenuRow(inResults, row, false);
  };
  // Pointed from the table, which outlives the row's cell (a delete reloads
  // the rows while the menu still closes): the press's height in the row,
  // half way across the row's content.
  const Rect content = cell->contentView().frame();
  menu.setTargetRectInView(Rect(cell->frame().minX() + content.minX() + content.width() / 2, pointY, 1, 1), table);
  menu.setMenuVisible(true, true);
  // The pressed row stays marked while its menu shows.
  if (menu.isMenuVisible()) {
    markMenuRow(inResults, row, true);
  } else {
    edit_record_.reset();
    edit_msg_id_.clear();
  }
}

void FileAssistantViewController::viewWillDisappear(bool) {
  // A row's menu does not outlive the list it points at, nor one about to
  // show.
  pending_menu_.cancel();
  hideRowMenu();
}

void FileAssistantViewController::hideRowMenu() {
  MenuController& menu = MenuController::shared();
  if (!menu.isMenuVisible()) return;
  const View* target = menu.targetView();
  if (target && (target == org_table_.get() || (search_ && target == &search_->searchResultsTableView()))) {
    menu.setMenuVisible(false);
  }
}

void FileAssistantViewController::markMenuRow(bool inResults, int row, bool marked) {
  TableView* table = inResults ? (search_ ? &search_->searchResultsTableView() : nullptr) : org_table_.get();
  if (!table) return;
  if (auto cell = table->cellForRowAtIndexPath(IndexPath{0, row})) cell->setSelected(marked, false);
}

void FileAssistantViewController::deleteFileAction() {
  // A download under way stops first; the store then drops the record, its
  // file when no other message names it, and its transfer rows.
  if (edit_record_) deleteRecords({edit_record_});
}

void FileAssistantViewController::forwardFileAction() {
  if (edit_record_) fileassistant::openForwardPicker(*this, {edit_record_});
}

void FileAssistantViewController::downloadFileAction() {
  if (edit_record_ && transfers_) transfers_->onClickFile(edit_record_->msgId.get());
  reloadTables();
}

// ----- Edit mode -----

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
  for (auto& r : choose_results_) r->isChosen = false;
  choose_results_.clear();
  if (org_table_) {
    Rect f = org_table_->frame();
    f.size.height = view()->bounds().height() - 44;
    org_table_->setFrame(f);
    org_table_->reloadData();
  }
}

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

std::string FileAssistantViewController::getChooseResultsDownloadTotalSize() const {
  int64_t total = 0;
  for (const auto& r : choose_results_) {
    const int flag = r->download_flag.get();
    if (flag == 3 || flag == 1 || r->send_flag.get() == 5) continue;
    const std::string s = r->file_size.get();
    if (!s.empty() && s.size() <= 12 && s.find_first_not_of("0123456789") == std::string::npos) total += platform::integerInText<int64_t>(s, 0);
  }
  return StringUtil::getDisplayFileSize(total);
}

void FileAssistantViewController::clickOnBottomNavibarBtn(int tag) {
  if (choose_results_.empty()) return;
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
    if (transfers_ && transfers_->isTransferring(msgId)) transfers_->onClickFileToStop(msgId);
    OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(msgId));
    for (auto* list : {&search_results_, &item_array_}) {
      list->erase(std::remove_if(list->begin(), list->end(),
                                 [msgId](const std::shared_ptr<ConvRecord>& r) { return r->msgId.get() == msgId; }),
                  list->end());
    }
  }
  total_count_ = OrvixDAO::getDatabase()->getFileConvRecordsCount();
  reloadTables();
  if (org_table_) updateFooter();
}

void FileAssistantViewController::deleteAction() {
  std::vector<std::shared_ptr<ConvRecord>> chosen = choose_results_;
  deleteRecords(chosen);
  endEditing();
}
