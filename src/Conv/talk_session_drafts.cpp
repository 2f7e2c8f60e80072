// The chat's unsent text: stored when the screen goes, taken up (with the
// keyboard) when it comes back.
#include "Conv/talk_session_view_controller.h"

#include <chrono>
#include <optional>
#include <string>

#include "platform/ui/utf16.h"
#include "session/conn.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"

using namespace platform::ui;

// A mass message keeps its unsent text in the mass store.
std::optional<std::string> talkSessionViewController::storedDraft() {
  return isMass() ? MassDAO::getDatabase()->getLastInputMsgByConvId(convId_)
                  : orvix()->getLastInputMsgByConvId(convId_);
}

void talkSessionViewController::storeDraft(const std::string& text) {
  if (isMass()) {
    MassDAO::getDatabase()->updateLastInputMsgByConvIdLastInputMsg(convId_, text);
  } else {
    orvix()->updateLastInputMsgByConvIdLastInputMsg(convId_, text);
  }
}

void talkSessionViewController::saveDraft() {
  if (convId_.empty()) return;
  const std::string text = bar_.messageTextField->text();
  const std::string stored = storedDraft().value_or("");
  if (text == stored) return;
  if (talkType_ == 0) createSingleConversation();
  storeDraft(text);
  if (text.empty()) return;
  if (isMass()) {
    MassDAO::getDatabase()->updateLastInputMsgTimeByConvIdNowTime(convId_, connection()->getSCurrentTime());
  } else {
    orvix()->updateLastInputMsgTimeByConvIdNowTime(convId_, connection()->getSCurrentTime());
  }
}

void talkSessionViewController::initDraft() {
  const std::string draft = convId_.empty() ? "" : storedDraft().value_or("");
  bar_.messageTextField->setText(draft);
  bar_.messageLen = static_cast<int32_t>(utf16Length(draft));
  // A draft is taken up where it was left: the keyboard comes with it, once
  // the screen (perhaps still on its way in) is shown.
  if (!draft.empty() && !bar_.messageTextField->hidden) {
    platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(0), this, [this] {
      if (isAppeared() && !bar_.messageTextField->hidden && !bar_.messageTextField->text().empty()) {
        bar_.messageTextField->becomeFirstResponder();
      }
    });
  }
  setFooterView();
}
