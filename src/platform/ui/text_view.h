// A multi-line text input in a scroll view. Typing asks the delegate's
// should-change question, then changes the text, tells the delegate and
// posts the did-change notification. Its content height follows the text.
#pragma once

#include <string>

#include "platform/ui/font.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/text_field.h"
#include "platform/ui/utf16.h"

namespace platform::ui {

inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextView;

// Every operation is optional.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView&) { return true; }
  virtual void textViewDidBeginEditing(TextView&) {}
  virtual bool textViewShouldEndEditing(TextView&) { return true; }
  virtual void textViewDidEndEditing(TextView&) {}
  virtual bool textViewShouldChangeTextInRangeReplacementText(TextView&, TextRange, const std::string&) {
    return true;
  }
  virtual void textViewDidChange(TextView&) {}
  virtual void textViewDidChangeSelection(TextView&) {}
};

class TextView : public ScrollView {
 public:
  static constexpr double kLineFragmentPaddingPoints = 5;
  TextView();
  explicit TextView(Rect frame);

  const std::string& text() const { return text_; }
  // From code: no delegate calls, no notification.
  void setText(std::string text);
  Font font = Font::systemFont(12);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Left;
  bool editable = true;
  EdgeInsets textContainerInset{8, 0, 8, 0};
  TextRange selectedRange;
  KeyboardType keyboardType = KeyboardType::Default;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  TextViewDelegate* delegate = nullptr;  // not owned

  bool canBecomeFirstResponder() const override { return editable; }
  bool showsKeyboard() const override { return editable; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  // A tap on an editable text view starts editing.
  bool handleTap(View& hit, Point p) override;

  // The user's editing; each returns true when the text changed.
  bool replaceRange(TextRange range, const std::string& replacement);
  // Typing on the view's keyboard: text it has no keys for is not typed.
  bool insertText(const std::string& typed);
  bool deleteBackward();

  // The height the text needs at the view's width, with the insets.
  double textHeight() const;
  void setFrame(Rect frame) override;

 private:
  void updateContentSize();
  std::string text_;
};

}  // namespace platform::ui
