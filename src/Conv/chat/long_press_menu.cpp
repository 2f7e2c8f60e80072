#include "Conv/chat/long_press_menu.h"

#include <filesystem>

#include "Conv/chat/chat_host.h"
#include "Conv/chat/message_menu.h"
#include "Conv/chat_file_transfers.h"
#include "Conv/render/input_text_view.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_util2.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/table_view_cell.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"
#include "util/ui/UIAdapterUtil.h"

using namespace platform::ui;

namespace conv {

ChatMenu::ChatMenu(ChatHost& host, Actions actions) : host_(host), actions_(std::move(actions)) {}

ChatMenu::~ChatMenu() { pendingMenu_.cancel(); }

void ChatMenu::prepareToShowCopyMenu(Point pointInList) {
  auto ip = host_.chatTable().indexPathForRowAtPoint(pointInList);
  if (!ip) return;
  const int i = host_.shownIndexAt(*ip);
  if (i < 0 || i >= static_cast<int>(host_.shownRecords().size())) return;
  editRecord_ = host_.shownRecords()[i];
  auto cell = host_.chatTable().cellForRowAtIndexPath(*ip);
  const double y = cell ? cell->convertPointFromView(pointInList, &host_.chatTable()).y : pointInList.y;
  // The screen takes the first responder (the keyboard goes), and the menu
  // shows once it has it.
  if (View* page = host_.chatPage().view().get()) {
    page->acceptsFirstResponder = true;
    page->becomeFirstResponder();
  }
  pendingMenu_.cancel();
  std::weak_ptr<TableViewCell> pressed = cell;
  pendingMenu_ = platform::RunLoop::main().performAfterDelay(
      std::chrono::milliseconds(static_cast<int>(kCopyMenuDelaySeconds * 1000)), this,
      [this, pressed, y] { showCopyMenu(pressed, y); });
}

void ChatMenu::showCopyMenu(std::weak_ptr<TableViewCell> pressedCell, double pointY) {
  if (!editRecord_) return;
  std::error_code ec;
  MenuFacts facts;
  facts.massConversation = host_.chatIsMass();
  facts.fileOnDisk = editRecord_->isFileMsg() &&
                     std::filesystem::exists(talkSessionUtil::getFilePath(*editRecord_), ec);
  std::vector<MenuItem> items;
  for (const std::string& key : menuKeysFor(*editRecord_, facts)) {
    if (key == "copy") items.push_back({StringUtil::getLocalizableString(key), [this] { copyAction(); }});
    if (key == "delete") items.push_back({StringUtil::getLocalizableString(key), [this] { deleteAction(); }});
    if (key == "forward") items.push_back({StringUtil::getLocalizableString(key), [this] { actions_.forward(); }});
    // A file whose download runs already is not offered it again.
    if (key == "download" && !actions_.files().isTransferring(editRecord_->msgId.get())) {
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
  auto cell = pressedCell.lock();
  // The pressed bubble is lit while the menu shows; the light goes with
  // the menu, also from a cell that shows another record after a deletion.
  std::weak_ptr<TableViewCell> pressed = host_.chatIsMass() ? nullptr : cell;
  // Older systems tint a pressed mass card while its menu shows.
  std::weak_ptr<TableViewCell> card;
  if (host_.chatIsMass() && cell && UIAdapterUtil::isBefore7()) {
    cell->backgroundColor = Color::rgb255(239, 239, 239);
    card = cell;
  }
  menu.onHide = [this, pressed, card] {
    if (auto lit = pressed.lock()) setBubbleHighlighted(*lit, false);
    if (auto tinted = card.lock()) tinted->backgroundColor = Color::rgb255(247, 247, 247);
    editRecord_.reset();
  };
  if (cell) {
    // Beside the bubble's middle: right of it for a received message, left
    // of it for an own one; a mass card's menu stands in the middle.
    double x = 160;
    View* bubble = host_.chatIsMass() ? nullptr : bubbleOfCell(*cell);
    if (bubble) {
      const Rect f = cell->convertRectFromView(bubble->bounds(), bubble);
      x = static_cast<int>(f.minX() + f.width() / 2 + (editRecord_->msg_flag.get() == 1 ? 5 : -5));
    }
    menu.setTargetRectInView(Rect(x, pointY, 1, 1), cell.get());
  }
  menu.setMenuVisible(true, true);
  if (auto lit = pressed.lock(); lit && menu.isMenuVisible()) setBubbleHighlighted(*lit, true);
}

void ChatMenu::screenLeaves() {
  pendingMenu_.cancel();
  auto& menu = MenuController::shared();
  View* target = menu.targetView();
  View* page = host_.chatPage().view().get();
  if (menu.isMenuVisible() && target && page && target->isDescendantOfView(page)) menu.setMenuVisible(false);
}

void ChatMenu::copyAction() {
  host_.chatInput().copypic = false;
  if (!editRecord_) return;
  auto record = editRecord_;
  const bool copied = copyRecordToPasteboard(*record);
  // A picture went on the pasteboard: pasting it into the input sends it.
  if (copied && record->isPicMsg()) host_.chatInput().copypic = true;
  // A picture not on the device yet: the viewer opens on it and fetches it;
  // a second copy once it is in takes the picture.
  if (!copied && record->isPicMsg()) actions_.openPicture(*record);
}

void ChatMenu::downloadAction() {
  host_.chatInput().copypic = false;
  if (!editRecord_ || !editRecord_->isFileMsg()) return;
  const int32_t id = editRecord_->msgId.get();
  auto& transfers = actions_.files();
  if (transfers.isTransferring(id) || editRecord_->isDownLoading.get()) return;
  // On mobile data the download is asked about first; else it starts now.
  transfers.onClickFile(id);
}

void ChatMenu::deleteAction() {
  if (!editRecord_) return;
  const int32_t id = editRecord_->msgId.get();
  // A mass chat's records live in the mass store: the main store's record
  // of the same number belongs to another chat.
  if (host_.chatIsMass()) {
    MassDAO::getDatabase()->deleteOneMsg(std::to_string(id));
  } else {
    OrvixDAO::getDatabase()->deleteOneMsg(std::to_string(id));
    talkSessionUtil2::getTalkSessionUtil().removeRecordFromDownloadList(id);
  }
  const int i = host_.shownIndexOf(id);
  if (i >= 0) {
    host_.shownRecords().erase(host_.shownRecords().begin() + i);
    host_.chatTable().reloadData();
  }
}

}  // namespace conv
