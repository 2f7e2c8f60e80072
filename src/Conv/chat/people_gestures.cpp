/*
 * Turns touches on a message row's avatar and receipt box into actions. processHeadImage attaches
 * the recognizers to a cell, and each of them works out the record's index only when it fires,
 * then passes it to the method that acts. An index of -1 stands for no record. An avatar tap opens
 * the user's page, a long press puts a mention into the input, and a tap on the receipt box shows
 * or sends a read state.
 */
#include "Conv/chat/people_gestures.h"

#include "Conv/chat/avatar_mention.h"
#include "Conv/chat/chat_host.h"
#include "Conv/render/input_text_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"
#include "store/records/conv_record.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

namespace conv {

namespace {

constexpr double kAvatarPressSeconds = 0.5;

}  // namespace

ChatPeople::ChatPeople(ChatHost& host) : host_(host) {}

// Meant to run once per cell: each call adds further recognizers, and a second set would make one
// tap act twice.
void ChatPeople::processHeadImage(TableViewCell& cell) {
  TableViewCell* owner = &cell;
  // The record a gesture concerns is the one the cell shows when it fires
  // (cells are reused for other records).
  auto indexOf = [this, owner]() -> int {
    auto at = host_.chatTable().indexPathForCell(owner);
    // A cell that has left the table has no index path; that and an index past the end of the list
    // both become -1.
    if (!at) return -1;
    const int index = host_.shownIndexAt(*at);
    return index < static_cast<int>(host_.shownRecords().size()) ? index : -1;
  };
  if (View* head = cell.contentView().viewWithTag(tags::kHead)) {
    head->userInteractionEnabled = true;
    head->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, indexOf](GestureRecognizer&) {
      viewUserInfo(indexOf());
    }));
    // The recognizer's state goes along with the index, because a long press reports more than one
    // state and senderOfAvatarPress uses it in deciding whether there is a sender to mention.
    auto press = std::make_shared<LongPressGestureRecognizer>([this, indexOf](GestureRecognizer& g) {
      iconLongPress(indexOf(), g.state());
    });
    press->minimumPressDuration = kAvatarPressSeconds;
    head->addGestureRecognizer(press);
  }
  if (View* tips = cell.contentView().viewWithTag(tags::kReceiptBox)) {
    tips->userInteractionEnabled = true;
    tips->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this, indexOf](GestureRecognizer&) {
      viewReadStat(indexOf());
    }));
  }
}

void ChatPeople::viewUserInfo(int index) {
  // Also stops the -1 that the gesture passes for a row without a record.
  if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return;
  util::ui::screenServices()->openUserInfo(std::to_string(host_.shownRecords()[index]->emp_id.get()), host_.chatPage());
}

void ChatPeople::iconLongPress(int index, GestureState state) {
  auto sender = senderOfAvatarPress(host_.chatTalkType(), state, index, host_.shownRecords());
  if (!sender) return;
  const std::string text = host_.chatInput().text();
  auto mentioned = textWithMentionOf(text, *sender);
  if (!mentioned) return;
  // When the mention leaves the text as it was, the input is not rewritten and the host is not
  // told of a change; the keyboard focus is still taken.
  if (*mentioned != text) {
    host_.chatInput().setText(*mentioned);
    host_.inputChanged();
  }
  host_.chatInput().becomeFirstResponder();
}

void ChatPeople::viewReadStat(int index) {
  if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return;
  ConvRecord& record = *host_.shownRecords()[index];
  if (!record.isReceiptMsg()) return;
  // Who read an own message shows on the read-state screen; a received one
  // is acknowledged once, by hand.
  if (record.msg_flag.get() == 0) {
    util::ui::screenServices()->openReceiptReadStat(record.msgId.get(), host_.chatPage());
    return;
  }
  // The order of the tests matters: the notice is sent only for a received record whose flag is
  // still 0. The flag is set only if sending returned true, so after a failure the next tap tries
  // again.
  if (record.msg_flag.get() == 1 && record.readNoticeFlag.get() == 0 &&
      talkSessionUtil::sendReadNoticeByHand(record)) {
    // A second tap while the server's answer is on its way sends nothing.
    record.readNoticeFlag = 1;
  }
}

}  // namespace conv
