/*
 * Holds a text field's text and editing state and decides which edits and focus changes go
 * through. Typing and deleting backwards become range replacements that meet in replaceRange,
 * while the clear button takes its own path through clearText. Focus changes and edits follow one
 * order: the delegate may refuse, the state changes, then control events and notifications
 * announce it. Listeners therefore see the new state.
 */
#include "platform/ui/text_field.h"

#include <algorithm>
#include <any>
#include <string_view>

#include "platform/notification_center.h"

namespace platform::ui {

const char* returnKeyTitle(ReturnKeyType type) {
  switch (type) {
    case ReturnKeyType::Go: return "Go";
    case ReturnKeyType::Google: return "Google";
    case ReturnKeyType::Join: return "Join";
    case ReturnKeyType::Next: return "Next";
    case ReturnKeyType::Route: return "Route";
    case ReturnKeyType::Search: return "Search";
    case ReturnKeyType::Send: return "Send";
    case ReturnKeyType::Yahoo: return "Yahoo";
    case ReturnKeyType::Done: return "Done";
    case ReturnKeyType::EmergencyCall: return "Emergency Call";
    case ReturnKeyType::Default: break;
  }
  return "return";
}

const char* keyboardTypeName(KeyboardType type) {
  switch (type) {
    case KeyboardType::NumbersAndPunctuation: return "numbers and punctuation";
    case KeyboardType::URL: return "URL";
    case KeyboardType::NumberPad: return "number pad";
    case KeyboardType::PhonePad: return "phone pad";
    case KeyboardType::EmailAddress: return "e-mail";
    case KeyboardType::Default: break;
  }
  return "default";
}

// Checks typed text against the two pads with a limited key set; other keyboards accept
// everything. "+12#" passes the phone pad but not the number pad, and empty text passes both.
bool keyboardTypes(KeyboardType type, const std::string& typed) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  switch (type) {
    case KeyboardType::NumberPad:
      return std::all_of(typed.begin(), typed.end(), digit);
    case KeyboardType::PhonePad:
      return std::all_of(typed.begin(), typed.end(), [&](char c) {
        return digit(c) || std::string_view("+*#,;").find(c) != std::string_view::npos;
      });
    default:
      return true;
  }
}

TextField::TextField() = default;
TextField::TextField(Rect frame) : Control(frame) {}

// Returns true at once if the field already has focus, so the begin events are not sent twice.
// editing_ is set before the delegate is told, because showsClearButton depends on it.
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
  // Worked out before Control::touchUp runs, since that call may change the highlight and touch
  // state read here.
  bool onClearButton = tracking && inside && touch() && showsClearButton() &&
                       clearButtonRect().contains(convertPointFromView(touch()->location, nullptr));
  Control::touchUp(inside);
  if (onClearButton) {
    tapClearButton();
  } else if (tracking && inside) {
    becomeFirstResponder();
  }
}

bool TextField::resignFirstResponder() {
  // Without focus there is nothing to give up, which counts as success and sends no events.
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

// Replaces part of the text and returns true only if the text really changed. A range that
// replacingRange cannot apply is refused before the delegate is asked.
bool TextField::replaceRange(TextRange range, const std::string& replacement) {
  if (!enabled()) return false;
  auto changed = replacingRange(text_, range, replacement);
  if (!changed) return false;
  if (delegate && !delegate->textFieldShouldChangeCharactersInRangeReplacementString(*this, range, replacement)) {
    return false;
  }
  // The delegate may have approved a replacement that leaves the text as it was; no change is
  // announced then.
  if (*changed == text_) return false;
  text_ = *changed;
  sendActionsForControlEvents(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, std::any(this));
  return true;
}

bool TextField::insertText(const std::string& typed) {
  if (!keyboardTypes(keyboardType, typed)) return false;
  // The range has length 0 at the end of the text, counted in UTF-16 units, so typing appends.
  return replaceRange(TextRange{utf16Length(text_), 0}, typed);
}

bool TextField::deleteBackward() {
  std::u16string u = toUtf16(text_);
  if (u.empty()) return false;
  size_t len = 1;
  // A trailing low surrogate is half of a character stored in two units, such as U+1F600 (D83D
  // DE00); both go together so that no lone half remains.
  if (u.size() >= 2 && u.back() >= 0xDC00 && u.back() <= 0xDFFF) len = 2;
  return replaceRange(TextRange{u.size() - len, len}, "");
}

// Asks the delegate's textFieldShouldClear rather than the range question that replaceRange puts.
bool TextField::clearText() {
  if (text_.empty()) return false;
  if (delegate && !delegate->textFieldShouldClear(*this)) return false;
  text_.clear();
  sendActionsForControlEvents(kEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, std::any(this));
  return true;
}

bool TextField::showsClearButton() const {
  if (text_.empty()) return false;
  switch (clearButtonMode) {
    case TextFieldViewMode::Never: return false;
    case TextFieldViewMode::WhileEditing: return editing_;
    case TextFieldViewMode::UnlessEditing: return !editing_;
    case TextFieldViewMode::Always: return true;
  }
  return false;
}

Rect TextField::clearButtonRect() const {
  if (!showsClearButton()) return Rect();
  Rect b = bounds();
  // In a field 200 points wide with a 30-point right view, the button's right edge is at 200 - 30
  // - 6 = 164. Its side shrinks to the field's height when that is smaller.
  double right = b.maxX() - (rightView ? rightView->frame().width() : 0) - 6;
  double side = std::min(kClearButtonSidePoints, b.height());
  return Rect(right - side, b.minY() + (b.height() - side) / 2, side, side);
}

bool TextField::tapClearButton() {
  if (!enabled() || !showsClearButton()) return false;
  return clearText();
}

// Sends the event unless the delegate refuses; focus is left as it is.
bool TextField::pressReturn() {
  if (delegate && !delegate->textFieldShouldReturn(*this)) return false;
  sendActionsForControlEvents(kEditingDidEndOnExit);
  return true;
}

}  // namespace platform::ui
