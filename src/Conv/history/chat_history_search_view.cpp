/*
 * Shows the newest page of one conversation's records, adds older pages when the list is pulled
 * past its top, and searches the conversation from a bar above it. One object serves both the
 * record table and the search results table, and isResults tells them apart in each callback. In
 * the record table row 0 is the loading row, so record i stands at row i + 1. A search runs on a
 * serial queue and its answer returns to the main loop with a generation number; an answer whose
 * number is no longer the latest is dropped. Leaving the screen suspends the search mode and
 * appearing again restores it, while a tapped hit opens the history screen at that message.
 */
#include "Conv/history/chat_history_search_view.h"

#include <chrono>
#include <filesystem>
#include <set>

#include "Conv/chat/chat_background.h"
#include "Conv/chat/chat_paging.h"
#include "Conv/chat/chat_row.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/chat_opener.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/history/chat_record_cell.h"
#include "Conv/list/last_record_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "platform/checked_numbers.h"
#include "platform/dispatch_queue.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_field.h"
#include "platform/ui/utf16.h"
#include "store/conv/orvix_dao.h"
#include "store/conv/query_dao.h"
#include "store/records/conv_record.h"
#include "store/records/conversation.h"
#include "util/StringUtil.h"
#include "platform/user_defaults.h"
#include "util/UserDefaults.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;

namespace {

// Fits the spinner set up in viewDidLoad: 30 high with 5 above and 5 below.
constexpr double kSearchLoadingRowHeight = 40;
constexpr const char* kResultCellId = "searchDeptCellID";
// The spelling is part of the stored key: corrected here alone, initBackground would no longer
// find a value saved under it.
constexpr const char* kSearchBackgroundChangedKey = "is_chat_backgroud_change";
// Counted as lenghtWithString does, an ideograph as two: four ideographs or eight Latin letters
// fill it.
constexpr int kTitleWidth = 8;
constexpr size_t kTitleShortestCut = 3;

// Tests one UTF-16 unit. Kana, fullwidth punctuation and surrogates lie outside the range and
// count as one each.
bool isTitleIdeograph(char16_t c) { return c >= 0x4E00 && c <= 0x9FA5; }

platform::Clock::Duration searchViewSeconds(double s) {
  return std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(s));
}

std::string searchViewText(const char* key) { return StringUtil::getLocalizableString(key); }

// The id may come as a number or as text. A missing field, a null or another type gives 0.
int32_t hitId(const nlohmann::json& row) {
  const auto it = row.find("last_msg_id");
  if (it == row.end()) return 0;
  if (it->is_number_integer()) return it->get<int32_t>();
  if (it->is_string()) {
    return platform::leadingInteger<int>(it->get<std::string>(), 0);
  }
  return 0;
}

}  // namespace

// The record list as the transfers see it: its records and their redraw.
struct ChatHistorySearchView::Fetches : fileassistant::TransferScreen {
  // Keeps a plain reference to the screen, which owns this object through fetches_; it must not
  // outlive the screen.
  explicit Fetches(ChatHistorySearchView& s) : screen(s), transfers(*this) {}

  std::shared_ptr<ConvRecord> shownRecord(int32_t msgId) override {
    for (auto& r : screen.convRecordArray_) {
      if (r->msgId.get() == msgId) return r;
    }
    return nullptr;
  }
  // The record passed in may be another object than the one in the list, so the listed one is
  // found by id and updated. A message that is not in the loaded pages needs no redraw.
  void recordChanged(const ConvRecord& record) override {
    auto shown = shownRecord(record.msgId.get());
    if (!shown) return;
    // The file came (or did not): the row reads it from the device again.
    if (!shown->isDownLoading.get()) conv::talkSessionUtil::setPropertyOfConvRecord(*shown);
    if (screen.chatHistoryTable_) screen.chatHistoryTable_->reloadData();
  }
  // A running download reports to its row's bar.
  void transferProgress(int32_t msgId, double fraction) override {
    if (!screen.chatHistoryTable_) return;
    for (size_t i = 0; i < screen.convRecordArray_.size(); ++i) {
      if (screen.convRecordArray_[i]->msgId.get() != msgId) continue;
      // The loading row shifts the records by one: record 0 is at row 1. A row without a cell at
      // the moment is skipped.
      auto cell = screen.chatHistoryTable_->cellForRowAtIndexPath(IndexPath{0, static_cast<int>(i) + 1});
      if (cell) conv::talkSessionUtil::showTransferProgress(*cell, fraction);
      return;
    }
  }

  ChatHistorySearchView& screen;
  ChatFileTransfers transfers;
  // Records whose missing file this opening fetched.
  std::set<int32_t> started;
};

ChatHistorySearchView::ChatHistorySearchView() = default;

ChatHistorySearchView::Fetches& ChatHistorySearchView::fetches() {
  if (!fetches_) fetches_ = std::make_shared<Fetches>(*this);
  return *fetches_;
}

// Stays true after the download has ended, because the set is emptied only when getRecordsByConvId
// loads the list anew. Asking does not create the fetcher.
bool ChatHistorySearchView::fetchesMissingFile(int32_t msgId) const {
  return fetches_ && fetches_->started.count(msgId) > 0;
}

// Called for each record row as it is built. Only received messages count, and a picture is
// missing only when both its full size and its thumbnail are absent; a thumbnail alone is enough
// for the row.
void ChatHistorySearchView::fetchMissing(ConvRecord& record, TableViewCell& cell) {
  const int type = record.msg_type.get();
  const bool missing = record.msg_flag.get() == 1 && record.send_flag.get() != -1 &&
                       ((type == 1 && !record.isBigPicExist.get() && !record.isSmallPicExist.get()) ||
                        (type == 2 && !record.isAudioExist.get()) || (type == 7 && !record.isLongMsgExist.get()));
  if (!missing) return;
  if (record.isDownLoading.get()) {
    // Something really fetches it: the spinner turns.
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell.contentView().viewWithTag(conv::kSendingSpinnerTag))) {
      spinner->hidden = false;
      spinner->startAnimating();
    }
    return;
  }
  // Marked downloading only by the download itself, which starts after the
  // table has its rows (the start redraws the table).
  const int32_t msgId = record.msgId.get();
  // The insert succeeds once per message and opening. Without this a failed download would start
  // over without end: recordChanged reloads the table, the reload builds the row, and the row
  // comes back here.
  if (!fetches().started.insert(msgId).second) return;
  // The post runs later, when the screen may be gone, so it holds the screen weakly.
  std::weak_ptr<ViewController> weak = weak_from_this();
  platform::RunLoop::main().post([weak, msgId] {
    auto self = std::dynamic_pointer_cast<ChatHistorySearchView>(weak.lock());
    if (self) self->fetches().transfers.startDownload(msgId);
  });
}

// The flag falls first because the answers of searchChatHistory carry a raw pointer to the screen
// and test only this flag before using it.
ChatHistorySearchView::~ChatHistorySearchView() {
  *alive_ = false;
  // The delayed history pull captures the raw pointer too and is registered under it, so it is
  // cancelled here.
  platform::RunLoop::main().cancelPerformRequests(this);
  // The queue finishes a running search before it goes; its answer finds
  // the screen gone.
  search_queue_.reset();
}

// Before viewDidLoad has made the search controller, no table counts as the results table.
bool ChatHistorySearchView::isResults(const TableView& t) const {
  return searchDisplayController_ && &t == &searchDisplayController_->searchResultsTableView();
}

// The conversation's id, name and type must be set before the view loads: the title, the
// background and the right button's picture are chosen from them here.
void ChatHistorySearchView::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  // Added before the table, so the picture lies beneath it; the table's clear background lets it
  // show through.
  initBackground();
  initTitle();
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(searchViewText("main_chats"), *this,
                                                                [this] { backButtonPressed(); });
  auto right = UIAdapterUtil::setRightButtonItemWithImageAndTargetAndSelector(
      Image::pictureNamed(talkType == 0 ? "SingleMember.png" : "GroupMember.png"), *this, [this] { rightButtonPress(); });
  if (right) right->accessibilityLabel = searchViewText("chat_details");
  const Rect b = view()->bounds();
  chatHistoryTable_ = std::make_shared<TableView>(Rect(0, 44, b.width(), b.height() - 44), TableViewStyle::Plain);
  chatHistoryTable_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  chatHistoryTable_->separatorStyle = TableViewCellSeparatorStyle::None;
  chatHistoryTable_->backgroundColor = Color::clear();
  chatHistoryTable_->setDataSource(this);
  chatHistoryTable_->setDelegate(this);
  view()->addSubview(chatHistoryTable_);
  // Only made here. The search callbacks below put it over the list and take it away.
  hideView_ = std::make_shared<View>(Rect(0, 44, b.width(), b.height()));
  hideView_->backgroundColor = Color::clear();
  searchBar_ = std::make_shared<SearchBar>(Rect(0, 0, b.width(), 44));
  searchBar_->delegate = this;
  UIAdapterUtil::removeBorderOfSearchBar(*searchBar_);
  view()->addSubview(searchBar_);
  searchDisplayController_ = std::make_unique<SearchDisplayController>(searchBar_, this);
  searchDisplayController_->delegate = this;
  searchDisplayController_->setSearchResultsDataSource(this);
  searchDisplayController_->setSearchResultsDelegate(this);
  UIAdapterUtil::setExtraCellLineHidden(searchDisplayController_->searchResultsTableView());
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(searchDisplayController_->searchResultsTableView());
  // A single spinner serves the loading row; the cell method moves it into whichever cell shows
  // that row.
  loadingIndic_ = std::make_shared<ActivityIndicatorView>(ActivityIndicatorViewStyle::Gray);
  loadingIndic_->setFrame(Rect(145, 5, 30, 30));
  loadingIndic_->hidden = true;
}

void ChatHistorySearchView::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  searchBar_->placeholder = searchViewText("search_tips");
  // Each appearance starts again from the newest page and scrolls to its end, so older pages
  // pulled in before are dropped.
  getRecordsByConvId();
}

void ChatHistorySearchView::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  // The screen opens in search mode (once it is on screen), and stays in it
  // when it shows again after the history.
  if (searchDisplayController_->isActive()) return;
  // Back from the history: the text and its hits show again.
  const bool resumed = !suspended_text_.empty();
  if (resumed) {
    searchBar_->setText(suspended_text_);
    searchResults_ = suspended_results_;
  }
  searchDisplayController_->setActive(true);
  if (resumed) {
    // Beginning the search brings up the keyboard, which would stand before the restored hits.
    searchBar_->textField().resignFirstResponder();
    searchDisplayController_->searchResultsTableView().reloadData();
  }
  // Emptied once used, or a later appearance would take the old text for a search to resume.
  suspended_text_.clear();
  suspended_results_ = nlohmann::json::array();
}

void ChatHistorySearchView::viewWillDisappear(bool animated) {
  ViewController::viewWillDisappear(animated);
  searchBar_->textField().resignFirstResponder();
  // The search layer lies over the whole window: it ends while another
  // screen shows, keeping the text and the hits for the return.
  if (searchDisplayController_->isActive()) {
    // Text and hits are copied before the search ends. The flag then makes
    // searchDisplayControllerWillEndSearch return early, so that it neither clears the hits nor
    // raises the generation as it does for a real end.
    suspended_text_ = searchBar_->text();
    suspended_results_ = searchResults_;
    suspending_ = true;
    searchDisplayController_->setActive(false);
    suspending_ = false;
  }
  history_load_.cancel();
  // The cancelled pull would have reset the loading state itself. Left set, isLoading_ would block
  // further pulls in scrollViewDidScroll.
  if (isLoading_) hideLoadingCell();
}

void ChatHistorySearchView::initBackground() {
  const Rect b = view()->bounds();
  background_ = std::make_shared<ImageView>(Rect(0, 0, b.width(), b.height()));
  background_->clipsToBounds = true;
  background_->contentMode = ContentMode::ScaleAspectFill;
  background_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  // Only once the user has chosen a background: the conversation's own,
  // the common one, or the bundle's.
  if (UserDefaults::getUserDefaults().objectForKey(kSearchBackgroundChangedKey)) {
    background_->image = conv::chatBackgroundPicture(convId);
  }
  view()->addSubview(background_);
}

// Counts each UTF-16 unit once and each ideograph once more: two letters and two ideographs give 4
// + 2 = 6. A character outside the basic plane is two units and so counts two.
int ChatHistorySearchView::lenghtWithString(const std::string& text) {
  const std::u16string units = toUtf16(text);
  int width = static_cast<int>(units.size());
  for (char16_t c : units) width += isTitleIdeograph(c) ? 1 : 0;
  return width;
}

// Shortens a long group name but keeps the member count whole. "Engineering" with 12 members has
// width 11, more than 8, and becomes "Engineer...(12)"; five ideographs have width 10 and keep
// their first four. A name of exactly 8 is not cut.
std::string ChatHistorySearchView::groupTitle(const std::string& name, int members) {
  const std::string count = "(" + std::to_string(members) + ")";
  if (lenghtWithString(name) <= kTitleWidth) return name + count;
  // The characters before the one that takes the width past 8.
  const std::u16string units = toUtf16(name + count);
  int sum = 0;
  size_t kept = 0;
  for (; kept < units.size(); ++kept) {
    sum += isTitleIdeograph(units[kept]) ? 2 : 1;
    if (sum > kTitleWidth) break;
  }
  // A character outside the basic plane is two units: the cut never falls
  // between them.
  if (kept > 0 && kept < units.size() && units[kept - 1] >= 0xD800 && units[kept - 1] <= 0xDBFF) --kept;
  if (kept <= kTitleShortestCut) return name + count;
  return toUtf8(units.substr(0, kept)) + "..." + count;
}

// The label is wider than its container and starts left of it: it reaches from -13 to 147 over a
// width of 120.
std::shared_ptr<View> ChatHistorySearchView::groupTitleView(const std::string& text) {
  auto label = std::make_shared<Label>(Rect(-13, 0, 160, 44));
  label->text = text;
  label->textColor = Color::white();
  label->font = Font::boldSystemFont(20);
  label->textAlignment = TextAlignment::Center;
  label->backgroundColor = Color::rgb255(40, 83, 142);
  auto container = std::make_shared<View>(Rect(0, 0, 120, 44));
  container->addSubview(label);
  return container;
}

void ChatHistorySearchView::initTitle() {
  // A title view left from an earlier call would stand in place of the plain title set below.
  navigationItem().titleView.reset();
  if (talkType != 1) {
    setTitle(convName);
    return;
  }
  // Only type 1 shows a member count, read from the store when the view loads; it is not refreshed
  // afterwards.
  const int n = OrvixDAO::getDatabase()->getAllConvEmpNumByConvId(convId);
  const std::string text = groupTitle(convName, n);
  navigationItem().titleView = groupTitleView(text);
  setTitle(text);
}

// --- the record list ---

void ChatHistorySearchView::prepare(ConvRecord& record) {
  conv::talkSessionUtil::setPropertyOfConvRecord(record);
  // A row shows a download only while one really runs for its message.
  conv::talkSessionUtil2::getTalkSessionUtil().setDownloadPropertyOfRecord(record);
}

void ChatHistorySearchView::getRecordsByConvId() {
  auto db = OrvixDAO::getDatabase();
  // Each opening fetches the missing files of what it shows.
  if (fetches_) fetches_->started.clear();
  // The newest page, read by position (no offset walks a long history and
  // nothing counts it): one record more tells whether older ones wait.
  convRecordArray_ = db->getConvRecordsBeforeAndLimit(convId, std::nullopt, conv::kChatPageRecords + 1);
  // The list runs from oldest to newest, so the surplus record is the first one. With a page of
  // 20, 21 records read mean older ones wait, and the first is dropped to come again with the next
  // page.
  older_in_store_ = convRecordArray_.size() > static_cast<size_t>(conv::kChatPageRecords);
  if (older_in_store_) convRecordArray_.erase(convRecordArray_.begin());
  // Not the conversation's real total: the records held, plus one when older ones wait.
  totalCount_ = static_cast<int32_t>(convRecordArray_.size()) + (older_in_store_ ? 1 : 0);
  for (size_t i = 0; i < convRecordArray_.size(); ++i) {
    convRecordArray_[i]->isTimeDisplay = false;
    conv::setTimeDisplay(convRecordArray_, static_cast<int>(i));
    prepare(*convRecordArray_[i]);
  }
  chatHistoryTable_->reloadData();
  if (!convRecordArray_.empty()) {
    // With the loading row at 0, the last of 20 records is at row 20, so the size itself is the
    // row.
    chatHistoryTable_->scrollToRowAtIndexPath({0, static_cast<int>(convRecordArray_.size())},
                                              TableViewScrollPosition::Bottom, false);
  }
}

// Reads the page that ends just before the oldest record held, found by that record's time and id.
// With an empty list nothing is read, but the loading state is still cleared below.
void ChatHistorySearchView::getHistoryRecord() {
  auto db = OrvixDAO::getDatabase();
  store::RecordList page;
  if (!convRecordArray_.empty()) {
    const auto& oldest = *convRecordArray_.front();
    page = db->getConvRecordsBeforeAndLimit(convId, std::make_pair(oldest.msg_time.get(), oldest.msgId.get()),
                                            conv::kChatPageRecords + 1);
  }
  older_in_store_ = page.size() > static_cast<size_t>(conv::kChatPageRecords);
  if (older_in_store_) page.erase(page.begin());
  const int n = static_cast<int>(page.size());
  convRecordArray_.insert(convRecordArray_.begin(), page.begin(), page.end());
  totalCount_ = static_cast<int32_t>(convRecordArray_.size()) + (older_in_store_ ? 1 : 0);
  // Runs one past the new records, to the one that was first until now: it has a record before it
  // for the first time, so its time mark is worked out again. Only the new records need prepare.
  for (int i = 0; i <= n && i < static_cast<int>(convRecordArray_.size()); ++i) {
    convRecordArray_[static_cast<size_t>(i)]->isTimeDisplay = false;
    conv::setTimeDisplay(convRecordArray_, i);
    if (i < n) prepare(*convRecordArray_[static_cast<size_t>(i)]);
  }
  // Taken before the reload, while the table still has its old height.
  const double oldHeight = chatHistoryTable_->contentSize().height;
  chatHistoryTable_->reloadData();
  hideLoadingCell();
  // Moves the view down by the height added, so the records being read stay in place, less 20 so
  // that the edge of the new ones shows. A list growing from 1000 to 1600 is set to 580.
  if (n > 0) chatHistoryTable_->setContentOffset(Point{0, chatHistoryTable_->contentSize().height - oldHeight - 20});
}

void ChatHistorySearchView::hideLoadingCell() {
  loadingIndic_->hidden = true;
  loadingIndic_->stopAnimating();
  isLoading_ = false;
}

void ChatHistorySearchView::scrollViewDidScroll(ScrollView& scroll) {
  // The results table has the same delegate, and its scrolling must not load history.
  if (&scroll != chatHistoryTable_.get()) return;
  // A negative offset means the list is pulled below its top. One pull reports many scroll steps,
  // and isLoading_ lets only the first start a load.
  if (!older_in_store_ || scroll.contentOffset().y >= 0 || isLoading_) return;
  isLoading_ = true;
  loadingIndic_->hidden = false;
  loadingIndic_->startAnimating();
  // The handle is kept so that viewWillDisappear can cancel a pull that has not run yet.
  history_load_ = platform::RunLoop::main().performAfterDelay(searchViewSeconds(conv::kHistoryPullDelaySeconds), this,
                                                              [this] { getHistoryRecord(); });
}

// --- search ---

void ChatHistorySearchView::searchBarTextDidChange(SearchBar&, const std::string& value) {
  // Typing starts no search; only the search button does. Emptying the text, or leaving only what
  // trimString removes, clears the hits at once.
  searchStr_ = StringUtil::trimString(value);
  if (searchStr_.empty()) {
    ++search_generation_;  // a search still running no longer shows
    searchResults_ = nlohmann::json::array();
    searchDisplayController_->searchResultsTableView().reloadData();
  }
}

void ChatHistorySearchView::searchBarSearchButtonClicked(SearchBar& bar) {
  searchStr_ = StringUtil::trimString(bar.text());
  // The length is taken after trimming and in UTF-16 units, so an emoji outside the basic plane
  // counts as two.
  if (utf16Length(searchStr_) < conv::kHistorySearchMinLength) {
    UserTipsUtil::showSearchTip();
    return;
  }
  bar.textField().resignFirstResponder();
  auto& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(searchViewText("searching"));
  indicator.showSpinner();
  indicator.show();
  searchChatHistory();
}

void ChatHistorySearchView::searchChatHistory() {
  if (!search_queue_) search_queue_ = std::make_unique<platform::SerialQueue>("search chatHistory");
  // Each search takes a new number, which makes the answers of all earlier ones outdated.
  const uint64_t generation = ++search_generation_;
  searching_ = true;
  // Copied for the queue, because the main thread may change the fields while the search runs.
  const std::string id = convId, value = searchStr_;
  const int32_t type = talkType;
  std::weak_ptr<bool> alive = alive_;
  search_queue_->async([this, alive, generation, id, value, type] {
    nlohmann::json rows = nlohmann::json::array();
    // Without a database the empty array is delivered as the answer, so the searching indicator
    // still goes away.
    if (auto query = QueryDAO::getDatabase()) rows = query->searchConvRecordsInConvWithSearchStrWithConvType(id, value, type);
    platform::RunLoop::main().post([this, alive, generation, rows = std::move(rows)]() mutable {
      auto live = alive.lock();
      if (!live || !*live) return;
      showSearchResults(generation, std::move(rows));
    });
  });
}

void ChatHistorySearchView::showSearchResults(uint64_t generation, nlohmann::json rows) {
  // Comes before the generation test: emptying the text outdates a running search without starting
  // another, and the indicator would otherwise stay up.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  // Only the answer of the latest search shows: an older one that comes
  // late would list another text's hits.
  if (generation != search_generation_) return;
  searching_ = false;
  // The table takes its row count from the size, so anything but an array is replaced: an object
  // with three fields would otherwise count as three rows.
  searchResults_ = rows.is_array() ? std::move(rows) : nlohmann::json::array();
  TableView& results = searchDisplayController_->searchResultsTableView();
  results.reloadData();
  searchDisplayController_->setSearchResultsTitle(searchResults_.empty() ? searchViewText("no_search_result") : "");
}

void ChatHistorySearchView::searchBarCancelButtonClicked(SearchBar&) {
  // Not a suspension, so the end callback clears the hits before the screen is left.
  searchDisplayController_->setActive(false);
  backButtonPressed();
}

void ChatHistorySearchView::searchDisplayControllerWillEndSearch(SearchDisplayController& d) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  // The cover goes in both cases; the lines after the test are only for a search that really ends.
  hideView_->removeFromSuperview();
  if (suspending_) return;
  ++search_generation_;
  searching_ = false;
  searchResults_ = nlohmann::json::array();
  d.searchResultsTableView().reloadData();
}

// --- the cover over the list ---

// The search display gives the bar's field the keyboard as it begins.
void ChatHistorySearchView::searchDisplayControllerWillBeginSearch(SearchDisplayController&) {
  SearchBarScreen screen(searchBar_.get());
  UIAdapterUtil::customCancelButton(screen);
}

void ChatHistorySearchView::searchDisplayControllerDidBeginSearch(SearchDisplayController&) {
  // The cover is clear, so the records stay visible under it while the search mode has no results
  // table to show.
  if (!searchDisplayController_->isShowingSearchResults()) view()->addSubview(hideView_);
}

void ChatHistorySearchView::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController&,
                                                                                  TableView&) {
  searchDisplayController_->setSearchResultsTitle("");
  hideView_->removeFromSuperview();
}

void ChatHistorySearchView::searchDisplayControllerDidHideSearchResultsTableView(SearchDisplayController&,
                                                                                 TableView&) {
  // The results table also hides when the search itself ends; the cover returns only while the
  // search goes on.
  if (searchDisplayController_->isActive()) view()->addSubview(hideView_);
}

// --- tables ---

int ChatHistorySearchView::tableViewNumberOfRowsInSection(TableView& t, int) {
  if (isResults(t)) return static_cast<int>(searchResults_.size());
  // The loading row is counted even when no older records wait or the list is empty.
  return static_cast<int>(convRecordArray_.size()) + 1;
}

double ChatHistorySearchView::tableViewHeightForRowAtIndexPath(TableView& t, IndexPath ip) {
  if (isResults(t)) return conv::kHistorySearchRowHeight;
  const int i = ip.row - 1;
  // Also answers for a row past the last record, in step with the cell method, which gives the
  // loading cell for the same rows.
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return kSearchLoadingRowHeight;
  return conv::chatRowHeight(*convRecordArray_[static_cast<size_t>(i)]);
}

TableViewCellPtr ChatHistorySearchView::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  if (isResults(t)) {
    auto cell = std::dynamic_pointer_cast<chatRecordCell>(t.dequeueReusableCellWithIdentifier(kResultCellId));
    if (!cell) cell = std::make_shared<chatRecordCell>(TableViewCellStyle::Default, kResultCellId);
    cell->selectionStyle = TableViewCellSelectionStyle::Gray;
    if (ip.row >= 0 && static_cast<size_t>(ip.row) < searchResults_.size()) {
      cell->bodyView().specialStr = searchBar_->text();
      cell->configCellWithConvRecord(searchResults_[static_cast<size_t>(ip.row)]);
    }
    return cell;
  }
  const int i = ip.row - 1;
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) {
    auto cell = t.dequeueReusableCellWithIdentifier("search_loading_row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "search_loading_row");
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    // Moved only when it sits in another cell, since the table may give a different cell for the
    // loading row after a reload.
    if (loadingIndic_->superview() != &cell->contentView()) {
      loadingIndic_->removeFromSuperview();
      cell->contentView().addSubview(loadingIndic_);
    }
    return cell;
  }
  auto& record = *convRecordArray_[static_cast<size_t>(i)];
  // The callback is empty: unlike on the history screen, no tap gestures are added to these rows.
  auto cell = conv::makeChatRow(t, record, talkType, conv::ReceiptTipsTaps::OwnOnly, [](TableViewCell&) {});
  conv::showHistoryTransferViews(record, *cell);
  // Building the row is what starts the download, so files are fetched only for rows the table
  // asks for, not for the whole page.
  fetchMissing(record, *cell);
  return cell;
}

void ChatHistorySearchView::tableViewWillDisplayCellForRowAtIndexPath(TableView& t, TableViewCell& cell, IndexPath ip) {
  UIAdapterUtil::removeBackground(cell);
  // The row is laid out by now: a received clip not yet heard shows its
  // dot, as in the chat.
  const int i = ip.row - 1;
  if (isResults(t) || i < 0 || i >= static_cast<int>(convRecordArray_.size())) return;
  const ConvRecord& record = *convRecordArray_[static_cast<size_t>(i)];
  if (record.msg_type.get() != 2) return;
  // With an error code the check does not throw; a path that cannot be examined counts as absent.
  std::error_code ec;
  conv::showUnheardDot(cell, record, std::filesystem::exists(conv::talkSessionUtil::getAudioPath(record), ec));
}

void ChatHistorySearchView::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  t.deselectRowAtIndexPath(ip, true);
  // Rows of the record list are only deselected; a hit alone leads on.
  if (!isResults(t) || ip.row < 0 || static_cast<size_t>(ip.row) >= searchResults_.size()) return;
  auto* nav = navigationController();
  if (!nav) return;
  auto history = ChatHistoryView::getTalkSession();
  history->convId = convId;
  history->convName = convName;
  history->talkType = talkType;
  history->fromType = 5;
  auto hit = std::make_shared<Conversation>();
  hit->conv_id = convId;
  auto record = std::make_shared<ConvRecord>();
  // The record carries nothing but the id of the hit, 0 if the row has none. The conversation
  // around it tells the history screen which message was chosen.
  record->msgId = hitId(searchResults_[static_cast<size_t>(ip.row)]);
  hit->last_record = record;
  history->fromConv = hit;
  history->needUpdateTag = 1;
  nav->pushViewController(history, true);
}

// --- navigation ---

void ChatHistorySearchView::backButtonPressed() {
  auto* nav = navigationController();
  if (!nav) return;
  // Goes through the stack from its root and returns to the first chat page, past any screens
  // between. With no such page the button does nothing.
  for (const auto& screen : nav->viewControllers()) {
    // The chat screen is the one page that opens chats.
    if (dynamic_cast<conv::OpenableChat*>(screen.get())) {
      nav->popToViewController(screen.get(), true);
      return;
    }
  }
}

void ChatHistorySearchView::rightButtonPress() {
  // Steps back a single screen, whichever it is, where the left button looks for the chat.
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}
