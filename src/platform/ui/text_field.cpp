#include "platform/ui/text_field.h"

#include <any>

#include "platform/notification_center.h"

namespace platform::ui {

TextField::TextField() = default;
TextField::TextField(Rect frame) : Control(frame) {}

bool TextField::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (delegate && !delegate->textFieldShouldBeginEditing(*this)) return false;
  if (!Control::becomeFirstResponder()) return false;
  editing_ = true;
  if (delegate) delegate->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(kEditingDidBegin);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification,
                                           std::any(this));
  return true;
}

void TextField::touchUp(bool inside) {
  bool tracking = highlighted();
  Control::touchUp(inside);
  if (tracking && inside) becomeFirstResponder();
}

bool TextField::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (delegate && !delegate->textFieldShouldEndEditing(*this)) return false;
  Control::resignFirstResponder();
  editing_ = false;
  if (delegate) delegate->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(kEditingDidEnd);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification,
                                           std::any(this));
  return true;
}

bool TextField::replaceRange(TextRange range, const std::string& replacement) {
  if (!enabled()) return false;
  auto changed = replacingRange(text_, range, replacement);
  if (!changed) return false;
  if (delegate && !delegate->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement)) {
    return false;
  }
  if (*changed == text_) return false;
  text_ = *changed;
  sendActionsForControlEvents(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, std::any(this));
  return true;
}

bool TextField::insertText(const std::string& typed) {
  return replaceRange(TextRange{utf16Length(text_), 0}, typed);
}

bool TextField::deleteBackward() {
  std::u16string u = toUtf16(text_);
  if (u.empty()) return false;
  size_t len = 1;
  if (u.size() >= 2 && u.back() >= 0xDC00 && u.back() <= 0xDFFF) len = 2;
  return replaceRange(TextRange{u.size() - len, len}, "");
}

bool TextField::clearText() {
  if (text_.empty()) return false;
  if (delegate && !delegate->textFieldShouldClear(*this)) return false;
  text_.clear();
  sendActionsForControlEvents(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, std::any(this));
  return true;
}

bool TextField::pressReturn() {
  if (delegate && !delegate->textFieldShouldReturn(*this)) return false;
  sendActionsForControlEvents(kEditingDidEndOnExit);
  return true;
}

}  // namespace platform::ui
