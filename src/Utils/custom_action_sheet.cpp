/*
 * Replaces the standard sheet buttons with a white panel and reports how the sheet was closed. The
 * constructor builds the panel across the screen width, and both buttons then lead through
 * closeWith, which dismisses the sheet first and calls the delegate second.
 */
#include "Utils/custom_action_sheet.h"

#include "platform/ui/control.h"
#include "platform/ui/screen.h"

using namespace platform::ui;

std::shared_ptr<CustomActionSheet> CustomActionSheet::createCustomActionSheetWithDelegate(ActionSheetDelegate* d,
                                                                                         int32_t type) {
  // Checked here alone: the public constructor stores whatever type it is given.
  if (type != 0 && type != 1) return nullptr;
  return std::make_shared<CustomActionSheet>(d, type);
}

CustomActionSheet::CustomActionSheet(ActionSheetDelegate* d, int32_t type)
    // Nine line feeds make room for the panel; the sheet has no button of its own.
    : ActionSheet(std::string(9, '\n'), d, "", "", {}), actionSheetType(type) {
  const double w = Screen::width();
  contentView = std::make_shared<View>(Rect(0, 0, w, kPanelHeightPoints));
  contentView->backgroundColor = Color::white();
  addSubview(contentView);

  // The handlers hold a plain pointer: the sheet owns its buttons, and a shared pointer in them
  // would keep the sheet alive through itself.
  auto* self = this;
  cancelButton = Button::buttonWithType(ButtonType::Custom);
  cancelButton->setFrame(Rect(10, 10, 40, 20));
  cancelButton->setTitle("取消");
  cancelButton->setTitleColor(Color::black());
  cancelButton->addTarget([self](Control&) { self->docancel(); }, kTouchUpInside, this);
  contentView->addSubview(cancelButton);

  doneButton = Button::buttonWithType(ButtonType::Custom);
  // Ends 10 points from the right edge: on a 320-point screen it spans 270 to 310.
  doneButton->setFrame(Rect(w - 50, 10, 40, 20));
  doneButton->setTitle("完成");
  doneButton->setTitleColor(Color::black());
  doneButton->addTarget([self](Control&) { self->done(); }, kTouchUpInside, this);
  contentView->addSubview(doneButton);

  titleLabel = std::make_shared<Label>(Rect(80, 10, 160, 20));
  titleLabel->textColor = Color::black();
  titleLabel->textAlignment = TextAlignment::Center;
  contentView->addSubview(titleLabel);

  auto line = std::make_shared<View>(Rect(0, kLineYPoints, w, 0.5));
  line->backgroundColor = Color::rgb255(215, 215, 215);
  contentView->addSubview(line);
}

void CustomActionSheet::closeWith(int index) {
  // Dismissing may release the last other reference, and the delegate call still needs the sheet.
  // The sheet must therefore be owned by a shared_ptr.
  auto keep = shared_from_this();
  dismissWithClickedButtonIndex(index, true);
  if (delegate) delegate->actionSheetClickedButtonAtIndex(*this, index);
}

void CustomActionSheet::done() { closeWith(kDoneButtonIndex); }

void CustomActionSheet::docancel() { closeWith(kCancelButtonIndex); }
