// The history screen of a mass-message conversation: each record is a
// card in a section of its own under its time line (section 0 is the
// loading row), made by the chat's mass cards; a record of a kind without
// a card shows as an ordinary message row in its section.
#include <filesystem>

#include "Conv/chat/chat_row.h"
#include "Conv/chat/mass_rows.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/list/mass_cells.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"
#include "store/records/conv_record.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

int ChatHistoryView::numberOfSectionsInTableView(TableView&) {
  return isMassLayout() ? static_cast<int>(convRecordArray_.size()) + 1 : 1;
}

double ChatHistoryView::tableViewHeightForHeaderInSection(TableView& table, int section) {
  if (!isMassLayout()) return TableViewDelegate::tableViewHeightForHeaderInSection(table, section);
  if (section < 1 || section > static_cast<int>(convRecordArray_.size())) return 0;
  return conv::massHeaderHeight(*convRecordArray_[static_cast<size_t>(section - 1)]);
}

std::shared_ptr<View> ChatHistoryView::tableViewViewForHeaderInSection(TableView& table, int section) {
  if (!isMassLayout()) return TableViewDelegate::tableViewViewForHeaderInSection(table, section);
  if (section < 1 || section > static_cast<int>(convRecordArray_.size())) return nullptr;
  return conv::massHeaderView(*convRecordArray_[static_cast<size_t>(section - 1)]);
}

void ChatHistoryView::tableViewWillDisplayCellForRowAtIndexPath(TableView&, TableViewCell& cell, IndexPath ip) {
  if (isMassLayout()) {
    // A card keeps its white card background, as in the chat; the loading
    // row and a notice line stand on the screen's background.
    const int i = getIndexByIndexPath(ip);
    if (i >= 0 && i < static_cast<int>(convRecordArray_.size()) &&
        convRecordArray_[static_cast<size_t>(i)]->msg_type.get() != 8) {
      return;
    }
  }
  UIAdapterUtil::removeBackground(cell);
  // The row is laid out by now: a received clip not yet heard shows its dot.
  const int i = getIndexByIndexPath(ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return;
  const ConvRecord& record = *convRecordArray_[static_cast<size_t>(i)];
  if (record.msg_type.get() != 2) return;
  std::error_code ec;
  conv::showUnheardDot(cell, record, std::filesystem::exists(conv::talkSessionUtil::getAudioPath(record), ec));
}

double ChatHistoryView::massHeightForRowAtIndexPath(int index) {
  ConvRecord& record = *convRecordArray_[static_cast<size_t>(index)];
  return conv::hasMassCard(record) ? conv::massRowHeight(record) : conv::chatRowHeight(record);
}

TableViewCellPtr ChatHistoryView::massCellForRowAtIndexPath(TableView& table, int index) {
  const auto& record = convRecordArray_[static_cast<size_t>(index)];
  if (!conv::hasMassCard(*record)) return nullptr;
  auto card = conv::massCellForRecord(table, *record, [this](TableViewCell& made) {
    addSingleTapToReplyLabelOfCell(made);
    addGesturesToCell(made);
    std::weak_ptr<ViewController> weak = weak_from_this();
    conv::addFailMarkToMassCell(made, [weak](TableViewCell& owner) {
      // The record the card shows when tapped (cards are reused).
      auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
      if (!s) return;
      const int at = s->indexOfView(&owner);
      if (at >= 0) s->reUploadOrDownload(s->convRecordArray_[static_cast<size_t>(at)]->msgId.get());
    });
  });
  autoDownload(*record);
  return card;
}

void ChatHistoryView::addSingleTapToReplyLabelOfCell(TableViewCell& cell) {
  View* label = cell.contentView().viewWithTag(MassTextCell::kHeaderButtonTag);
  if (!label) return;
  TableViewCell* owner = &cell;
  std::weak_ptr<ViewController> weak = weak_from_this();
  label->userInteractionEnabled = true;
  label->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([weak, owner](GestureRecognizer&) {
    // The section the card shows when tapped.
    if (auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock())) {
      s->viewReplyDetail(s->chatTableView_->indexPathForCell(owner));
    }
  }));
}

void ChatHistoryView::viewReplyDetail(std::optional<IndexPath> at) {
  conv::showMassReplyLookup(this, [this, at] { viewReply(at); });
}

std::shared_ptr<ConvRecord> ChatHistoryView::viewReply(std::optional<IndexPath> at) {
  std::shared_ptr<ConvRecord> record;
  if (at && at->section > 0 && at->section <= static_cast<int>(convRecordArray_.size())) {
    record = convRecordArray_[static_cast<size_t>(at->section - 1)];
  }
  // No screen lists the replies: the indicator only covers the lookup.
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  return record;
}
