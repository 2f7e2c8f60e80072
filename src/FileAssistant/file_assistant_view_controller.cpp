// The file assistant screen: its views, the list's pages and its rows.
#include "FileAssistant/file_assistant_view_controller.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "FileAssistant/file_assistant_util.h"
#include "FileAssistant/file_records_list.h"
#include "FileAssistant/file_rows.h"
#include "platform/checked_numbers.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/bars.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// Separate reuse names keep the cells of the list and of the search results in separate pools.
constexpr const char* kCellName = "CellName";
constexpr const char* kAssistantSearchCellName = "searchCellName";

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

// The page delay and the refresh observer both capture this object as a plain pointer, so they
// have to be withdrawn here or they would call into a destroyed screen. The menu is hidden because
// it points at one of this screen's tables.
FileAssistantViewController::~FileAssistantViewController() {
  hideRowMenu();
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  platform::RunLoop::main().cancelPerformRequests(this);
}

// The tables and the search come first, as the later steps use them without a null check. The
// long-press setup takes a weak pointer to the screen, which works only once a shared pointer owns
// it, so it could not move to the constructor.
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
  // Three equal parts laid side by side: at a width of 300 the buttons start at 0, 100 and 200.
  const double width = bounds.width() / 3;
  for (const auto& [tag, key] : barButtons) {
    auto b = std::make_shared<Button>(ButtonType::System, Rect(x, 0, width, 46));
    b->tag = tag;
    b->setTitle(util::ui::localized(key));
    b->setTitleColor(Color::rgb255(19, 111, 244));
    b->setTitleColor(Color{1, 0, 0, 1}, kStateHighlighted);
    b->titleLabel().font = Font::boldSystemFont(15);
    // A plain copy for the handler to capture, so each button reports its own tag.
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
    // Acting on the Began state alone opens the menu once per press, not again as the finger moves
    // or lifts. The point is taken in the table's own coordinates because the row lookup expects
    // them. The table pointer is used only after the screen is known to be alive.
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

// Empties the list without reading it again: the next viewWillAppear appends a page to the empty
// list. Edit mode and the search are ended first, since both refer to rows that are about to go,
// and is_search_ is cleared so that lookups use the main list.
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
  // Edit mode can outlast a visit to another screen, so the button's text is taken from the
  // current state.
  if (add_button_) add_button_->setTitle(util::ui::localized(editing_ ? "cancel" : "edit"));
  // Portal pages hide the bar; this screen and its viewer need its back item.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // Every appearance appends the next page (also on return from the viewer).
  getFileConvRecords();
}

// Shared by viewWillAppear and the delayed call from scrolling. The states of all records are
// worked out again, not just those of the new page, because a file may have arrived or gone while
// another screen was up.
void FileAssistantViewController::getFileConvRecords() {
  total_count_ = fileassistant::appendFilePage(item_array_);
  for (auto& r : item_array_) takeOverFileState(*r);
  // Cleared even when the page brought no rows; left set, it would tell wantsNextPage that a load
  // is still under way.
  is_loading_ = false;
  if (org_table_) {
    fileassistant::showFooterSpinner(*org_table_, false);
    org_table_->reloadData();
    updateFooter();
  }
}

// The caller makes sure the table exists. When no label comes back, footer_label_ keeps its former
// value.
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
    // Set before the delay starts, so that the scroll events of the next 500 milliseconds do not
    // queue the same page again.
    is_loading_ = true;
    fileassistant::showFooterSpinner(*org_table_, true);
    // Registered under this object, which lets the destructor cancel it and makes the plain
    // capture valid.
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(500), this,
                                                [this] { getFileConvRecords(); });
  }
}

// Compares addresses, as both tables share this delegate and data source. Before the search
// exists, every table counts as the main list.
bool FileAssistantViewController::isResults(const TableView& table) const {
  return search_ && &table == &search_->searchResultsTableView();
}

int FileAssistantViewController::tableViewNumberOfRowsInSection(TableView& table, int) {
  return static_cast<int>((isResults(table) ? search_results_ : item_array_).size());
}

// The results table is reloaded only while a search is in use; the main list is reloaded in either
// case, so it is up to date when the search closes.
void FileAssistantViewController::reloadTables() {
  if (org_table_) org_table_->reloadData();
  if (search_ && is_search_) search_->searchResultsTableView().reloadData();
}

// Cells are reused, so each call sets the whole row anew: texts, edit look, transfer look, then
// the button handlers. Edit mode applies to the main list only, so a result row keeps its action
// button while the list is being edited.
TableViewCellPtr FileAssistantViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const bool inResults = isResults(table);
  const char* reuseId = inResults ? kAssistantSearchCellName : kCellName;
  auto cell = table.dequeueReusableCellWithIdentifier(reuseId);
  if (!cell) cell = std::make_shared<fileassistant::FileAssistantListCell>(reuseId);
  const auto& list = inResults ? search_results_ : item_array_;
  // A row beyond the list still gets a cell, without content, because the table needs one for
  // every row it asks about.
  if (ip.row < 0 || ip.row >= static_cast<int>(list.size())) return cell;
  const auto& r = list[static_cast<size_t>(ip.row)];
  using Row = fileassistant::FileAssistantListCell;
  const bool editRow = editing_ && !inResults;
  Row::configureCellAndConvRecord(*cell, *r);
  Row::configureCellEditState(*cell, editRow);
  configureFileResumeDownOrUpLoadSateLabelCell(*cell, *r, editRow);
  const std::string rowText = std::to_string(ip.row);
  if (auto* button = tagged<Button>(*cell, kActionButtonTag)) {
    // The handler from the cell's former use is dropped first; otherwise one tap would run several
    // handlers. In edit mode none is added back.
    button->removeTarget(this);
    if (!editRow) {
      // The transfer action reads its row back from the button's hidden label.
      if (auto* rowLabel = dynamic_cast<Label*>(button->viewWithTag(Row::kRowTag))) rowLabel->text = rowText;
      button->addTarget(
          [this, inResults](Control& sender) {
            auto* label = dynamic_cast<Label*>(sender.viewWithTag(Row::kRowTag));
            // The text "12" leads to row 12 of the list this cell was made for;
            // clickOnDownLoadButton checks the range.
            if (label) clickOnDownLoadButton(platform::leadingInteger<int>(label->text, 0), inResults);
          },
          kTouchUpInside, this);
    }
  }
  if (auto* select = tagged<Button>(*cell, kSelectButtonTag)) {
    // Outside edit mode the select button is left without a handler. Within it, the handler
    // captures the row number directly, and the title label carries the same number out of sight.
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

// The highlight is removed at once, so a tap leaves no lasting mark; what is chosen in edit mode
// is tracked by clickOnSelectButton.
void FileAssistantViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  // In edit mode a row of the list acts as its select button; a search
  // result chooses nothing.
  if (editing_ && !isResults(table)) clickOnSelectButton(ip.row);
}

// Searches from the end, so if an id occurs twice the later entry is returned. An empty list
// starts at -1 and skips the loop. Callers must test for -1 before they index the list.
int FileAssistantViewController::indexOfMsgId(int32_t msgId) const {
  for (int i = static_cast<int>(item_array_.size()) - 1; i >= 0; --i) {
    if (item_array_[static_cast<size_t>(i)]->msgId.get() == msgId) return i;
  }
  return -1;
}
