/*
 * Decides which edit actions the chat input offers and carries out copy and paste against the
 * general pasteboard. A picture there takes priority: paste is offered and hands it to the
 * delegate, and the text path is not reached.
 */
#include "Conv/render/input_text_view.h"

#include "platform/ui/pasteboard.h"
#include "platform/ui/utf16.h"

namespace conv {

using platform::ui::Pasteboard;

InputTextView::InputTextView() = default;
InputTextView::InputTextView(platform::ui::Rect frame) : TextView(frame) {}

bool InputTextView::standardCanPerformAction(EditAction action) const {
  const bool hasSelection = selectedRange.length > 0;
  switch (action) {
    case EditAction::Cut: return editable && hasSelection;
    case EditAction::Copy: return hasSelection;
    case EditAction::Paste: return editable && Pasteboard::generalPasteboard().hasStrings();
    case EditAction::Select:
    case EditAction::SelectAll: return !text().empty() && !hasSelection;
  }
  return false;
}

bool InputTextView::canPerformActionWithSender(EditAction action) const {
  // Comes before the editable check, since a picture is passed on and never inserted into this
  // view.
  if (action == EditAction::Paste && Pasteboard::generalPasteboard().hasImages()) return true;
  return standardCanPerformAction(action);
}

void InputTextView::paste() {
  auto& board = Pasteboard::generalPasteboard();
  if (auto picture = board.image()) {
    // With no delegate, or one of another type, the picture is dropped and nothing is pasted.
    if (auto* chat = dynamic_cast<InputTextViewDelegate*>(delegate)) chat->alertSendCopyPic(picture);
    return;
  }
  if (!editable) return;
  if (auto pasted = board.string()) insertText(*pasted);
}

void InputTextView::copy() {
  Pasteboard::generalPasteboard().setString(text());
  copypic = false;
}

}  // namespace conv
