// The chat's message list: its records read page by page from the store,
// new records put at its end, and its table's rows (the loading row on
// top, a record's row with the taps its parts add).
#include "Conv/talk_session_view_controller.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>

#include "Conv/chat/chat_forwarding.h"
#include "Conv/chat/chat_row.h"
#include "Conv/chat/file_messages.h"
#include "Conv/chat/mass_chat.h"
#include "Conv/chat/people_gestures.h"
#include "Conv/chat/picture_sending.h"
#include "Conv/chat/search_hit_page.h"
#include "Conv/chat/voice_input.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_internal.h"
#include "Conv/talk_session_util2.h"
#include "platform/checked_numbers.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/side/robot_dao.h"
#include "util/LogUtil.h"

using namespace platform::ui;

namespace {

// A file copy waiting for the file service's check.
constexpr int32_t kCopyAwaitingCheck = 6;
constexpr double kLoadingRowHeight = 40;

// The peer's id of a single chat: its decimal user id, nothing otherwise.
std::optional<int32_t> peerIdOf(const std::string& convId) {
  if (convId.empty() || convId.size() > 10 ||
      !std::all_of(convId.begin(), convId.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  const long long id = platform::integerInText<long long>(convId, 0);
  if (id <= 0 || id > INT32_MAX) return std::nullopt;
  return static_cast<int32_t>(id);
}

}  // namespace

void talkSessionViewController::clearRecords() {
  for (auto& [id, deadline] : send_deadlines_) deadline.cancel();
  send_deadlines_.clear();
  list_.convRecordArray.clear();
  list_.rowHeights.clear();
  list_.totalCount = list_.loadCount = list_.limit = list_.offset = 0;
  list_.loadedConvId.clear();
  if (chatTableView_) chatTableView_->reloadData();
}

std::shared_ptr<ConvRecord> talkSessionViewController::getConvRecordByMsgId(const std::string& msgId) {
  // A mass message's records have ids of their own store.
  if (isMass()) return MassDAO::getDatabase()->getConvRecordByMsgId(msgId);
  return orvix()->getConvRecordByMsgId(msgId);
}

void talkSessionViewController::prepareRecord(ConvRecord& record) {
  // A file copy waits (6) for the service's check only while a queue of
  // this run holds it; one that an earlier run left waiting, because it
  // ended before the check, is failed, and its mark offers the resend.
  if (record.msg_flag.get() == 0 && record.send_flag.get() == kCopyAwaitingCheck && !isMass()) {
    const int32_t id = record.msgId.get();
    if (!forwarding_->queues(id)) {
      record.send_flag = chat_internal::kStateUploadFailed;
      orvix()->updateSendFlagByMsgIdAndSendFlag(std::to_string(id), chat_internal::kStateUploadFailed);
    }
  }
  conv::talkSessionUtil::setPropertyOfConvRecord(record);
  // A download or upload that runs for the message (started here before,
  // or from another screen) goes on showing on the record read anew. The
  // lists hold main-store records: a mass record of the same number is
  // another message.
  if (!isMass()) {
    auto& lists = conv::talkSessionUtil2::getTalkSessionUtil();
    lists.setDownloadPropertyOfRecord(record);
    lists.setUploadPropertyOfRecord(record);
  }
  list_.rowHeights.erase(record.msgId.get());
}

// Pages are read by their place before the oldest record shown, so opening
// or paging a conversation of any length reads one page. list_.totalCount is
// what is loaded plus one while older records remain (counting the store
// would read every record); list_.offset 0 means the oldest record is loaded.
void talkSessionViewController::loadPageBefore(const std::shared_ptr<ConvRecord>& oldest,
                                               std::vector<std::shared_ptr<ConvRecord>>& page) {
  if (isMass()) {
    // The mass store pages by place from the oldest record.
    auto mass = MassDAO::getDatabase();
    const int32_t end = oldest ? list_.offset : (convId_.empty() ? 0 : mass->getConvRecordCountBy(convId_));
    const int32_t from = std::max(0, end - conv::kChatPageRecords);
    page = end > 0 ? mass->getConvRecordByAndLimitAndOffset(convId_, end - from, from) : store::RecordList{};
    list_.limit = static_cast<int32_t>(page.size());
    list_.offset = from;
    return;
  }
  std::optional<std::pair<std::string, int32_t>> before;
  if (oldest) before = std::make_pair(oldest->msg_time.get(), oldest->msgId.get());
  page = convId_.empty() ? store::RecordList{}
                         : orvix()->getConvRecordsBeforeAndLimit(convId_, before, conv::kChatPageRecords + 1);
  const bool more = page.size() > static_cast<size_t>(conv::kChatPageRecords);
  if (more) page.erase(page.begin());
  list_.limit = static_cast<int32_t>(page.size());
  list_.offset = more ? 1 : 0;
}

void talkSessionViewController::getRecordsByConvId() {
  // The list of the conversation on show read again (a burst of offline
  // messages, a picker's refresh) keeps what is being typed: the stored
  // draft is taken up only when the list is first filled for this
  // conversation.
  const bool keepTyping = isAppeared() && !convId_.empty() && list_.loadedConvId == convId_;
  list_.historyLoad.cancel();
  list_.isLoading = false;
  list_.convRecordArray.clear();
  list_.rowHeights.clear();
  list_.loadedConvId = convId_;
  // A chat with a robot opens with the robot's greeting as its newest
  // received record.
  if (talkType_ == 0) {
    if (auto robot = peerIdOf(convId_); robot && RobotDAO::getDatabase()->isRobotUser(*robot)) {
      RobotDAO::getDatabase()->initGreetingsWithRobotIdAndRobotName(*robot, titleStr_);
    }
  }
  loadPageBefore(nullptr, list_.convRecordArray);
  conv::talkSessionUtil::FileCheckPass pass;
  for (size_t i = 0; i < list_.convRecordArray.size(); ++i) {
    conv::setTimeDisplay(list_.convRecordArray, static_cast<int>(i));
    prepareRecord(*list_.convRecordArray[i]);
  }
  list_.loadCount = static_cast<int32_t>(list_.convRecordArray.size());
  list_.totalCount = list_.loadCount + (list_.offset > 0 ? 1 : 0);
  chatTableView_->reloadData();
  if (!list_.convRecordArray.empty()) scrollToEnd();
  list_.lastScrollY = chatTableView_->contentOffset().y;
  if (keepTyping) {
    setFooterView();
  } else {
    initDraft();
  }
}

void talkSessionViewController::getHistoryRecord() {
  if (convId_ != list_.loadedConvId || list_.convRecordArray.empty()) {
    hideLoadingCell();
    return;
  }
  store::RecordList older;
  loadPageBefore(list_.convRecordArray.front(), older);
  list_.convRecordArray.insert(list_.convRecordArray.begin(), older.begin(), older.end());
  conv::talkSessionUtil::FileCheckPass pass;
  for (size_t i = 0; i < older.size(); ++i) {
    conv::setTimeDisplay(list_.convRecordArray, static_cast<int>(i));
    prepareRecord(*list_.convRecordArray[i]);
  }
  list_.loadCount = static_cast<int32_t>(list_.convRecordArray.size());
  list_.totalCount = list_.loadCount + (list_.offset > 0 ? 1 : 0);
  const double h0 = chatTableView_->contentSize().height;
  const double y0 = chatTableView_->contentOffset().y;
  chatTableView_->reloadData();
  hideLoadingCell();
  const double h1 = chatTableView_->contentSize().height;
  // The rows the user was looking at stay where they were, with a little
  // of the new page showing above them.
  chatTableView_->setContentOffset(Point{0, std::max(0.0, h1 - h0 + std::max(0.0, y0) - 20)});
  list_.lastScrollY = chatTableView_->contentOffset().y;
}

void talkSessionViewController::hideLoadingCell() {
  loadingIndic_->stopAnimating();
  loadingIndic_->hidden = true;
  list_.isLoading = false;
}

void talkSessionViewController::scrollViewDidScroll(ScrollView& scroll) {
  if (&scroll != chatTableView_.get()) return;
  const double y = scroll.contentOffset().y;
  const bool movedUp = y < list_.lastScrollY;
  list_.lastScrollY = y;
  // The rest of a search hit's page comes in at the end of the list.
  if (!movedUp && !search_->waiting().empty() && !list_.isLoading &&
      y + scroll.bounds().height() >= scroll.contentSize().height - 1) {
    LogUtil::debug("加载没有加载的聊天记录");
    appendUnloadedQueryResults();
    return;
  }
  // A pull past the top, or (where a scroll stops at the edge) reaching the
  // top while moving up, brings the next older page.
  if (!(y < 0 || (y <= 0 && movedUp))) return;
  if (static_cast<int32_t>(list_.convRecordArray.size()) >= list_.totalCount || list_.offset == 0 || list_.isLoading) {
    return;
  }
  list_.isLoading = true;
  loadingIndic_->hidden = false;
  loadingIndic_->startAnimating();
  list_.historyLoad = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(conv::kHistoryDelaySeconds * 1000)), this,
      [this] { getHistoryRecord(); });
}

void talkSessionViewController::displayMsg(const std::string& msgId) {
  auto record = getConvRecordByMsgId(msgId);
  if (!record || record->conv_id.get() != convId_) return;
  if (record->read_flag.get() != 1 && record->msg_flag.get() != 0) return;
  // A record already shown (the page loaded it) is not shown twice.
  if (const int shown = getArrayIndexByMsgId(record->msgId.get()); shown >= 0) {
    if (record->read_flag.get() == 1 && !isMass()) {
      orvix()->updateReadStatusByMsgIdSendRead(msgId, 0);
      list_.convRecordArray[shown]->read_flag = 0;
    }
    return;
  }
  const double y = chatTableView_->contentOffset().y;
  const double h = chatTableView_->contentSize().height;
  const bool follow = !(y < h - chatTableView_->bounds().height() - 300);
  addOneRecordAndScrollToEnd(record, false);
  if (follow) scrollToEnd();
  if (record->read_flag.get() == 1 && !isMass()) {
    orvix()->updateReadStatusByMsgIdSendRead(msgId, 0);
    record->read_flag = 0;
  }
  if (record->msg_type.get() == 8) initTitle();
}

void talkSessionViewController::addOneRecordAndScrollToEnd(std::shared_ptr<ConvRecord> record, bool scroll) {
  if (!record) return;
  list_.convRecordArray.push_back(record);
  ++list_.totalCount;
  conv::setTimeDisplay(list_.convRecordArray, static_cast<int>(list_.convRecordArray.size()) - 1);
  prepareRecord(*record);
  chatTableView_->reloadData();
  if (scroll) scrollToEnd();
}

// The row of the record just put at the end of the list is added to the
// table, the other rows left as they are.
void talkSessionViewController::addAndRefresh() {
  if (list_.convRecordArray.empty()) return;
  // Only the newest record's row (a mass record's section) is added; the
  // rows above are not read again.
  const IndexPath last = getIndexPathByIndex(static_cast<int>(list_.convRecordArray.size()) - 1);
  chatTableView_->beginUpdates();
  if (isMass()) {
    chatTableView_->insertSections({last.section});
  } else {
    chatTableView_->insertRowsAtIndexPaths({last});
  }
  chatTableView_->endUpdates();
}

void talkSessionViewController::scrollToEnd() {
  if (list_.convRecordArray.empty()) return;
  chatTableView_->scrollToRowAtIndexPath(getIndexPathByIndex(static_cast<int>(list_.convRecordArray.size()) - 1),
                                         TableViewScrollPosition::Bottom, false);
  list_.lastScrollY = chatTableView_->contentOffset().y;
}

void talkSessionViewController::reloadTableData() { chatTableView_->reloadData(); }

int talkSessionViewController::getArrayIndexByMsgId(int32_t msgId) const {
  for (int i = static_cast<int>(list_.convRecordArray.size()) - 1; i >= 0; --i) {
    if (list_.convRecordArray[i]->msgId.get() == msgId) return i;
  }
  return -1;
}

IndexPath talkSessionViewController::getIndexPathByIndex(int index) const {
  return isMass() ? IndexPath{index + 1, 0} : IndexPath{0, index + 1};
}

int talkSessionViewController::getIndexByIndexPath(IndexPath ip) const {
  return isMass() ? ip.section - 1 : ip.row - 1;
}

void talkSessionViewController::refresh() {
  setRightBtn();
  if (needUpdateTag_ == 1) {
    needUpdateTag_ = 0;
    list_.convRecordArray.clear();
    chatTableView_->reloadData();
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(1), this, [this] { getRecordsByConvId(); });
  }
  initTitle();
}

void talkSessionViewController::refreshRowOf(int index) {
  if (index < 0 || index >= static_cast<int>(list_.convRecordArray.size())) return;
  prepareRecord(*list_.convRecordArray[index]);
  chatTableView_->reloadData();
}

int talkSessionViewController::numberOfSectionsInTableView(TableView&) {
  return isMass() ? static_cast<int>(list_.convRecordArray.size()) + 1 : 1;
}

int talkSessionViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return isMass() ? 1 : static_cast<int>(list_.convRecordArray.size()) + 1;
}

double talkSessionViewController::tableViewHeightForRowAtIndexPath(TableView&, IndexPath ip) {
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(list_.convRecordArray.size())) return kLoadingRowHeight;
  // A row's height is measured once (until its record changes), so a
  // reload of a long list lays it out without measuring every text again.
  ConvRecord& record = *list_.convRecordArray[i];
  auto [it, fresh] = list_.rowHeights.try_emplace(record.msgId.get(), 0.0);
  if (fresh) it->second = isMass() ? mass_->rowHeight(record) : conv::chatRowHeight(record);
  return it->second;
}

double talkSessionViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewHeightForHeaderInSection(table, section);
  return mass_->headerHeight(section);
}

std::shared_ptr<View> talkSessionViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewViewForHeaderInSection(table, section);
  return mass_->headerView(section);
}

TableViewCellPtr talkSessionViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(list_.convRecordArray.size())) {
    auto cell = table.dequeueReusableCellWithIdentifier("chat_loading_row");
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "chat_loading_row");
    cell->selectionStyle = TableViewCellSelectionStyle::None;
    cell->backgroundColor = Color::clear();
    if (loadingIndic_->superview() != &cell->contentView()) {
      loadingIndic_->removeFromSuperview();
      cell->contentView().addSubview(loadingIndic_);
    }
    return cell;
  }
  ConvRecord& record = *list_.convRecordArray[i];
  if (isMass()) {
    return mass_->cellForRecord(
        table, record, [this](TableViewCell& cell) { addMediaTapsToCell(cell); },
        [this](int32_t msgId) { reUploadOrDownload(msgId); });
  }
  auto row = conv::makeChatRow(table, record, talkType_, conv::ReceiptTipsTaps::OwnAndReceived,
                               [this](TableViewCell& row) {
    // The row's cell shows whichever record it was reused for.
    auto at = chatTableView_->indexPathForCell(&row);
    if (!at) return;
    const int index = getIndexByIndexPath(*at);
    if (index >= 0 && index < static_cast<int>(list_.convRecordArray.size())) {
      reUploadOrDownload(list_.convRecordArray[index]->msgId.get());
    }
  }, [this](TableViewCell& made) { people_->processHeadImage(made); });
  if (row) {
    addMediaTapsToCell(*row);
    voice_->showSpeakerState(*row, record);
    // The chosen chat background shows between the messages.
    row->backgroundColor = Color::clear();
    if (record.msg_type.get() == 1) pictures_->autoDownloadSmallPicAndConvRecord(*row, list_.convRecordArray[i]);
    if (record.msg_type.get() == 4) files_->showFileProgress(*row, record);
    if (record.msg_type.get() == 2 || record.msg_type.get() == 7) {
      files_->autoDownloadMediaOfRecord(*row, list_.convRecordArray[i]);
    }
  }
  return row;
}

// The taps of each row built, added by their parts: a picture's, a
// file's stop control and a voice bubble's.
void talkSessionViewController::addMediaTapsToCell(TableViewCell& cell) {
  pictures_->addPictureTap(cell);
  files_->addFileTaps(cell);
  voice_->addVoiceTap(cell);
}

void talkSessionViewController::tableViewDidSelectRowAtIndexPath(TableView&, IndexPath ip) {
  bar_.messageTextField->resignFirstResponder();
  files_->didSelectFileRow(getIndexByIndexPath(ip));
}

void talkSessionViewController::showNewRecord(std::shared_ptr<ConvRecord> record, bool scroll) {
  addOneRecordAndScrollToEnd(std::move(record), scroll);
}
