/*
 * Shows a title, a message and a row of buttons as a centred alert or as a sheet at the bottom of
 * the screen. Actions are collected first; loadView() builds the views from them, makeButtons()
 * makes one button per action, and layoutPanels() stacks everything from top to bottom. buttons_
 * and actions_ share their indexes, which both the layout and tapped() depend on. A tap dismisses
 * the controller and then runs the action's handler.
 */
#include "platform/ui/alert_controller.h"

#include <algorithm>

#include "platform/ui/screen.h"

namespace platform::ui {

namespace {
constexpr double kAlertWidthPoints = 270;
constexpr double kHeaderMarginPoints = 14;
}  // namespace

std::shared_ptr<AlertController> AlertController::alertControllerWithTitle(const std::string& title,
                                                                           const std::string& message,
                                                                           AlertControllerStyle style) {
  return std::make_shared<AlertController>(title, message, style);
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : title_text_(std::move(title)), message_(std::move(message)), style_(style) {
  modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
}

// At most one cancel action is taken; a second is refused with false and changes nothing.
bool AlertController::addAction(AlertAction action) {
  if (action.style == AlertActionStyle::Cancel &&
      std::any_of(actions_.begin(), actions_.end(), [](const AlertAction& a) { return a.style == AlertActionStyle::Cancel; })) {
    return false;
  }
  actions_.push_back(std::move(action));
  // Before the view is loaded there is nothing to update, as loadView() makes the buttons from the
  // whole list.
  if (isViewLoaded()) {
    // A shown alert takes the new button at once.
    makeButtons();
    layoutPanels();
  }
  return true;
}

View& AlertController::alertView() {
  // Asking for the view loads it if need be, and loading is what creates panel_.
  view();
  return *panel_;
}

void AlertController::loadView() {
  auto root = std::make_shared<View>(Screen::bounds());
  root->backgroundColor = Color::black(0.4);
  // Set before the layout below, which asks view() for its bounds.
  setView(root);
  // The panel itself is clear (callers may say so again); its rounded
  // backing shows under the texts, the buttons and the callers' views.
  panel_ = std::make_shared<View>();
  panel_->backgroundColor = Color::clear();
  backing_ = std::make_shared<View>();
  backing_->backgroundColor = Color::rgb255(248, 248, 248);
  backing_->cornerRadius = 12;
  backing_->userInteractionEnabled = false;
  // Added first so that it lies beneath the labels and buttons.
  panel_->addSubview(backing_);
  root->addSubview(panel_);
  title_label_ = std::make_shared<Label>(Rect());
  title_label_->text = title_text_;
  title_label_->font = Font::boldSystemFont(style_ == AlertControllerStyle::Alert ? 17 : 13);
  title_label_->textColor = style_ == AlertControllerStyle::Alert ? Color::black() : Color::gray();
  title_label_->textAlignment = TextAlignment::Center;
  title_label_->numberOfLines = 0;
  message_label_ = std::make_shared<Label>(Rect());
  message_label_->text = message_;
  message_label_->font = Font::systemFont(13);
  message_label_->textColor = style_ == AlertControllerStyle::Alert ? Color::black() : Color::gray();
  message_label_->textAlignment = TextAlignment::Center;
  message_label_->numberOfLines = 0;
  panel_->addSubview(title_label_);
  panel_->addSubview(message_label_);
  makeButtons();
  layoutPanels();
}

void AlertController::makeButtons() {
  // Old buttons may sit in the panel or in the separate cancel panel, so each is taken out of
  // whichever holds it before the new set is made.
  for (auto& b : buttons_) b->removeFromSuperview();
  buttons_.clear();
  for (size_t i = 0; i < actions_.size(); ++i) {
    auto b = std::make_shared<Button>(ButtonType::System, Rect());
    b->setTitle(actions_[i].title);
    b->setTitleColor(actions_[i].style == AlertActionStyle::Destructive ? Color::rgb255(255, 59, 48)
                                                                         : Color::rgb255(0, 122, 255));
    if (actions_[i].style == AlertActionStyle::Cancel) b->titleLabel().font = Font::boldSystemFont(17);
    b->accessibilityLabel = actions_[i].title;
    // Captures the index, which stays right because actions are only ever appended. The controller
    // owns the button, so the bare this is held by something it keeps itself.
    b->addTarget([this, i](Control&) { tapped(i); }, kTouchUpInside, this);
    buttons_.push_back(b);
  }
}

void AlertController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Laid out again because the view's bounds may have changed since it was loaded.
  layoutPanels();
}

// Runs a cursor y down the panel: header texts, then buttons, and its final value is the panel's
// height. With a title 20 high and a message 16 high, y goes 14, 38, 54 and then 68, where the
// first button starts. With neither text, the buttons start at 0.
void AlertController::layoutPanels() {
  if (!panel_) return;
  const Rect screen = view()->bounds();
  const bool sheet = style_ == AlertControllerStyle::ActionSheet;
  const double width = sheet ? screen.width() - 2 * kMarginPoints : kAlertWidthPoints;
  const double textWidth = width - 2 * kHeaderMarginPoints;
  double y = 0;
  if (!title_text_.empty() || !message_.empty()) {
    y = kHeaderMarginPoints;
    if (!title_text_.empty()) {
      // The height of 10000 leaves room for the text to wrap freely at textWidth, so the result is
      // the height it really needs.
      const double h = title_label_->textRectForBoundsLimitedToNumberOfLines(Rect(0, 0, textWidth, 10000), 0).height();
      title_label_->setFrame(Rect(kHeaderMarginPoints, y, textWidth, h));
      y += h + 4;
    }
    if (!message_.empty()) {
      const double h = message_label_->textRectForBoundsLimitedToNumberOfLines(Rect(0, 0, textWidth, 10000), 0).height();
      message_label_->setFrame(Rect(kHeaderMarginPoints, y, textWidth, h));
      y += h;
    }
    y += kHeaderMarginPoints;
  }
  // On a sheet the cancel button stands apart below the panel.
  if (cancel_panel_) cancel_panel_->removeFromSuperview();
  // Made anew on each layout, so repeated calls don't pile up cancel panels.
  cancel_panel_.reset();
  for (size_t i = 0; i < buttons_.size(); ++i) {
    const bool cancel = actions_[i].style == AlertActionStyle::Cancel;
    // Only a sheet sets the cancel button aside; in an alert it keeps its place in the order the
    // actions were added.
    if (sheet && cancel) continue;
    buttons_[i]->setFrame(Rect(0, y, width, kButtonHeightPoints));
    panel_->addSubview(buttons_[i]);
    y += kButtonHeightPoints;
  }
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (!sheet || actions_[i].style != AlertActionStyle::Cancel) continue;
    cancel_panel_ = std::make_shared<View>(Rect(0, 0, width, kButtonHeightPoints + 8));
    cancel_panel_->backgroundColor = Color::white();
    cancel_panel_->cornerRadius = 12;
    buttons_[i]->setFrame(Rect(0, 0, width, kButtonHeightPoints + 8));
    cancel_panel_->addSubview(buttons_[i]);
  }
  backing_->setFrame(Rect(0, 0, width, y));
  if (sheet) {
    // Room for the cancel panel plus one margin, which becomes the gap between the two panels.
    // Without a cancel action the main panel rests one margin above the bottom edge.
    const double below = cancel_panel_ ? cancel_panel_->frame().height() + kMarginPoints : 0;
    panel_->setFrame(Rect(kMarginPoints, screen.height() - kMarginPoints - below - y, width, y));
    if (cancel_panel_) {
      cancel_panel_->setFrame(Rect(kMarginPoints, screen.height() - kMarginPoints - cancel_panel_->frame().height(),
                                   width, cancel_panel_->frame().height()));
      view()->addSubview(cancel_panel_);
    }
  } else {
    // Centred both ways: on a view 320 wide the left edge is (320 - 270) / 2 = 25.
    panel_->setFrame(Rect((screen.width() - width) / 2, (screen.height() - y) / 2, width, y));
  }
}

void AlertController::tapped(size_t index) {
  // A further tap that arrives while the dismissal or the handler is running is ignored, so one
  // tap can't run two handlers.
  if (acting_ || index >= actions_.size()) return;
  acting_ = true;
  // Dismissing may drop the last outside reference; this one keeps the controller alive until
  // acting_ is cleared. It needs the controller to be owned by a shared_ptr.
  auto keep = std::static_pointer_cast<AlertController>(shared_from_this());
  // Copied because the handler may add an action, which can move the vector's elements while the
  // handler still runs.
  const AlertAction action = actions_[index];
  dismissViewControllerAnimated(true);
  if (action.handler) action.handler(action);
  acting_ = false;
}

}  // namespace platform::ui
