// The text view of the chat input bar. Its copy and paste differ from a
// standard text view's: while the general pasteboard holds a picture, paste
// inserts nothing and offers the picture to the delegate for sending; copy
// always copies the view's whole text.
#pragma once

#include "platform/ui/image.h"
#include "platform/ui/text_view.h"

namespace conv {

// The chat screen, as the view's delegate.
class InputTextViewDelegate : public platform::ui::TextViewDelegate {
 public:
  virtual void alertSendCopyPic(const platform::ui::ImagePtr& /*picture*/) {}
};

class InputTextView : public platform::ui::TextView {
 public:
  enum class EditAction { Cut, Copy, Paste, Select, SelectAll };

  InputTextView();
  explicit InputTextView(platform::ui::Rect frame);

  // Set by the chat screen when its own copy put a message picture on the
  // pasteboard; cleared when the view copies its text.
  bool copypic = false;
  bool getCopypic() const { return copypic; }
  void setCopypic(bool value) { copypic = value; }

  bool canBecomeFirstResponder() const override { return true; }
  void showMenu() { becomeFirstResponder(); }
  bool canPerformActionWithSender(EditAction action) const;
  void paste();
  void copy();

 private:
  // What a standard text view answers.
  bool standardCanPerformAction(EditAction action) const;
};

}  // namespace conv
