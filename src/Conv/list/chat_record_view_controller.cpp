/*
 * Lists the stored chats page by page, with search by name, opening and deletion. loadData
 * recounts the chats and settles the current page, readPage fills item_array_, and the paging
 * buttons move cur_page_ and read again. The same object serves the main table and the search
 * results table, and isResults decides which list a row number belongs to. A search queries on a
 * worker queue and hands its result to the main run loop, where alive_ tells whether the screen
 * still exists.
 */
#include "Conv/list/chat_record_view_controller.h"

#include "Conv/list/last_record_view.h"

#include <cmath>

#include "Conv/list/action_button.h"
#include "Conv/list/broadcast_list_view_controller.h"
#include "Conv/list/contact_view_controller.h"
#include "Conv/chat_opener.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/tab_bar_controller.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conversation.h"
#include "store/records/emp.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

// The chats tab of the portal's tab shell (not necessarily its first tab).
contactViewController* chatsTabOf(ViewController& screen) {
  // Looks at each tab itself and, if it is a navigation stack, at the stack's root, so the chats
  // tab is found even with other screens pushed over it. Without a tab shell or a matching tab the
  // result is null.
  TabBarController* tabs = screen.tabBarController();
  if (!tabs) return nullptr;
  for (const auto& tab : tabs->viewControllers()) {
    if (auto* found = dynamic_cast<contactViewController*>(tab.get())) return found;
    auto* nav = dynamic_cast<NavigationController*>(tab.get());
    if (!nav || nav->viewControllers().empty()) continue;
    if (auto* found = dynamic_cast<contactViewController*>(nav->viewControllers().front().get())) return found;
  }
  return nullptr;
}

std::shared_ptr<Button> makePagingButton(double x, int tag, std::function<void()> action, void* owner) {
  auto b = std::make_shared<ActionButton>();
  b->setFrame(Rect(x, 10, 40, 30));
  b->tag = tag;
  static const char* names[] = {"first_page", "previous_page", "next_page", "last_page"};
  // The tag picks the name by its distance from kFastPreTag, so the four tags must be consecutive
  // and in the order of this array.
  b->accessibilityLabel = names[tag - chatRecordViewController::kFastPreTag];
  b->addTarget([action](Control&) { action(); }, kTouchUpInside, owner);
  b->setEnabled(false);  // its picture, until the page count is known
  return b;
}

}  // namespace

// configCell must run first: it fills the name label, whose text and frame are used here, and it
// also hides the record line, which is shown again at the end.
void chatRecordSearchCell::configCellAndSearchStr(Conversation& conv, const std::string& searchStr) {
  configCell(conv);
  // The name is drawn by a record line that marks every occurrence of the
  // searched text, whatever its case; one line serves the cell's life.
  Label& name = nameLabel();
  if (!conv_name_label_) conv_name_label_ = std::make_shared<LastRecordView>(name.frame());
  name.hidden = true;
  conv_name_label_->setFrame(name.frame());
  conv_name_label_->specialColor = Color{63 / 255.0, 180.8 / 255.0, 8 / 255.0, 1};
  conv_name_label_->specialStr = searchStr;
  conv_name_label_->msgBody = name.text;
  conv_name_label_->textFont = Font::systemFont(16.5);
  conv_name_label_->textColor = Color::darkGray();
  conv_name_label_->maxWidth = getContentWidth() - 2;
  conv_name_label_->display();
  // A reused cell already has the line in place, so it is added just once.
  if (conv_name_label_->superview() != &cellView()) cellView().addSubview(conv_name_label_);
  conv_name_label_->hidden = false;
}

void chatRecordSearchCell::configCell(Conversation& conv) {
  // The row of the list without the swipe menu of the chats tab.
  cellView().setFrame(Rect(0, 0, bounds().width(), 64));
  configLogo(conv);
  configConvName(conv);
  configTime(conv);
  configDetail(conv);
  configRcvFlagView(conv);
  // A row of the list itself shows its name label again.
  nameLabel().hidden = false;
  if (conv_name_label_) conv_name_label_->hidden = true;
}

chatRecordViewController::chatRecordViewController() = default;

// Results already posted to the main loop may run after this, and the alert may still be open.
// Clearing alive_ turns the posted results away, and dropping the completion silences the alert.
chatRecordViewController::~chatRecordViewController() {
  *alive_ = false;
  // Waits for a running query, so the destructor can block for as long as that query takes.
  waitForSearch();
  if (delete_alert_) delete_alert_->completion = nullptr;
}

// The order counts: the database is needed by loadData, the table is placed under the search bar,
// and the paging controls must exist before loadData sets their state.
void chatRecordViewController::viewDidLoad() {
  db_ = OrvixDAO::getDatabase();
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setBackGroundColorOfController(*this);
  setTitle(util::ui::localized("conv_records"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(util::ui::localized("back"), *this,
                                                                [this] { backButtonPress(); });
  initSearch();
  initBottomView();
  // The list is taller only on the 4-inch screen's mode; any other screen
  // keeps the short list above the paging bar.
  const Size px = Screen::pixelSize();
  const double h = px.width == 640 && px.height == 1136 ? 412 : 324;
  table_ = std::make_shared<TableView>(Rect(0, search_bar_->frame().height(), view()->bounds().width(), h),
                                       TableViewStyle::Plain);
  table_->setDataSource(this);
  table_->setDelegate(this);
  table_->showsVerticalScrollIndicator = false;
  table_->backgroundColor = Color::clear();
  UIAdapterUtil::setExtraCellLineHidden(*table_);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(*table_);
  view()->addSubview(table_);
  // Makes the first loadData open the last page instead of page 1.
  first_load_ = true;
  need_roll_to_top_ = true;
  loadData();
}

// This screen is data source and delegate of the results table as well as of the main one, so the
// table methods must ask isResults before they use a row number.
void chatRecordViewController::initSearch() {
  search_bar_ = std::make_shared<SearchBar>(Rect(0, 0, view()->bounds().width(), 44));
  search_bar_->delegate = this;
  UIAdapterUtil::removeBorderOfSearchBar(*search_bar_);
  view()->addSubview(search_bar_);
  search_display_ = std::make_unique<SearchDisplayController>(search_bar_, this);
  search_display_->delegate = this;
  search_display_->setSearchResultsDataSource(this);
  search_display_->setSearchResultsDelegate(this);
  UIAdapterUtil::setExtraCellLineHidden(search_display_->searchResultsTableView());
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(search_display_->searchResultsTableView());
  search_results_.clear();
}

void chatRecordViewController::initBottomView() {
  const double w = view()->frame().width();
  // Places the bar from the bottom of the view: a height of 568 gives 568 - 93 = 475, or 455 when
  // the further 20 come off.
  double y = std::floor(view()->frame().height() - 44 - 44 - 5);
  if (!UIAdapterUtil::isBefore7()) y -= 20;
  auto bar = std::make_shared<View>(Rect(0, y, w, 50));
  bar->backgroundColor = Color{0.972549, 0.972549, 0.972549, 1};
  view()->addSubview(bar);
  fastpre_button_ = makePagingButton(0, kFastPreTag, [this] { fastpreAction(); }, this);
  pre_button_ = makePagingButton(60, kPreTag, [this] { preAction(); }, this);
  next_button_ = makePagingButton(w - 100, kNextTag, [this] { nextAction(); }, this);
  fastnext_button_ = makePagingButton(w - 40, kFastNextTag, [this] { fastnextAction(); }, this);
  for (auto& b : {fastpre_button_, pre_button_, next_button_, fastnext_button_}) bar->addSubview(b);
  // The label lies on the view and not on the bar, hence the bar's y in its frame. It fills the
  // gap between the previous button, which ends at 100, and the next button, which starts at w -
  // 100.
  page_label_ = std::make_shared<Label>(Rect(100, y + 10, w - 200, 30));
  page_label_->backgroundColor = Color::clear();
  page_label_->font = Font::systemFont(17);
  page_label_->textAlignment = TextAlignment::Center;
  view()->addSubview(page_label_);
}

// Null for an unknown tag, and for any tag before initBottomView has run.
Button* chatRecordViewController::pagingButton(int tag) const {
  switch (tag) {
    case kFastPreTag: return fastpre_button_.get();
    case kPreTag: return pre_button_.get();
    case kNextTag: return next_button_.get();
    case kFastNextTag: return fastnext_button_.get();
    default: return nullptr;
  }
}

// Also refreshes total_count_, which loadData and setButtonEnable read. The division rounds up:
// kPageSize + 1 chats give 2 * kPageSize / kPageSize = 2 pages. No chats give 0, which loadData
// shows as one empty page.
int chatRecordViewController::getNowPageCount() {
  total_count_ = db_ ? db_->getAllConvCount() : 0;
  if (total_count_ < 0) total_count_ = 0;
  return (total_count_ + kPageSize - 1) / kPageSize;
}

// Relies on cur_page_ and total_page_ being settled beforehand. Without a database the page is
// empty.
void chatRecordViewController::readPage() {
  item_array_ = db_ ? db_->getConvsOfPageAndAllPageNum(cur_page_, total_page_) : store::ConvList{};
}

// Recounts, picks the page, reads it and updates the label and buttons. It serves both the first
// load and the reload after a deletion. An empty store shows as "1/1" with all the buttons off.
void chatRecordViewController::loadData() {
  total_page_ = getNowPageCount();
  if (total_count_ == 0) {
    cur_page_ = 1;
    total_page_ = 1;
    item_array_.clear();
    if (table_) table_->reloadData();
  } else {
    if (first_load_) {
      cur_page_ = total_page_;
      first_load_ = false;
    } else if (total_page_ < total_page_before_delete_) {
      // Reached when there are fewer pages than before the deletion. If 5 pages became 4, page 5
      // moves to 4, page 4 stays, page 3 goes to 2 and page 1 stays.
      if (cur_page_ > total_page_) {
        cur_page_ = total_page_;
      } else if (cur_page_ > 1 && cur_page_ < total_page_) {
        cur_page_ -= 1;
      }
    }
    // Keeps the page within range also when the count shrank in some other way, so that readPage
    // does not ask for a page past the end.
    if (cur_page_ > total_page_) cur_page_ = total_page_;
    readPage();
    if (table_) table_->reloadData();
  }
  setPageLabelText();
  setButtonEnable();
}

// Reads the current page again and scrolls to its first row. A false need_roll_to_top_ skips the
// scroll once and is then set back to true. Row 0 is scrolled to just when it exists.
void chatRecordViewController::reloadData() {
  readPage();
  if (!table_) return;
  table_->reloadData();
  if (!item_array_.empty() && need_roll_to_top_) {
    table_->scrollToRowAtIndexPath(IndexPath{0, 0}, TableViewScrollPosition::Top, false);
  } else {
    need_roll_to_top_ = true;
  }
}

void chatRecordViewController::setPageLabelText() {
  if (page_label_) page_label_->text = std::to_string(cur_page_) + "/" + std::to_string(total_page_);
}

void chatRecordViewController::setButtons(bool backward, bool forward) {
  // The four buttons are made together, so checking one is enough.
  if (!fastpre_button_) return;
  fastpre_button_->setEnabled(backward);
  pre_button_->setEnabled(backward);
  next_button_->setEnabled(forward);
  fastnext_button_->setEnabled(forward);
}

// Backward needs a page before the current one and forward a page after it: page 1 of 3 enables
// forward, 2 of 3 both, 3 of 3 backward, and 1 of 1 neither.
void chatRecordViewController::setButtonEnable() {
  if (cur_page_ > 1 && cur_page_ < total_page_) {
    setButtons(true, true);
  } else if (cur_page_ == 1 && total_page_ > 1) {
    setButtons(false, true);
  } else if (cur_page_ > 1 && cur_page_ == total_page_) {
    setButtons(true, false);
  } else if ((cur_page_ == 1 && total_page_ == 1) || total_count_ == 0) {
    setButtons(false, false);
  }
}

// The button is enabled just when a page lies before the current one, so there are at least two
// pages and forward can be switched on without a check. fastnextAction relies on the same in the
// other direction.
void chatRecordViewController::fastpreAction() {
  cur_page_ = 1;
  reloadData();
  setPageLabelText();
  setButtons(false, true);
}

void chatRecordViewController::preAction() {
  // Stops at the first page even if the call does not come from an enabled button.
  if (cur_page_ <= 1) return;
  cur_page_ -= 1;
  reloadData();
  setPageLabelText();
  setButtonEnable();
}

void chatRecordViewController::nextAction() {
  if (cur_page_ >= total_page_) return;
  cur_page_ += 1;
  reloadData();
  setPageLabelText();
  setButtonEnable();
}

void chatRecordViewController::fastnextAction() {
  cur_page_ = total_page_;
  reloadData();
  setPageLabelText();
  setButtons(true, false);
}

void chatRecordViewController::backButtonPress() {
  auto* nav = navigationController();
  if (!nav) return;
  // Shown on a stack of its own (the console), going back closes the stack.
  if (nav->viewControllers().size() <= 1) {
    nav->dismissViewControllerAnimated(true);
  } else {
    nav->popViewControllerAnimated(true);
  }
}

void chatRecordViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Undoes the covering done in viewWillDisappear. It comes before the early return, so it happens
  // on each appearance.
  if (search_display_) search_display_->setCovered(false);
  // Set just when a chat with unread messages was opened; after any other return the rows are
  // still right and the database is not read.
  if (!select_index_path_) return;
  readPage();
  if (select_in_results_) {
    // Opened from the search results: the whole page may hold the chat, and
    // the results waiting under the chat show its new unread count too.
    if (table_) table_->reloadData();
    searchChatRecords();
  } else if (table_ && select_index_path_->row < static_cast<int>(item_array_.size())) {
    // Redraws the one row that was opened. The page was just read again and may be shorter, hence
    // the check on the row.
    table_->reloadRowsAtIndexPaths({*select_index_path_}, TableViewRowAnimation::None);
  }
  // Cleared, so that the next appearance does not refresh for the same chat again.
  select_index_path_.reset();
  select_in_results_ = false;
}

void chatRecordViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // A chat opened from the search results lies over them, not under them;
  // the search waits with its text and results until the chat closes.
  if (search_display_) search_display_->setCovered(true);
  if (table_) table_->reloadData();
}

// Compares addresses: the results table is the one object owned by the search controller.
bool chatRecordViewController::isResults(const TableView& t) const {
  return search_display_ && &t == &search_display_->searchResultsTableView();
}

// Picks the list that matches the table and gives null for a row outside it, so callers must check
// before using the result.
std::shared_ptr<Conversation> chatRecordViewController::conversationAt(const TableView& t, IndexPath ip) const {
  const auto& list = isResults(t) ? search_results_ : item_array_;
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= list.size()) return nullptr;
  return list[static_cast<size_t>(ip.row)];
}

int chatRecordViewController::tableViewNumberOfRowsInSection(TableView& t, int) {
  return static_cast<int>(isResults(t) ? search_results_.size() : item_array_.size());
}

TableViewCellPtr chatRecordViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<chatRecordSearchCell>(t.dequeueReusableCellWithIdentifier("Cell"));
  if (!cell) cell = std::make_shared<chatRecordSearchCell>("Cell");
  cell->setFrame(Rect(0, 0, t.bounds().width(), 64));
  if (auto conv = conversationAt(t, ip)) {
    // Both flags are set before the cell is configured, because configuring draws from the
    // conversation.
    conv->displayTime = true;
    conv->displayRcvMsgFlag = true;
    if (isResults(t)) {
      cell->configCellAndSearchStr(*conv, search_bar_ ? search_bar_->text() : "");
    } else {
      cell->configCell(*conv);
    }
  }
  return cell;
}

// Remembers the row when there are unread messages, so that viewWillAppear can refresh the count
// on return. The table is noted as well, since the same row number means another chat in the
// results.
void chatRecordViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  auto conv = conversationAt(t, ip);
  if (conv) {
    if (conv->unread.get() > 0) {
      select_index_path_ = ip;
      select_in_results_ = isResults(t);
    }
    openConversation(conv);
  }
  t.deselectRowAtIndexPath(ip, false);
}

// Types 0 and 1 open the chat page, 5 and 6 the announcement list. Any other type, or a recordType
// other than 0, opens nothing.
void chatRecordViewController::openConversation(const std::shared_ptr<Conversation>& conv) {
  if (!conv || conv->recordType != 0 || !navigationController()) return;
  const int type = conv->conv_type.get();
  if (type == 0 || type == 1) {
    auto talk = conv::chatOpener();
    talk->setTalkType(type);
    talk->setConvId(conv->conv_id.get());
    talk->setNeedUpdateTag(true);
    talk->setFromType(6);
    if (type == 0) {
      // When no employee is attached, the conversation's own title is used and the member list
      // stays empty.
      auto emp = conv->emp.get();
      talk->setTitleStr(emp ? emp->getEmpName() : conv->getConvTitle());
      talk->setConvEmps(emp ? std::vector<std::shared_ptr<Emp>>{emp} : std::vector<std::shared_ptr<Emp>>{});
    } else {
      // A remark takes the place of the group's title when there is one.
      const std::string remark = conv->conv_remark.get();
      talk->setTitleStr(remark.empty() ? conv->conv_title.get() : remark);
      talk->setConvEmps(db_ ? db_->getAllConvEmpBy(conv->conv_id.get()) : std::vector<std::shared_ptr<Emp>>{});
      talk->setLast_msg_id(conv->last_msg_id.get());
    }
    navigationController()->pushViewController(talk->page(), true);
  } else if (type == 5 || type == 6) {
    auto list = std::make_shared<broadcastListViewController>();
    list->setConvId(conv->conv_id.get());
    // Type 5 maps to announcement kind 0 and type 6 to kind 2; deleteConfirmed uses the same
    // mapping.
    list->setBroadcastType(type == 5 ? 0 : 2);
    navigationController()->pushViewController(list, true);
  }
}

void chatRecordViewController::tableViewCommitEditingStyleForRowAtIndexPath(TableView& t,
                                                                           TableViewCellEditingStyle style,
                                                                           IndexPath ip) {
  // Search results cannot be deleted, because the stored row is later looked up in item_array_.
  if (style != TableViewCellEditingStyle::Delete || isResults(t)) return;
  auto conv = conversationAt(t, ip);
  if (!conv) return;
  delete_index_path_ = ip;
  delete_alert_ = AlertView::make(conv->conv_title.get(), util::ui::localized("usual_chat_records_delete"), nullptr,
                                  util::ui::localized("confirm"), {util::ui::localized("cancel")});
  // The completion can be called after the screen has gone, so it checks alive_ before it touches
  // this. Index 0 is the confirming button.
  std::weak_ptr<bool> alive = alive_;
  delete_alert_->completion = [this, alive](int index) {
    if (auto a = alive.lock(); a && *a && index == 0) deleteConfirmed();
  };
  delete_alert_->show();
}

std::string chatRecordViewController::tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, IndexPath) {
  return util::ui::localized("delete");
}

void chatRecordViewController::deleteConfirmed() {
  if (!delete_index_path_ || !db_) return;
  // Counted before anything is deleted; loadData compares its new count with this to see whether a
  // page has disappeared.
  total_page_before_delete_ = getNowPageCount();
  const IndexPath ip = *delete_index_path_;
  delete_index_path_.reset();
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= item_array_.size()) return;
  auto conv = item_array_[static_cast<size_t>(ip.row)];
  // Taken before the deletion, as the count decides afterwards whether the chats tab needs a new
  // total.
  const int unread = conv->unread.get();
  const std::string id = conv->conv_id.get();
  const int type = conv->conv_type.get();
  // Tested before the type, so a conversation with groupType 1 takes this branch whatever its
  // conv_type.
  if (conv->groupType == 1) {
    db_->deleteConvRecordBy(id);
  } else if (type == 5 || type == 6) {
    const int kind = type == 5 ? 0 : 2;
    // Unread announcements are marked read and a count of 0 is announced before they are deleted,
    // so that listeners drop the count while the conversation is still known by its id.
    if (db_->getAllNoReadBroadcastNum(kind) > 0) {
      db_->setAllBroadcastToRead(kind);
      db_->sendNewConvNotificationAndCmdType({{"conv_id", id}, {"unread_msg_count", 0}}, 18);
    }
    db_->deleteAllBroadcast(kind);
  } else {
    db_->deleteConvAndConvRecordsBy(id);
  }
  // The total on the chats tab changes just when the deleted chat had unread messages. Without a
  // chats tab the step is skipped.
  if (unread > 0) {
    if (auto* chats = chatsTabOf(*this)) chats->showNoReadNum();
  }
  need_roll_to_top_ = false;
  loadData();
}

// Rewrites the text of each label lying directly in the results table. When there is none yet, the
// search controller is given the text instead.
void chatRecordViewController::setSearchResultsTitle(const std::string& text) {
  if (!search_display_) return;
  TableView& results = search_display_->searchResultsTableView();
  bool any = false;
  for (auto& sub : results.subviews()) {
    if (auto* label = dynamic_cast<Label*>(sub.get())) {
      label->text = text;
      any = true;
    }
  }
  if (!any) search_display_->setSearchResultsTitle(text);
}

bool chatRecordViewController::searchBarShouldBeginEditing(SearchBar&) {
  // The keyboard must not move the "searching" indicator while a search runs.
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = true;
  return true;
}

void chatRecordViewController::searchDisplayControllerDidBeginSearch(SearchDisplayController&) {
  // Once the search has put up its own cancel button, so that the button
  // goes again with the search.
  UIAdapterUtil::customCancelButton(*this);
}

// Typing does not search; the search button does. Emptying the field drops the old results at
// once, so they do not stay under an empty text.
void chatRecordViewController::searchBarTextDidChange(SearchBar&, const std::string& text) {
  if (!text.empty()) return;
  search_results_.clear();
  if (search_display_) search_display_->searchResultsTableView().reloadData();
}

// The indicator goes up before the query starts, and the result posted to the main loop takes it
// down again.
void chatRecordViewController::searchBarSearchButtonClicked(SearchBar& bar) {
  bar.textField().resignFirstResponder();
  KRVLoadingView::currentIndicator().setCenterMessage(util::ui::localized("searching"));
  KRVLoadingView::currentIndicator().show();
  searchChatRecords();
}

void chatRecordViewController::searchChatRecords() {
  if (!db_ || !search_bar_) return;
  // An earlier query must end before its queue is replaced below. The caller is held up until
  // then.
  waitForSearch();
  search_queue_ = std::make_unique<platform::SerialQueue>("search chatRecords");
  // The text is read here, on the caller's thread. The worker gets copies of the text and the
  // database pointer and does not touch the screen's fields.
  const std::string text = search_bar_->text();
  auto db = db_;
  std::weak_ptr<bool> alive = alive_;
  search_queue_->async([this, db, text, alive] {
    auto found = db->searchChatRecordByConvName(text);
    // search_results_ feeds a table, so it is replaced on the main loop and not on the worker. The
    // screen may have gone by then, which the check of alive_ catches.
    platform::RunLoop::main().post([this, alive, found = std::move(found)]() mutable {
      auto a = alive.lock();
      if (!a || !*a) return;
      search_results_ = std::move(found);
      if (search_display_) search_display_->searchResultsTableView().reloadData();
      // Set after the reload, so that the text goes to the table as it stands for the empty
      // result.
      if (search_results_.empty()) setSearchResultsTitle(util::ui::localized("no_search_result"));
      KRVLoadingView::currentIndicator().hiddenForcibly(true);
    });
  });
}

// Waits for the query alone. The result it posted to the main loop is still to come, so
// search_results_ may be unchanged when this returns.
void chatRecordViewController::waitForSearch() {
  if (search_queue_) search_queue_->drain();
}

void chatRecordViewController::searchDisplayControllerWillShowSearchResultsTableView(SearchDisplayController&,
                                                                                   TableView&) {
  // Blanks the text first, so that an earlier "no result" message does not show while a new search
  // has yet to answer.
  setSearchResultsTitle("");
}

// Gives the indicator back its normal keyboard handling, which searchBarShouldBeginEditing
// switched off, and empties the results so that the next search starts without old rows.
void chatRecordViewController::searchDisplayControllerWillEndSearch(SearchDisplayController& d) {
  KRVLoadingView::currentIndicator().ignoreKeyboardEvent = false;
  search_results_.clear();
  d.searchResultsTableView().reloadData();
}
