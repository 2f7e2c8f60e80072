// The history screen's gestures on the people in a message: in a group a
// long press on a sender's avatar puts the sender's mention into the
// conversation's unsent input text. The screen has no input bar: the text
// is read when it shows and stored back when it goes, only when it changed.
#include "Conv/render/input_text_view.h"
#include "Conv/chat/avatar_mention.h"
#include "Conv/chat/presence_change.h"
#include "Conv/history/chat_history_view.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/talk_session_util2.h"
#include "Conv/chat_opener.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_view.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "util/LogUtil.h"
#include "util/number_text.h"

using namespace platform::ui;

namespace {

constexpr double kHistoryAvatarPressSeconds = 0.5;
constexpr int32_t kMassTalk = 7;

}  // namespace

void ChatHistoryView::processHeadImage(TableViewCell& cell) {
  View* head = cell.contentView().viewWithTag(conv::tags::kHead);
  if (!head) return;
  head->userInteractionEnabled = true;
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto press = std::make_shared<LongPressGestureRecognizer>([weak](GestureRecognizer& g) {
    auto s = std::dynamic_pointer_cast<ChatHistoryView>(weak.lock());
    // The record is the one the cell shows when the press fires (cells are
    // reused for other records).
    if (s && g.view()) s->iconLongPress(s->indexOfView(g.view()), g.state());
  });
  press->minimumPressDuration = kHistoryAvatarPressSeconds;
  head->addGestureRecognizer(press);
}

void ChatHistoryView::iconLongPress(int index, GestureState state) {
  auto sender = conv::senderOfAvatarPress(talkType, state, index, convRecordArray_);
  if (!sender) return;
  TextView& field = *messageTextField();
  auto mentioned = conv::textWithMentionOf(field.text(), *sender);
  if (!mentioned) return;
  if (*mentioned != field.text()) field.setText(*mentioned);
  // Off the screen the input takes no focus; the text waits for the chat.
  field.becomeFirstResponder();
}

TextView* ChatHistoryView::messageTextField() const {
  // The chat's own input view: a picture on the pasteboard is offered for
  // sending rather than pasted, and copy takes the whole text.
  if (!messageTextField_) messageTextField_ = std::make_shared<conv::InputTextView>();
  return messageTextField_.get();
}

std::string ChatHistoryView::storedDraft() const {
  std::optional<std::string> draft;
  if (talkType == kMassTalk) {
    if (auto mass = MassDAO::getDatabase()) draft = mass->getLastInputMsgByConvId(convId);
  } else if (auto db = OrvixDAO::getDatabase()) {
    draft = db->getLastInputMsgByConvId(convId);
  }
  return draft.value_or("");
}

void ChatHistoryView::initDraft() { messageTextField()->setText(convId.empty() ? "" : storedDraft()); }

void ChatHistoryView::saveDraft() {
  if (convId.empty()) return;
  TextView& field = *messageTextField();
  field.resignFirstResponder();
  const std::string text = field.text();
  if (text == storedDraft()) return;
  auto c = conn::getConn();
  const std::string now = std::to_string(c ? c->getCurrentTime() : 0);
  if (talkType == kMassTalk) {
    auto mass = MassDAO::getDatabase();
    if (!mass) return;
    mass->updateLastInputMsgByConvIdLastInputMsg(convId, text);
    if (!text.empty()) mass->updateLastInputMsgTimeByConvIdNowTime(convId, now);
    return;
  }
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  if (talkType == 0) conv::talkSessionUtil2::getTalkSessionUtil().createSingleConversationAndTitle(convId, convName);
  db->updateLastInputMsgByConvIdLastInputMsg(convId, text);
  if (!text.empty()) db->updateLastInputMsgTimeByConvIdNowTime(convId, now);
  // The chat of this conversation lies under the history and keeps its own
  // input: it takes the new text, or it would store its old one over it
  // when it goes.
  conv::chatInputSink()->takeDraft(convId, text);
}

void ChatHistoryView::empStatusChange(const platform::Notification& note) { presence_->empStatusChange(note); }
