// The history screen's bars and list controls: the receipt-mode bar, the
// listen-mode bar, the long press on the list and the keyboard's room.
#include <memory>

#include "Conv/history/chat_history_media_internal.h"
#include "Conv/render/msg_cell_tags.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "store/conv/receipt_dao.h"
#include "util/LogUtil.h"

using namespace conv::history_media;

using namespace platform::ui;

namespace {
// Builds the receipt bar, the listen-mode bar and the list's long press, and switches them
// afterwards. initMediaControls needs chatTableView_ to exist and must run before the other
// methods, which use the bars without a null check. The receipt bar follows the conversation's
// stored status: showReceiptBarIfNeeded reads it, and a tap on the bar sets it to 0. Keyboard
// changes go through autoMovekeyBoard, which resizes the list and shows or hides the button behind
// it.
constexpr double kBarHeight = 40;
}  // namespace

void ChatHistoryView::initMediaControls() {
  const Color barColor = Color::rgb255(54, 54, 54, 0.7);
  receiptMsgFlagButton_ = std::make_shared<Button>();
  receiptMsgFlagButton_->setFrame(Rect(0, 0, 320, kBarHeight));
  receiptMsgFlagButton_->backgroundColor = barColor;
  receiptMsgFlagButton_->setTitle(mediaText("change_conv_status_to_normal"));
  receiptMsgFlagButton_->titleLabel().font = Font::systemFont(14);
  receiptMsgFlagButton_->addTarget([this](Control&) { changeConvStatusAction(); }, kTouchUpInside, this);
  receiptMsgFlagButton_->hidden = true;
  view()->addSubview(receiptMsgFlagButton_);

  listenModeView_ = std::make_shared<View>(Rect(0, 0, 320, kBarHeight));
  listenModeView_->backgroundColor = barColor;
  auto ear = std::make_shared<ImageView>(Rect(5, 5, 35, 35));
  ear->tag = 1;
  ear->image = Image::pictureNamed("listen_mode_er_now.png");
  listenModeView_->addSubview(ear);
  auto label = std::make_shared<Label>(Rect(40, 5, 220, 35));
  label->tag = 2;
  label->backgroundColor = Color::clear();
  label->textColor = Color::white();
  listenModeView_->addSubview(label);
  auto close = std::make_shared<Button>();
  close->setFrame(Rect(280, 5, 35, 35));
  close->setImage(Image::pictureNamed("listen_mode_close.png"));
  close->addTarget([this](Control&) { dismissListenMode(); }, kTouchUpInside, this);
  listenModeView_->addSubview(close);
  listenModeView_->hidden = true;
  view()->addSubview(listenModeView_);

  auto press = std::make_shared<LongPressGestureRecognizer>([this](GestureRecognizer& g) {
    // The handler runs again as the press moves and ends; acting on Began alone opens the menu
    // once per press.
    if (g.state() == GestureState::Began) prepareToShowCopyMenu(g.locationInView(chatTableView_.get()));
  });
  press->minimumPressDuration = 0.5;
  // Walks from the touched view up through its superviews, so a touch on anything inside a view
  // tagged kHead is refused too, and the list's long press leaves it alone.
  press->shouldReceiveTouch = [](GestureRecognizer&, const Touch& touch) {
    for (const View* v = touch.view; v; v = v->superview()) {
      if (v->tag == conv::tags::kHead) return false;
    }
    return true;
  };
  chatTableView_->addGestureRecognizer(press);
}

// The bar shows for a status of exactly 1. Without a database, or with talkType 7, the status
// counts as 0 and the bar stays hidden. Both bars occupy the same rectangle, so the listen-mode
// bar is raised last to lie on top when both are visible.
void ChatHistoryView::showReceiptBarIfNeeded() {
  auto receipts = ReceiptDAO::getDataBase();
  receiptMsgFlag_ = receipts && talkType != 7 ? receipts->getConvStatus(convId) : 0;
  receiptMsgFlagButton_->hidden = receiptMsgFlag_ != 1;
  if (!receiptMsgFlagButton_->hidden) view()->bringSubviewToFront(receiptMsgFlagButton_.get());
  view()->bringSubviewToFront(listenModeView_.get());
}

void ChatHistoryView::changeConvStatusAction() {
  receiptMsgFlagButton_->hidden = true;
  receiptMsgFlag_ = 0;
  // Without a database only the screen's state changes; the stored status stays as it was.
  if (auto receipts = ReceiptDAO::getDataBase()) receipts->setConvStatusAndStatus(convId, 0);
  tableBackGroudButton_->hidden = true;
  autoMovekeyBoard(0);
  LogUtil::debug("取消一呼百应");
}

// h is the height taken from the bottom of the list: 216 makes it 216 points shorter, 0 restores
// the full height.
void ChatHistoryView::autoMovekeyBoard(double h) {
  tableBackGroudButton_->hidden = !(h > 0);
  chatTableView_->setFrame(Rect(0, 0, 320, conv::historyListHeight() - h));
  // The last record is scrolled into view only from two records up; getIndexPathByIndex turns its
  // array index into the table's position.
  if (convRecordArray_.size() >= 2) {
    chatTableView_->scrollToRowAtIndexPath(getIndexPathByIndex(static_cast<int>(convRecordArray_.size()) - 1),
                                           TableViewScrollPosition::Bottom, false);
  }
}

void ChatHistoryView::tableBackGroudAction() {
  tableBackGroudButton_->hidden = true;
  autoMovekeyBoard(0);
}

void ChatHistoryView::dismissListenMode() {
  // Cancelled first, so the timer has nothing left to do on a bar already dismissed.
  listenModeTimer_.cancel();
  listenModeView_->hidden = true;
}
