/*
 * Builds the row of one record, sets the views in it that depend on sending, downloading and
 * receipts, and leads a tap back to the row it fell on. Cells are reused, so taps are attached
 * once per cell while the state views are set again on each fill. Views are looked up by tag, and
 * a row that lacks one skips that step. A tap therefore carries its cell or view rather than an
 * index, and shownIndexOfView finds the index at the moment of the tap.
 */
#include "Conv/chat/chat_row.h"

#include "Conv/chat/chat_host.h"
#include "Conv/render/message_cell_factory.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/simple_controls.h"
#include "store/records/conv_record.h"
#include "util/StringUtil.h"

namespace conv {

using namespace platform::ui;

// A msg_flag of 0 marks an own message. Received ones are settled first, so talkType matters for
// own ones only: 1 gives true, 0 gives false, and 2 gives nullopt.
std::optional<bool> receiptTipsTakeTouches(const ConvRecord& record, int32_t talkType, ReceiptTipsTaps taps) {
  if (!record.isReceiptMsg()) return false;
  if (record.msg_flag.get() != 0) return taps == ReceiptTipsTaps::OwnAndReceived && record.readNoticeFlag.get() == 0;
  if (talkType == 1) return true;
  if (talkType == 0) return false;
  return std::nullopt;
}

void showUnheardDot(TableViewCell& cell, const ConvRecord& record, bool clipOnDevice) {
  if (record.msg_type.get() != 2) return;
  if (View* dot = cell.contentView().viewWithTag(tags::kNewDot)) {
    // Written both ways because a reused cell may still show the dot of its last record. A
    // received clip with is_set_redstate 1 shows it once the clip is on the device, and hides it
    // until then.
    dot->hidden = !(clipOnDevice && record.msg_flag.get() != 0 && record.is_set_redstate.get() == 1);
  }
}

TableViewCellPtr makeChatRow(TableView& table, ConvRecord& record, int32_t talkType, ReceiptTipsTaps taps,
                             std::function<void(TableViewCell&)> onFailureMark,
                             std::function<void(TableViewCell&)> onCreated) {
  // Runs for new cells only, so a reused cell keeps the onFailureMark of the call that made it; a
  // callback passed later does not replace it. It must not depend on the record of that first
  // call.
  TableViewCellPtr cell = messageCellForRecord(table, record, [onFailureMark, onCreated](TableViewCell& made,
                                                                                         const ConvRecord&) {
    if (onCreated) onCreated(made);
    View* mark = made.contentView().viewWithTag(kFailureMarkTag);
    if (!mark) return;
    mark->userInteractionEnabled = true;
    mark->accessibilityLabel = StringUtil::getLocalizableString("chats_talksession_message_retransmit");
    // A plain pointer, since the cell holds the mark and the mark its recognizer: a shared pointer
    // in the closure would keep the cell alive in a cycle.
    TableViewCell* owner = &made;
    mark->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([owner, onFailureMark](GestureRecognizer&) {
      if (onFailureMark) onFailureMark(*owner);
    }));
  });
  // Done for new and reused cells alike, and before the steps below, which adjust the filled row.
  configureMessageCell(*cell, record);
  View& content = cell->contentView();
  const bool own = record.msg_flag.get() == 0;
  const int32_t state = record.send_flag.get();
  if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(content.viewWithTag(kSendingSpinnerTag))) {
    // An own record with send_flag 1 still spins while its download_flag is 3; a received one with
    // download_flag 3 does not.
    const bool sending = own && (state == 0 || state == 2 || state == 6 || record.download_flag.get() == 3);
    if (sending) {
      spinner->startAnimating();
    } else {
      spinner->stopAnimating();
    }
    spinner->hidden = !sending;
  }
  if (View* mark = content.viewWithTag(kFailureMarkTag)) {
    // A failed send, or a received picture, clip or long message whose
    // download failed (a tap fetches it again); a file shows its own state
    // instead.
    const bool failed =
        own ? (state == 3 || state == -1) : (record.download_flag.get() == 4 && record.msg_type.get() != 0);
    mark->hidden = !(failed && !record.isFileMsg());
  }
  if (View* tips = content.viewWithTag(tags::kReceiptBox)) {
    // The condition tests whether there is an answer, not what it is: false is still written to
    // the view, and only nullopt leaves it alone.
    if (auto touches = receiptTipsTakeTouches(record, talkType, taps)) tips->userInteractionEnabled = *touches;
  }
  return cell;
}

void showHistoryTransferViews(const ConvRecord& record, TableViewCell& cell) {
  View& content = cell.contentView();
  // Narrower than the spinner's test in makeChatRow: a send_flag of 6 does not count as sending
  // here.
  const bool ownSending = record.msg_flag.get() == 0 && (record.send_flag.get() == 0 || record.send_flag.get() == 2);
  auto showBar = [&](int tag) {
    if (View* bar = content.viewWithTag(tag)) talkSessionUtil::displayProgressView(*bar);
  };
  switch (record.msg_type.get()) {
    case 1:
      if (record.isBigPicExist.get()) {
        if (View* label = content.viewWithTag(tags::kPicLabel); label && ownSending) label->hidden = false;
      } else if (record.isSmallPicExist.get() && record.isDownLoading.get()) {
        showBar(tags::kPicProgress);
      }
      break;
    case 4:
      // Whether the file is on the device picks the direction: if it is, the bar stands for an own
      // upload, otherwise for a running download.
      if (record.isFileExists.get() ? ownSending : record.isDownLoading.get()) showBar(tags::kFileProgress);
      break;
    default:
      break;
  }
}

double chatRowHeight(ConvRecord& record) { return messageRowHeight(record); }

int shownIndexOfView(ChatHost& host, const View* view) {
  for (const View* p = view; p; p = p->superview()) {
    if (auto* cell = dynamic_cast<const TableViewCell*>(p)) {
      // The nearest enclosing cell decides. If the table has no index path for it, the result is
      // -1 and the climb does not go on.
      auto at = host.chatTable().indexPathForCell(cell);
      return at ? host.shownIndexAt(*at) : -1;
    }
  }
  return -1;
}

void addRowTap(ChatHost& host, TableViewCell& cell, int tag, std::function<void(int index)> onTap) {
  View* view = cell.contentView().viewWithTag(tag);
  // Any recognizer already on the view stops this, not just one added here, so a view that has
  // another gesture gets no tap.
  if (!view || !view->gestureRecognizers().empty()) return;
  view->userInteractionEnabled = true;
  // The closure holds host by reference, so the page is checked first and host is touched only
  // while it lives. The page must be owned by a shared_ptr, or the weak pointer is empty and taps
  // do nothing.
  std::weak_ptr<ViewController> weak = host.chatPage().weak_from_this();
  view->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([&host, weak, onTap = std::move(onTap)](GestureRecognizer& g) {
        if (!weak.lock() || !g.view()) return;
        // The index may be -1, so onTap has to check it before using it.
        onTap(shownIndexOfView(host, g.view()));
      }));
}

}  // namespace conv
