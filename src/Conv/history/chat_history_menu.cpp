// The history screen's menu state: the pressed bubble is lit while the
// long-press menu shows; when it hides the light goes and the pressed
// record is forgotten.
#include "Conv/chat/message_menu.h"
#include "Conv/history/chat_history_view.h"
#include "platform/ui/table_view_cell.h"

using namespace platform::ui;

void ChatHistoryView::menuDisplay() {
  if (!editRecord_ || !editIndexPath_) return;
  isDeleteAction_ = false;
  if (isMassLayout()) return;
  if (auto cell = chatTableView_->cellForRowAtIndexPath(*editIndexPath_)) conv::setBubbleHighlighted(*cell, true);
}

void ChatHistoryView::menuHide() {
  // After a deletion the pressed row shows another record (or none).
  if (!isDeleteAction_ && !isMassLayout() && editIndexPath_) {
    if (auto cell = chatTableView_->cellForRowAtIndexPath(*editIndexPath_)) conv::setBubbleHighlighted(*cell, false);
  }
  editIndexPath_.reset();
  editRecord_.reset();
  isDeleteAction_ = false;
}
