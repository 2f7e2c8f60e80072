/*
 * Connects the chat table to the mass-message store and the session layer. Section n shows record
 * n - 1 of the host's shown records, and the methods that take a section check it against that
 * list first. Building and measuring the cards is left to the shared row functions, while the taps
 * are attached here and find their row only when they fire. An own message is first stored by
 * addRecord, which returns the record that send then takes. Stored replies come back through
 * replyStored, which refreshes one card.
 */
#include "Conv/chat/mass_chat.h"

#include <cstdlib>
#include <string>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/mass_rows.h"
#include "Conv/list/mass_cells.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/ui/KRVLoadingView.h"

using namespace platform::ui;

namespace conv {

ChatMass::ChatMass(ChatHost& host) : host_(host) {}

// A lookup still waiting on the main loop holds this object, so it is cancelled under the same
// owner key it was scheduled with.
ChatMass::~ChatMass() { platform::RunLoop::main().cancelPerformRequests(this); }

double ChatMass::rowHeight(ConvRecord& record) { return massRowHeight(record); }

TableViewCellPtr ChatMass::cellForRecord(TableView& table, ConvRecord& record,
                                         std::function<void(TableViewCell&)> made,
                                         std::function<void(int32_t msgId)> resend) {
  // This callback runs for a newly built card only, so a reused card does not collect a second set
  // of recognizers. The reply tap comes first, then the caller's `made`, and the failure mark
  // last.
  return massCellForRecord(table, record, [this, made, resend](TableViewCell& cell) {
    addSingleTapToReplyLabelOfCell(cell);
    if (made) made(cell);
    addFailMarkToMassCell(cell, [this, resend](TableViewCell& owner) {
      // The record the cell shows when tapped (cells are reused); a tap on
      // the mark offers the resend.
      auto at = host_.chatTable().indexPathForCell(&owner);
      auto& records = host_.shownRecords();
      // With three records, sections 1 to 3 pass and section 3 gives records[2]. A card no longer
      // in the table has no index path and its tap is dropped.
      if (!at || at->section < 1 || at->section > static_cast<int>(records.size())) return;
      if (resend) resend(records[at->section - 1]->msgId.get());
    });
  });
}

double ChatMass::headerHeight(int section) {
  auto& records = host_.shownRecords();
  if (section < 1 || section > static_cast<int>(records.size())) return 0;
  // Every card but an opening line keeps room for its time above it.
  return massHeaderHeight(*records[section - 1]);
}

std::shared_ptr<View> ChatMass::headerView(int section) {
  auto& records = host_.shownRecords();
  if (section < 1 || section > static_cast<int>(records.size())) return nullptr;
  return massHeaderView(*records[section - 1]);
}

void ChatMass::addSingleTapToReplyLabelOfCell(TableViewCell& cell) {
  View* label = cell.contentView().viewWithTag(MassTextCell::kHeaderButtonTag);
  if (!label) return;
  // A plain pointer is enough because the recognizer hangs on a view inside this cell; a shared
  // one would let the cell keep itself alive.
  TableViewCell* owner = &cell;
  label->userInteractionEnabled = true;
  label->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, owner](GestureRecognizer&) {
    // The row the cell shows when tapped (cells are reused).
    viewReplyDetail(host_.chatTable().indexPathForCell(owner));
  }));
}

// The row is fixed at the tap, but the list may change before the lookup runs, so viewReply checks
// the range again.
void ChatMass::viewReplyDetail(std::optional<IndexPath> at) {
  showMassReplyLookup(this, [this, at] { viewReply(at); });
}

std::shared_ptr<ConvRecord> ChatMass::viewReply(std::optional<IndexPath> at) {
  std::shared_ptr<ConvRecord> record;
  auto& records = host_.shownRecords();
  if (at && at->section > 0 && at->section <= static_cast<int>(records.size())) {
    record = records[at->section - 1];
  }
  // Nothing shows the replies yet: the indicator only covers the lookup.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  return record;
}

// The row is inserted and then read back by the id in the store's answer, so the caller gets the
// record as stored. No answer, or one without "msg_id", gives null.
std::shared_ptr<ConvRecord> ChatMass::addRecord(const nlohmann::json& row) {
  auto answer = MassDAO::getDatabase()->addConvRecord(row);
  if (!answer) return nullptr;
  auto id = answer->find("msg_id");
  if (id == answer->end()) return nullptr;
  return MassDAO::getDatabase()->getConvRecordByMsgId(id->is_string() ? id->get<std::string>()
                                                                      : platform::dumpReplacing(*id));
}

void ChatMass::send(const std::shared_ptr<ConvRecord>& record) {
  if (!record) return;
  // The watch is set before the hand-over, so that an answer arriving quickly already finds it in
  // place.
  host_.watchSendAnswer(record->msgId.get());
  // A refusal marks the record failed itself (command 14).
  if (!conn::getConn()->sendMassMsgAndConvRecord(host_.chatMembers(), *record)) {
    LogUtil::debug("mass record " + std::to_string(record->msgId.get()) + " not sent");
  }
}

namespace {
// Accepts an id as string or number, so 15 and "15" compare equal; a missing key or any other type
// gives an empty text.
std::string massTextOf(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) return {};
  if (it->is_string()) return it->get<std::string>();
  if (it->is_number()) return it->dump();
  return {};
}
}  // namespace

void ChatMass::replyStored(const nlohmann::json& info) {
  if (!host_.chatIsMass() || massTextOf(info, "conv_id") != host_.chatConvId()) return;
  const int i = host_.shownIndexOf(platform::leadingInteger<int>(massTextOf(info, "mass_msg_id"), 0));
  if (i < 0) return;
  ConvRecord& record = *host_.shownRecords()[static_cast<size_t>(i)];
  // The count is read anew from the store rather than raised by one, so a notice that arrives
  // twice does not count a reply twice.
  record.mass_reply_emp_count = MassDAO::getDatabase()->getReplyEmpCountByMsgId(record.msgId.get());
  host_.reloadRow(i);
}

}  // namespace conv
