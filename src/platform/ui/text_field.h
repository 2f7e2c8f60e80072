// A one-line text input. Typing goes through the delegate's should-change
// question, then changes the text, sends the editing-changed event and posts
// the did-change notification; setting the text from code does neither.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/utf16.h"

namespace platform::ui {

inline constexpr const char* kTextFieldTextDidChangeNotification =
    "UITextFieldTextDidChangeNotification";
inline constexpr const char* kTextFieldTextDidBeginEditingNotification =
    "UITextFieldTextDidBeginEditingNotification";
inline constexpr const char* kTextFieldTextDidEndEditingNotification =
    "UITextFieldTextDidEndEditingNotification";

class TextField;

// Every operation is optional; the defaults allow everything.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField&) { return true; }
  virtual void textFieldDidBeginEditing(TextField&) {}
  virtual bool textFieldShouldEndEditing(TextField&) { return true; }
  virtual void textFieldDidEndEditing(TextField&) {}
  virtual bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, TextRange, const std::string&) {
    return true;
  }
  virtual bool textFieldShouldClear(TextField&) { return true; }
  virtual bool textFieldShouldReturn(TextField&) { return true; }
};

enum class ReturnKeyType { Default, Go, Next, Done, Search, Send };
enum class KeyboardType { Default, NumberPad, PhonePad, EmailAddress, URL };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };

class TextField : public Control {
 public:
  TextField();
  explicit TextField(Rect frame);

  const std::string& text() const { return text_; }
  void setText(std::string text) { text_ = std::move(text); }

  std::string placeholder;
  Font font = Font::systemFont(17);
  Color textColor = Color::black();
  TextAlignment textAlignment = TextAlignment::Left;
  bool secureTextEntry = false;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  KeyboardType keyboardType = KeyboardType::Default;
  TextBorderStyle borderStyle = TextBorderStyle::None;
  std::shared_ptr<View> leftView;
  std::shared_ptr<View> rightView;
  TextFieldDelegate* delegate = nullptr;  // not owned

  bool canBecomeFirstResponder() const override { return enabled(); }
  bool showsKeyboard() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isEditing() const { return editing_; }
  // A tap that lifts inside the field starts editing.
  void touchUp(bool inside) override;

  // The user's editing. Each returns true when the text changed.
  bool replaceRange(TextRange range, const std::string& replacement);
  // Types at the end of the text.
  bool insertText(const std::string& typed);
  bool deleteBackward();
  bool clearText();
  // The return key: asks the delegate, then sends editing-did-end-on-exit.
  bool pressReturn();

 private:
  std::string text_;
  bool editing_ = false;
};

}  // namespace platform::ui
