// The chat screen of a mass message: its records live in the mass-message
// store, each shows as a card in a section of its own (the loading row
// is section 0), a text goes out as one copy per receiver, and the tap on
// a card's reply counter looks the record up behind the loading indicator.
#include <algorithm>

#include "Conv/chat/mass_rows.h"
#include "Conv/list/mass_cells.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/msg_cells.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "platform/checked_numbers.h"

using namespace platform::ui;

double talkSessionViewController::massRowHeight(ConvRecord& record) { return conv::massRowHeight(record); }

TableViewCellPtr talkSessionViewController::massCellForRecord(TableView& table, ConvRecord& record) {
  return conv::massCellForRecord(table, record, [this](TableViewCell& cell) {
    addSingleTapToReplyLabelOfCell(cell);
    addMediaTapsToCell(cell);
    addFailMarkToMassCell(cell);
  });
}

void talkSessionViewController::addFailMarkToMassCell(TableViewCell& cell) {
  conv::addFailMarkToMassCell(cell, [this](TableViewCell& owner) {
    // The record the cell shows when tapped (cells are reused); a tap on
    // the mark offers the resend.
    auto at = chatTableView_->indexPathForCell(&owner);
    if (!at || at->section < 1 || at->section > static_cast<int>(convRecordArray_.size())) return;
    reUploadOrDownload(convRecordArray_[at->section - 1]->msgId.get());
  });
}

double talkSessionViewController::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewHeightForHeaderInSection(table, section);
  if (section < 1 || section > static_cast<int>(convRecordArray_.size())) return 0;
  // Every card but an opening line keeps room for its time above it.
  return conv::massHeaderHeight(*convRecordArray_[section - 1]);
}

std::shared_ptr<View> talkSessionViewController::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (!isMass()) return TableViewDelegate::tableViewViewForHeaderInSection(table, section);
  if (section < 1 || section > static_cast<int>(convRecordArray_.size())) return nullptr;
  return conv::massHeaderView(*convRecordArray_[section - 1]);
}

void talkSessionViewController::addSingleTapToReplyLabelOfCell(TableViewCell& cell) {
  View* label = cell.contentView().viewWithTag(MassTextCell::kHeaderButtonTag);
  if (!label) return;
  TableViewCell* owner = &cell;
  label->userInteractionEnabled = true;
  label->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, owner](GestureRecognizer&) {
    // The row the cell shows when tapped (cells are reused).
    viewReplyDetail(chatTableView_->indexPathForCell(owner));
  }));
}

void talkSessionViewController::viewReplyDetail(std::optional<IndexPath> at) {
  conv::showMassReplyLookup(this, [this, at] { viewReply(at); });
}

std::shared_ptr<ConvRecord> talkSessionViewController::viewReply(std::optional<IndexPath> at) {
  std::shared_ptr<ConvRecord> record;
  if (at && at->section > 0 && at->section <= static_cast<int>(convRecordArray_.size())) {
    record = convRecordArray_[at->section - 1];
  }
  // Nothing shows the replies yet: the indicator only covers the lookup.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  return record;
}

std::shared_ptr<ConvRecord> talkSessionViewController::addMassRecord(const nlohmann::json& row) {
  auto answer = MassDAO::getDatabase()->addConvRecord(row);
  if (!answer) return nullptr;
  auto id = answer->find("msg_id");
  if (id == answer->end()) return nullptr;
  return MassDAO::getDatabase()->getConvRecordByMsgId(id->is_string() ? id->get<std::string>() : platform::dumpReplacing(*id));
}

void talkSessionViewController::sendMassRecord(const std::shared_ptr<ConvRecord>& record) {
  if (!record) return;
  watchSendAnswer(record->msgId.get());
  // A refusal marks the record failed itself (command 14).
  if (!connection()->sendMassMsgAndConvRecord(convEmps_, *record)) {
    LogUtil::debug("mass record " + std::to_string(record->msgId.get()) + " not sent");
  }
}
