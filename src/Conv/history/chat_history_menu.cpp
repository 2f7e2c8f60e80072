// The history screen's long-press menu: its entries for the pressed record
// (copy, delete, forward, download; the entries and copy are the chat's menu
// pieces) beside the bubble, and its state: the pressed bubble is lit while
// the menu shows; when it hides the light goes and the pressed record is
// forgotten.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Conv/chat/long_press_menu.h"
#include "Conv/chat/message_menu.h"
#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "platform/run_loop.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "util/im_services.h"

using namespace conv::history_media;

using namespace platform::ui;

void ChatHistoryView::prepareToShowCopyMenu(Point pointInList) {
  auto ip = chatTableView_->indexPathForRowAtPoint(pointInList);
  if (!ip) return;
  const int i = getIndexByIndexPath(*ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return;  // the loading row
  editRecord_ = convRecordArray_[static_cast<size_t>(i)];
  editIndexPath_ = *ip;
  auto cell = chatTableView_->cellForRowAtIndexPath(*ip);
  const double y = cell ? cell->convertPointFromView(pointInList, chatTableView_.get()).y : pointInList.y;
  // The pressed row takes the first responder (the keyboard goes), and the
  // menu shows once it has it.
  if (cell) {
    cell->acceptsFirstResponder = true;
    cell->becomeFirstResponder();
  }
  pendingMenu_.cancel();
  std::weak_ptr<TableViewCell> pressed = cell;
  pendingMenu_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(conv::kCopyMenuDelaySeconds * 1000)), this,
      [this, pressed, y] { showCopyMenu(pressed, y); });
}

void ChatHistoryView::showCopyMenu(std::weak_ptr<TableViewCell> pressedCell, double pointY) {
  if (!editRecord_) return;
  conv::MenuFacts facts;
  facts.massConversation = talkType == 7;
  facts.fileOnDisk = editRecord_->isFileMsg() && exists(conv::talkSessionUtil::getFilePath(*editRecord_));
  std::vector<MenuItem> items;
  for (const std::string& key : conv::menuKeysFor(*editRecord_, facts)) {
    if (key == "download" && transfers().isTransferring(editRecord_->msgId.get())) continue;
    std::function<void()> action;
    if (key == "copy") action = [this] { copyAction(); };
    if (key == "delete") action = [this] { deleteAction(); };
    if (key == "forward") action = [this] { Forwarding(); };
    if (key == "download") action = [this] { downloadAction(); };
    if (action) items.push_back({mediaText(key.c_str()), action});
  }
  if (items.empty()) {
    editRecord_.reset();
    editIndexPath_.reset();
    return;
  }
  auto& menu = MenuController::shared();
  menu.menuItems = items;
  // The menu's will-show and will-hide notifications run menuDisplay and
  // menuHide.
  menu.onHide = nullptr;
  if (auto cell = pressedCell.lock()) {
    // Beside the bubble's middle: right of it for a received message, left
    // for an own one; a mass card's menu stands in the middle.
    double x = 160;
    View* bubble = isMassLayout() ? nullptr : conv::bubbleOfCell(*cell);
    if (bubble) {
      const Rect f = cell->convertRectFromView(bubble->bounds(), bubble);
      x = static_cast<int>(f.midX() + (editRecord_->msg_flag.get() == 1 ? 5 : -5));
    }
    menu.setTargetRectInView(Rect(x, pointY, 1, 1), cell.get());
  }
  menu.setMenuVisible(true, true);
}

void ChatHistoryView::copyAction() {
  if (!editRecord_) return;
  auto record = editRecord_;
  if (!conv::copyRecordToPasteboard(*record)) enterLargePhotoesViewWithCurrentConvRecord(*record);
}

void ChatHistoryView::deleteAction() {
  if (!editRecord_) return;
  isDeleteAction_ = true;
  const int32_t id = editRecord_->msgId.get();
  if (talkType == 7) {
    MassDAO::getDatabase()->deleteOneMsg(std::to_string(id));
  } else {
    OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(id));
    conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(id);
  }
  const int i = getArrayIndexByMsgId(id);
  if (i >= 0) {
    convRecordArray_.erase(convRecordArray_.begin() + i);
    if (hit_index_ == i) hit_index_ = -1;
    if (hit_index_ > i) --hit_index_;
    --totalCount_;
    // A mass conversation's later records are read by their place: one shown
    // record less puts the next page's start one place earlier, or that
    // page would pass one record over.
    if (talkType == 7 && mass_end_ > 0) --mass_end_;
    chatTableView_->reloadData();
  }
  editRecord_.reset();
}

void ChatHistoryView::downloadAction() {
  if (!editRecord_ || !editRecord_->isFileMsg() || transfers().isTransferring(editRecord_->msgId.get())) return;
  if (notOnTheService(*editRecord_)) {
    reUploadOrDownload(editRecord_->msgId.get());
    return;
  }
  if (util::imServices()->netType() == 1) {
    media().askDownloadOnMobileData(*editRecord_);
    return;
  }
  downloadFile(editRecord_->msgId.get());
}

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
