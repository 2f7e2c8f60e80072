/*
 * Fills a table with the records of one conversation that match a search text and opens the chat
 * at the one tapped. Each showing reads the records anew and then reloads the table, and the
 * header count, row count and cells all come from that one list. The conversation may be null: the
 * title is then not set and the list stays empty. A tap hands the record to a chat screen prepared
 * by chatOpenerForSearchHit, which is pushed on the navigation controller.
 */
#include "Conv/list/query_result_view_controller.h"

#include "Conv/list/query_result_cell.h"
#include "Conv/chat_opener.h"
#include "platform/ui/navigation_controller.h"
#include "store/conv/query_dao.h"
#include "store/records/conversation.h"
#include "platform/ui/simple_controls.h"
#include "util/StringUtil.h"
#include "util/ui/PSBackButtonUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

QueryResultViewController::QueryResultViewController(std::shared_ptr<Conversation> conv, std::string searchStr)
    : conv_(std::move(conv)), search_str_(std::move(searchStr)) {
  // Reads the member because the parameter has already been moved from.
  if (conv_) setTitle(conv_->getConvTitle());
}

// Only builds the views. The records are loaded in viewWillAppear, which runs after this and again
// on each return to the screen.
void QueryResultViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  table_ = std::make_shared<TableView>(view()->bounds(), TableViewStyle::Plain);
  table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  table_->setDataSource(this);
  table_->setDelegate(this);
  UIAdapterUtil::setExtraCellLineHidden(*table_);
  UIAdapterUtil::alignHeadIconAndCellSeperateLine(*table_);
  view()->addSubview(table_);
  setLeftBtn();
}

void QueryResultViewController::setLeftBtn() {
  back_button_ = UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector(
      StringUtil::getLocalizableString("talk_session"), *this, [this] { backButtonPressed(); });
}

void QueryResultViewController::backButtonPressed() {
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The old rows go first, so a missing database, a null conversation or a failed query all end in
// an empty list and a count of 0, not in stale matches.
void QueryResultViewController::loadRecords() {
  records_.clear();
  if (auto query = QueryDAO::getDatabase(); query && conv_) {
    records_ = query->getSearchResultsByConversationAndSearchStr(*conv_, search_str_).value_or(store::ConvList{});
  }
}

void QueryResultViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // Pushed from the chats tab's search, which hides the bar while it is
  // active: this screen has its title and back button there.
  if (auto* nav = navigationController()) nav->setNavigationBarHidden(false, false);
  // Taken again at each showing, so that a title changed since construction is picked up.
  if (conv_) setTitle(conv_->getConvTitle());
  // Must come before reloadData, because the table's callbacks read records_.
  loadRecords();
  if (table_) table_->reloadData();
  // The back title tells how many messages wait unread.
  if (back_button_) {
    PSBackButtonUtil::showNoReadNumAndButtonAndBtnTitle(0, *back_button_,
                                                        StringUtil::getLocalizableString("talk_session"));
  }
}

// The number is the size of the loaded list, so it agrees with the rows below it.
std::string QueryResultViewController::headerText() const {
  return StringUtil::fillFormat(StringUtil::getLocalizableString("records_num_of_match"),
                                {std::to_string(records_.size()), search_str_});
}

std::shared_ptr<View> QueryResultViewController::tableViewViewForHeaderInSection(TableView& t, int) {
  // The grey band of the chats tab's search headers, with the count.
  auto header = std::make_shared<QueryResultHeaderCell>();
  // The height of 40 is the same as tableViewHeightForHeaderInSection returns; change both
  // together.
  header->setFrame(Rect(0, 0, t.bounds().width(), 40));
  header->configCell(headerText());
  return header;
}

int QueryResultViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(records_.size());
}

TableViewCellPtr QueryResultViewController::tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<QueryResultCell>(t.dequeueReusableCellWithIdentifier("cellID"));
  if (!cell) cell = std::make_shared<QueryResultCell>("cellID");
  // The height of 64 has to agree with tableViewHeightForRowAtIndexPath.
  cell->setFrame(Rect(0, 0, t.bounds().width(), 64));
  // An index outside the list still yields a cell, only without content, since the table needs one
  // back.
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < records_.size()) {
    auto& conv = *records_[static_cast<size_t>(ip.row)];
    // These settings are written into the shared record itself, not into the cell, and so must be
    // in place before the record is handed to the cell.
    conv.displayTime = true;
    conv.displayRcvMsgFlag = false;
    conv.specialStr = search_str_;
    cell->configSearchResultCell(conv);
    // A record row shows its time beside the name.
    cell->configTime(conv);
  }
  return cell;
}

std::shared_ptr<conv::OpenableChat> chatOpenerForSearchHit(const Conversation& conv) {
  auto talk = conv::chatOpener();
  talk->setTalkType(conv.conv_type.get());
  talk->setConvId(conv.conv_id.get());
  talk->setNeedUpdateTag(true);
  talk->setTitleStr(conv.getConvTitle());
  // If the members cannot be had, the chat is given an empty list.
  talk->setConvEmps(conv.getConvEmps().value_or(std::vector<std::shared_ptr<Emp>>{}));
  return talk;
}

void QueryResultViewController::tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) {
  // Comes before the checks, so the row loses its selection even when no chat can be opened.
  t.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= records_.size() || !navigationController()) return;
  // Holding a shared pointer keeps the record alive here even if records_ is refilled in the
  // meantime.
  auto conv = records_[static_cast<size_t>(ip.row)];
  auto talk = chatOpenerForSearchHit(*conv);
  // The chat opens at the chosen message (its record rides in last_record).
  talk->setFromConv(conv);
  talk->setFromType(5);
  navigationController()->pushViewController(talk->page(), true);
}
