// The chat screen's gestures on the people in a message: the sender's
// avatar opens the sender's profile, and in a group a long press on it puts
// the sender's mention into the input; the receipt tips of a received
// receipt message send its read notice.
#include "Conv/chat/avatar_mention.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/talk_session_view_controller.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"
#include "session/conn.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace {

constexpr double kAvatarPressSeconds = 0.5;

}  // namespace

void talkSessionViewController::processHeadImage(TableViewCell& cell) {
  TableViewCell* owner = &cell;
  // The record a gesture concerns is the one the cell shows when it fires
  // (cells are reused for other records).
  auto indexOf = [this, owner]() -> int {
    auto at = chatTableView_->indexPathForCell(owner);
    if (!at) return -1;
    const int index = getIndexByIndexPath(*at);
    return index < static_cast<int>(convRecordArray_.size()) ? index : -1;
  };
  if (View* head = cell.contentView().viewWithTag(conv::tags::kHead)) {
    head->userInteractionEnabled = true;
    head->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, indexOf](GestureRecognizer&) {
      viewUserInfo(indexOf());
    }));
    auto press = std::make_shared<LongPressGestureRecognizer>([this, indexOf](GestureRecognizer& g) {
      iconLongPress(indexOf(), g.state());
    });
    press->minimumPressDuration = kAvatarPressSeconds;
    head->addGestureRecognizer(press);
  }
  if (View* tips = cell.contentView().viewWithTag(conv::tags::kReceiptBox)) {
    tips->userInteractionEnabled = true;
    tips->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, indexOf](GestureRecognizer&) {
      viewReadStat(indexOf());
    }));
  }
}

void talkSessionViewController::viewUserInfo(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  util::ui::screenServices()->openUserInfo(std::to_string(convRecordArray_[index]->emp_id.get()), *this);
}

void talkSessionViewController::iconLongPress(int index, GestureState state) {
  auto sender = conv::senderOfAvatarPress(talkType_, state, index, convRecordArray_);
  if (!sender) return;
  const std::string text = messageTextField_->text();
  auto mentioned = conv::textWithMentionOf(text, *sender);
  if (!mentioned) return;
  if (*mentioned != text) {
    messageTextField_->setText(*mentioned);
    textViewDidChange(*messageTextField_);
  }
  messageTextField_->becomeFirstResponder();
}

void talkSessionViewController::viewReadStat(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  ConvRecord& record = *convRecordArray_[index];
  if (!record.isReceiptMsg()) return;
  // Who read an own message shows on the read-state screen; a received one
  // is acknowledged once, by hand.
  if (record.msg_flag.get() == 0) {
    util::ui::screenServices()->openReceiptReadStat(record.msgId.get(), *this);
    return;
  }
  if (record.msg_flag.get() == 1 && record.readNoticeFlag.get() == 0 &&
      conv::talkSessionUtil::sendReadNoticeByHand(record)) {
    // A second tap while the server's answer is on its way sends nothing.
    record.readNoticeFlag = 1;
  }
}
