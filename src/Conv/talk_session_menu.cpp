// The chat screen's long-press menu: the pressed record, the actions it
// offers, copy (a text's raw body with its face tokens, a long message's
// whole text, a picture), delete (from the device only) and the download of
// a file not on the device.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Conv/chat/message_menu.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/pasteboard.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"

using namespace platform::ui;

void talkSessionViewController::prepareToShowCopyMenu(Point pointInList) {
  auto ip = chatTableView_->indexPathForRowAtPoint(pointInList);
  if (!ip) return;
  const int i = getIndexByIndexPath(*ip);
  if (i < 0 || i >= static_cast<int>(convRecordArray_.size())) return;
  editRecord_ = convRecordArray_[i];
  std::error_code ec;
  conv::MenuFacts facts;
  facts.massConversation = isMass();
  facts.fileOnDisk = editRecord_->isFileMsg() &&
                     std::filesystem::exists(conv::talkSessionUtil::getFilePath(*editRecord_), ec);
  std::vector<MenuItem> items;
  for (const std::string& key : conv::menuKeysFor(*editRecord_, facts)) {
    if (key == "copy") items.push_back({StringUtil::getLocalizableString(key), [this] { copyAction(); }});
    if (key == "delete") items.push_back({StringUtil::getLocalizableString(key), [this] { deleteAction(); }});
    if (key == "forward") items.push_back({StringUtil::getLocalizableString(key), [this] { forwardAction(); }});
    // A file whose download runs already is not offered it again.
    if (key == "download" && !fileTransfers().isTransferring(editRecord_->msgId.get())) {
      items.push_back({StringUtil::getLocalizableString(key), [this] { downloadAction(); }});
    }
  }
  if (items.empty()) {
    // A group notice line: no menu, and nothing is left pressed.
    editRecord_.reset();
    return;
  }
  auto& menu = MenuController::shared();
  menu.menuItems = items;
  auto cell = chatTableView_->cellForRowAtIndexPath(*ip);
  // The pressed bubble is lit while the menu shows; the light goes with
  // the menu, also from a cell that shows another record after a deletion.
  std::weak_ptr<TableViewCell> pressed = isMass() ? nullptr : cell;
  menu.onHide = [this, pressed] {
    if (auto lit = pressed.lock()) conv::setBubbleHighlighted(*lit, false);
    editRecord_.reset();
  };
  if (cell) {
    const Point inCell = cell->convertPointFromView(pointInList, chatTableView_.get());
    // Beside the bubble's middle: right of it for a received message, left
    // of it for an own one; a mass card's menu stands in the middle.
    double x = 160;
    View* bubble = isMass() ? nullptr : conv::bubbleOfCell(*cell);
    if (bubble) {
      const Rect f = cell->convertRectFromView(bubble->bounds(), bubble);
      x = static_cast<int>(f.minX() + f.width() / 2 + (editRecord_->msg_flag.get() == 1 ? 5 : -5));
    }
    menu.setTargetRectInView(Rect(x, inCell.y, 1, 1), cell.get());
  }
  menu.setMenuVisible(true, true);
  if (auto lit = pressed.lock(); lit && menu.isMenuVisible()) conv::setBubbleHighlighted(*lit, true);
}

void talkSessionViewController::copyAction() {
  messageTextField_->copypic = false;
  if (!editRecord_) return;
  auto record = editRecord_;
  const bool copied = conv::copyRecordToPasteboard(*record);
  // A picture went on the pasteboard: pasting it into the input sends it.
  if (copied && record->isPicMsg()) messageTextField_->copypic = true;
  // A picture not on the device yet: the viewer opens on it and fetches it;
  // a second copy once it is in takes the picture.
  if (!copied && record->isPicMsg()) enterLargePhotoesViewWithCurrentConvRecord(*record);
}

void talkSessionViewController::downloadAction() {
  messageTextField_->copypic = false;
  if (!editRecord_ || !editRecord_->isFileMsg()) return;
  const int32_t id = editRecord_->msgId.get();
  auto& transfers = fileTransfers();
  if (transfers.isTransferring(id) || editRecord_->isDownLoading.get()) return;
  // On mobile data the download is asked about first; else it starts now.
  transfers.onClickFile(id);
}

void talkSessionViewController::deleteAction() {
  if (!editRecord_) return;
  const int32_t id = editRecord_->msgId.get();
  // A mass chat's records live in the mass store: the main store's record
  // of the same number belongs to another chat.
  if (isMass()) {
    MassDAO::getDatabase()->deleteOneMsg(std::to_string(id));
  } else {
    orvix()->deleteOneMsg(std::to_string(id));
    conv::talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(id);
  }
  const int i = getArrayIndexByMsgId(id);
  if (i >= 0) {
    convRecordArray_.erase(convRecordArray_.begin() + i);
    chatTableView_->reloadData();
  }
}
