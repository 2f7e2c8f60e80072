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

enum class ReturnKeyType { Default, Go, Google, Join, Next, Route, Search, Send, Yahoo, Done, EmergencyCall };
enum class KeyboardType { Default, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress };
enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
// When a field shows its clear button (and only while it holds text).
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };
// Where the line of text sits in a field taller than the line.
enum class ContentVerticalAlignment { Center, Top, Bottom };

// The title on the keyboard's return key ("return" for the default one).
const char* returnKeyTitle(ReturnKeyType type);
// How the keyboard is named where a field is described ("e-mail", "number pad").
const char* keyboardTypeName(KeyboardType type);
// Whether the keyboard has keys for every character of the typed text: a
// number pad has only digits, a phone pad digits and "+*#,;"; the others
// have every character. Pasting is not typing and is not held to this.
bool keyboardTypes(KeyboardType type, const std::string& typed);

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
  // Centred unless a screen asks otherwise: the fields of this system are
  // all drawn with their line in the middle.
  ContentVerticalAlignment contentVerticalAlignment = ContentVerticalAlignment::Center;
  bool secureTextEntry = false;
  ReturnKeyType returnKeyType = ReturnKeyType::Default;
  KeyboardType keyboardType = KeyboardType::Default;
  TextBorderStyle borderStyle = TextBorderStyle::None;
  TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;
  std::shared_ptr<View> leftView;
  std::shared_ptr<View> rightView;
  TextFieldDelegate* delegate = nullptr;  // not owned

  bool canBecomeFirstResponder() const override { return enabled(); }
  bool showsKeyboard() const override { return true; }
  bool becomeFirstResponder() override;
  bool resignFirstResponder() override;
  bool isEditing() const { return editing_; }
  // A tap that lifts inside the field starts editing; one on the shown
  // clear button taps the button.
  void touchUp(bool inside) override;

  // The user's editing. Each returns true when the text changed.
  bool replaceRange(TextRange range, const std::string& replacement);
  // Types at the end of the text, on the field's keyboard: text it has no
  // keys for is not typed.
  bool insertText(const std::string& typed);
  bool deleteBackward();
  bool clearText();

  // The clear button shows, by its mode, while the field holds text.
  bool showsClearButton() const;
  // Where the button sits, in the field's bounds (empty when not shown).
  Rect clearButtonRect() const;
  static constexpr double kClearButtonSidePoints = 19;
  // A tap on the shown button: asks the delegate, then empties the field.
  bool tapClearButton();
  // The return key: asks the delegate, then sends editing-did-end-on-exit.
  bool pressReturn();

 private:
  std::string text_;
  bool editing_ = false;
};

}  // namespace platform::ui
