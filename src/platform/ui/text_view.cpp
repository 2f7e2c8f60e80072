/*
 * Edits text stored as UTF-8 while positions count UTF-16 units. Typing and deleting both end in
 * replaceRange, which asks the delegate, stores the text, moves the caret, resizes the content and
 * only then announces the change. Code that sets the text takes the same steps unannounced.
 * Gaining and losing first responder wrap the base class in the delegate's questions and notices.
 */
#include "platform/ui/text_view.h"

#include <any>
#include <cmath>

#include "platform/notification_center.h"
#include "platform/ui/text_measurer.h"

namespace platform::ui {

TextView::TextView() = default;
TextView::TextView(Rect frame) : ScrollView(frame) {}

void TextView::setText(std::string text) {
  text_ = std::move(text);
  selectedRange = TextRange{utf16Length(text_), 0};
  updateContentSize();
}

bool TextView::becomeFirstResponder() {
  if (isFirstResponder()) return true;
  if (delegate && !delegate->textViewShouldBeginEditing(*this)) return false;
  // The base class can still refuse, so the delegate hears of a beginning only once it has
  // happened.
  if (!ScrollView::becomeFirstResponder()) return false;
  if (delegate) delegate->textViewDidBeginEditing(*this);
  return true;
}

bool TextView::resignFirstResponder() {
  if (!isFirstResponder()) return true;
  if (delegate && !delegate->textViewShouldEndEditing(*this)) return false;
  ScrollView::resignFirstResponder();
  if (delegate) delegate->textViewDidEndEditing(*this);
  return true;
}

bool TextView::replaceRange(TextRange range, const std::string& replacement) {
  if (!editable) return false;
  // Tried before the delegate is asked: a range outside the text fails without a question, and
  // text_ stays as it was.
  auto changed = replacingRange(text_, range, replacement);
  if (!changed) return false;
  if (delegate && !delegate->textViewShouldChangeTextInRangeReplacementText(*this, range, replacement)) {
    return false;
  }
  text_ = *changed;
  selectedRange = TextRange{range.location + utf16Length(replacement), 0};
  updateContentSize();
  if (delegate) delegate->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, std::any(this));
  return true;
}

bool TextView::insertText(const std::string& typed) {
  if (typed != "\n" && !keyboardTypes(keyboardType, typed)) return false;
  TextRange at = selectedRange;
  size_t len = utf16Length(text_);
  // A caret left beyond the end becomes an insertion at the end.
  if (at.location > len) at = TextRange{len, 0};
  return replaceRange(at, typed);
}

bool TextView::deleteBackward() {
  std::u16string u = toUtf16(text_);
  if (u.empty()) return false;
  // A closing low surrogate takes its high half along, so an emoji outside the BMP goes as two
  // units.
  size_t n = u.size() >= 2 && u.back() >= 0xDC00 && u.back() <= 0xDFFF ? 2 : 1;
  return replaceRange(TextRange{u.size() - n, n}, "");
}

double TextView::textHeight() const {
  double width = bounds().width() - textContainerInset.left - textContainerInset.right -
                 2 * kLineFragmentPaddingPoints;
  std::string measured = text_;
  // The added space gives the empty last line something to measure.
  if (measured.empty() || measured.back() == '\n') measured += " ";
  // The width stays at least 1 because 0 or less would mean unlimited and stop the wrapping.
  Size s = TextMeasurer::current().boundingSize(measured, font, Size{std::max(1.0, width), 0});
  return std::ceil(s.height + textContainerInset.top + textContainerInset.bottom);
}

void TextView::updateContentSize() { setContentSize(Size{bounds().width(), textHeight()}); }

void TextView::setFrame(Rect frame) {
  ScrollView::setFrame(frame);
  updateContentSize();
}

bool TextView::handleTap(View&, Point) {
  if (!editable) return false;
  becomeFirstResponder();
  return true;
}

}  // namespace platform::ui
