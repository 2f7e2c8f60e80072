/*
 * Drives text fields, and at one point a text view, through the clear button, typing and the names
 * of keys and keyboards. The clear button tests get their field from fieldIn, already inside the
 * fixture's window, because they need it to take the focus or be hit by a touch. They then compare
 * what the button reports, what a tap returns and what text is left. The typing test needs no
 * window: it calls insertText on bare fields and reads the text back.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/notification_center.h"
#include "platform/ui/text_field.h"
#include "platform/ui/text_view.h"
#include "ui_fixture.h"

using namespace platform::ui;

class TextFieldModesTest : public UiTest {};

namespace {

// Answers with whatever allow holds at that moment, so one field can be refused and then granted
// in the same test. Refusals count in asked too.
class ClearCounter : public TextFieldDelegate {
 public:
  bool allow = true;
  int asked = 0;
  bool textFieldShouldClear(TextField&) override {
    ++asked;
    return allow;
  }
};

// The field is 200 by 30 at the window's origin, and the position checks below rest on that size.
// A caller that makes several has to take each one out again, or they lie on top of each other.
std::shared_ptr<TextField> fieldIn(Window& window, TextFieldViewMode mode, const std::string& text) {
  auto f = std::make_shared<TextField>(Rect(0, 0, 200, 30));
  f->clearButtonMode = mode;
  f->setText(text);
  window.addSubview(f);
  return f;
}

}  // namespace

TEST_F(TextFieldModesTest, ClearButtonShowsByItsModeOnlyWhileThereIsText) {
  struct Case {
    TextFieldViewMode mode;
    bool idle, editing;
  };
  // The editing column also serves as the expected result of a tap. Where the button is hidden,
  // tapClearButton has to return false and leave "abc" alone.
  const Case cases[] = {
      {TextFieldViewMode::Never, false, false},
      {TextFieldViewMode::WhileEditing, false, true},
      {TextFieldViewMode::UnlessEditing, true, false},
      {TextFieldViewMode::Always, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    auto f = fieldIn(*window_, c.mode, "abc");
    EXPECT_EQ(f->showsClearButton(), c.idle);
    EXPECT_EQ(f->clearButtonRect().isEmpty(), !c.idle);
    ASSERT_TRUE(f->becomeFirstResponder());
    EXPECT_EQ(f->showsClearButton(), c.editing);
    EXPECT_EQ(f->tapClearButton(), c.editing);
    EXPECT_EQ(f->text().empty(), c.editing);
    // An empty field never shows it.
    f->setText("");
    EXPECT_FALSE(f->showsClearButton());
    EXPECT_FALSE(f->tapClearButton());
    f->resignFirstResponder();
    // The text is still empty here, so even UnlessEditing and Always, which show the button on an
    // idle field with text, keep it hidden.
    EXPECT_FALSE(f->showsClearButton());
    f->removeFromSuperview();
  }
}

TEST_F(TextFieldModesTest, ClearButtonTapAsksTheDelegateThenEmptiesAndTellsOfTheChange) {
  ClearCounter delegate;
  auto f = fieldIn(*window_, TextFieldViewMode::WhileEditing, "a@b.cn");
  f->delegate = &delegate;
  int changed = 0, posted = 0;
  f->addTarget([&](Control&) { ++changed; }, kEditingChanged);
  platform::NotificationCenter::defaultCenter().addObserver(
      this, kTextFieldTextDidChangeNotification, [&](const platform::Notification&) { ++posted; });
  ASSERT_TRUE(f->becomeFirstResponder());
  delegate.allow = false;
  EXPECT_FALSE(f->tapClearButton());
  EXPECT_EQ(f->text(), "a@b.cn");
  delegate.allow = true;
  EXPECT_TRUE(f->tapClearButton());
  // The observer's lambda refers to the local counter posted, so it has to go before the test
  // returns.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  EXPECT_EQ(f->text(), "");
  // The refused tap counts as a question but not as a change, hence two asked against one change
  // and one notification.
  EXPECT_EQ(delegate.asked, 2);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(posted, 1);
  EXPECT_TRUE(f->isEditing());  // the field keeps the focus
}

TEST_F(TextFieldModesTest, AFingerOnTheClearButtonEmptiesTheFieldElsewhereItEdits) {
  auto f = fieldIn(*window_, TextFieldViewMode::UnlessEditing, "abc");
  f->setFrame(Rect(10, 50, 200, 30));
  // The button's rectangle is in the field's own coordinates, while the window's tap wants window
  // coordinates. With the field moved to (10, 50), an unconverted point would land elsewhere.
  Rect c = f->convertRectToView(f->clearButtonRect(), nullptr);
  ASSERT_FALSE(c.isEmpty());
  EXPECT_TRUE(window_->tap(Point{c.midX(), c.midY()}));
  EXPECT_EQ(f->text(), "");
  EXPECT_FALSE(f->isEditing());
  // The text has to come back first, since an empty field has no button to avoid. The next tap
  // lands 20 points in from the field's left edge, far from the button.
  f->setText("abc");
  EXPECT_TRUE(window_->tap(Point{30, 65}));
  EXPECT_EQ(f->text(), "abc");
  EXPECT_TRUE(f->isEditing());
}

TEST_F(TextFieldModesTest, ClearButtonSitsAtTheRightEdgeLeftOfTheRightView) {
  auto f = fieldIn(*window_, TextFieldViewMode::Always, "x");
  Rect c = f->clearButtonRect();
  EXPECT_LE(c.maxX(), 200);
  EXPECT_GT(c.minX(), 170);
  EXPECT_DOUBLE_EQ(c.midY(), 15);
  f->rightView = std::make_shared<View>(Rect(0, 0, 40, 30));
  // A right view 40 wide leaves 200 - 40 = 160 for the button's right edge.
  EXPECT_LE(f->clearButtonRect().maxX(), 160);
}

TEST_F(TextFieldModesTest, KeyboardTypesOnlyWhatItHasKeysFor) {
  struct Case {
    KeyboardType keyboard;
    std::string typed;
    bool taken;
  };
  // A string is taken whole or not at all: "12a" leaves the number pad's field empty rather than
  // holding "12". On the phone pad "+86 " fails for its trailing space alone, as the longer string
  // without one passes.
  const Case cases[] = {
      {KeyboardType::NumberPad, "0123", true},
      {KeyboardType::NumberPad, "12a", false},
      {KeyboardType::NumberPad, "-", false},
      {KeyboardType::NumberPad, "+86", false},
      {KeyboardType::PhonePad, "+86 ", false},
      {KeyboardType::PhonePad, "+86*#,;1", true},
      {KeyboardType::NumbersAndPunctuation, "010-12345678", true},
      {KeyboardType::EmailAddress, "a@b.cn", true},
      {KeyboardType::URL, "http://x.cn/", true},
      {KeyboardType::Default, "任何 text", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    TextField f(Rect(0, 0, 100, 30));
    f.keyboardType = c.keyboard;
    EXPECT_EQ(f.insertText(c.typed), c.taken);
    EXPECT_EQ(f.text(), c.taken ? c.typed : "");
  }
  // Pasting is not typing: the text goes in whatever the keyboard.
  TextField pad(Rect(0, 0, 100, 30));
  pad.keyboardType = KeyboardType::NumberPad;
  EXPECT_TRUE(pad.replaceRange(TextRange{0, 0}, "abc"));
  // A text view's keyboard holds its typing the same way; Return still breaks the line.
  TextView tv(Rect(0, 0, 100, 100));
  tv.keyboardType = KeyboardType::NumberPad;
  EXPECT_FALSE(tv.insertText("x"));
  EXPECT_TRUE(tv.insertText("7"));
  EXPECT_TRUE(tv.insertText("\n"));
  EXPECT_EQ(tv.text(), "7\n");
}

TEST_F(TextFieldModesTest, KeyNamesReadAsOnTheKeyboard) {
  // EXPECT_STREQ compares the characters; EXPECT_EQ on two const char pointers would compare
  // addresses.
  EXPECT_STREQ(returnKeyTitle(ReturnKeyType::Default), "return");
  const std::pair<ReturnKeyType, const char*> keys[] = {
      {ReturnKeyType::Go, "Go"},         {ReturnKeyType::Google, "Google"}, {ReturnKeyType::Join, "Join"},
      {ReturnKeyType::Next, "Next"},     {ReturnKeyType::Route, "Route"},   {ReturnKeyType::Search, "Search"},
      {ReturnKeyType::Send, "Send"},     {ReturnKeyType::Yahoo, "Yahoo"},   {ReturnKeyType::Done, "Done"},
      {ReturnKeyType::EmergencyCall, "Emergency Call"},
  };
  for (auto [k, title] : keys) EXPECT_STREQ(returnKeyTitle(k), title);
  const std::pair<KeyboardType, const char*> boards[] = {
      {KeyboardType::Default, "default"},     {KeyboardType::NumbersAndPunctuation, "numbers and punctuation"},
      {KeyboardType::URL, "URL"},             {KeyboardType::NumberPad, "number pad"},
      {KeyboardType::PhonePad, "phone pad"},  {KeyboardType::EmailAddress, "e-mail"},
  };
  for (auto [k, name] : boards) EXPECT_STREQ(keyboardTypeName(k), name);
}
