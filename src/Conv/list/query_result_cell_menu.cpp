// The swipe-left menu of the conversation row.
#include "Conv/list/query_result_cell.h"
#include "Conv/list/swipe_menu_drag.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view.h"

using namespace platform::ui;

namespace {
// Once laid out, an open menu is 128 points wide with both buttons and 64 when the row has no
// delete button.
constexpr double kMenuButtonWidthPoints = 64;
}  // namespace

void QueryResultCell::configContextMenuView() {
  // The stored recognizer doubles as the "already done" mark. Without this check, a second call
  // would add another recognizer, and each drag would be handled twice.
  if (menu_pan_) return;
  menu_pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    handlePan(static_cast<PanGestureRecognizer&>(g));
  });
  menu_pan_->shouldBegin = [this](GestureRecognizer& g) { return gestureRecognizerShouldBegin(g); };
  addGestureRecognizer(menu_pan_);
}

// Only pans are restricted here; other recognizers may begin at once. A pan on a row with a
// delegate is left to the shared swipe rule.
bool QueryResultCell::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
  if (!pan) return true;
  // A row without a menu delegate (the chat records) leaves sideways drags
  // to its table.
  if (pan == menu_pan_.get() && !delegate) return false;
  return conv::swipeMenuPanMayBegin(*pan, *this);
}

// Built on first request and kept until the row stops being editable. The 100 point width is only
// provisional: layoutSubviews sets the final frame.
Button* QueryResultCell::deleteButton() {
  if (!editable_) return nullptr;
  if (!delete_button_) {
    delete_button_ = Button::buttonWithType(ButtonType::Custom);
    delete_button_->setFrame(Rect(0, 0, 100, cell_view_->frame().height()));
    delete_button_->backgroundColor = Color::rgb255(251, 34, 38);
    delete_button_->setBackgroundImage(Image::pictureNamed("cellMenueDelete"));
    delete_button_->accessibilityLabel = "cellMenueDelete";
    delete_button_->addTarget([this](Control&) { deleteButtonTapped(); }, kTouchUpInside, this);
    context_menu_view_->addSubview(delete_button_);
  }
  return delete_button_.get();
}

// Unlike deleteButton, this does not look at editable_ and so never returns null. layoutSubviews
// and setMoreOptionsButtonTitle use the result unchecked and depend on that.
Button* QueryResultCell::moreOptionsButton() {
  if (!more_options_button_) {
    more_options_button_ = Button::buttonWithType(ButtonType::Custom);
    more_options_button_->setFrame(Rect(0, 0, 100, cell_view_->frame().height()));
    more_options_button_->backgroundColor = Color::lightGray();
    more_options_button_->accessibilityLabel = "cellMenuMore";
    more_options_button_->addTarget([this](Control&) { moreButtonTapped(); }, kTouchUpInside, this);
    context_menu_view_->addSubview(more_options_button_);
  }
  return more_options_button_.get();
}

void QueryResultCell::setDeleteButtonTitle(const std::string& title) {
  delete_button_title_ = title;
  if (Button* b = deleteButton()) b->setTitle(title);
}

void QueryResultCell::setMoreOptionsButtonTitle(const std::string& title) {
  more_options_button_title_ = title;
  moreOptionsButton()->setTitle(title);
}

// Dropping the pointer along with the view takes the button out of contextMenuWidth. If the row
// becomes editable again, the next layout builds a fresh button through deleteButton. The layout
// request also moves the more button into the freed place at the right edge.
void QueryResultCell::setEditable(bool editable) {
  editable_ = editable;
  if (!editable_ && delete_button_) {
    delete_button_->removeFromSuperview();
    delete_button_.reset();
  }
  setNeedsLayout();
}

// Reads the stored pointers instead of calling the accessors, so that asking for the width never
// creates a button.
double QueryResultCell::contextMenuWidth() const {
  double w = more_options_button_ ? more_options_button_->frame().width() : 0;
  if (editable_ && delete_button_) w += delete_button_->frame().width();
  return w;
}

void QueryResultCell::deleteButtonTapped() {
  if (delegate) delegate->contextMenuCellDidSelectDeleteOption(*this);
}

void QueryResultCell::moreButtonTapped() {
  if (delegate) delegate->contextMenuCellDidSelectMoreOption(*this);
}

void QueryResultCell::layoutSubviews() {
  TableViewCell::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  context_menu_view_->setFrame(Rect(0, 0, w, h));
  // Both buttons are created here if they do not exist yet, so after a layout the menu has its
  // full width.
  Button* del = deleteButton();
  Button* more = moreOptionsButton();
  if (del) del->setFrame(Rect(w - kMenuButtonWidthPoints, 0, kMenuButtonWidthPoints, h));
  // In a row 320 wide, delete starts at 256 and more at 192; without delete, more moves to 256.
  more->setFrame(Rect(w - kMenuButtonWidthPoints - (del ? del->frame().width() : 0), 0, kMenuButtonWidthPoints, h));
}

// The shared drag code follows the finger and gets callbacks for what belongs to this row:
// uncovering the buttons, measuring them, and settling open or closed with animation. The width is
// passed as a function, so it is measured when asked for.
void QueryResultCell::handlePan(PanGestureRecognizer& pan) {
  const conv::SwipeMenuRow row{*this, delegate, *cell_view_, true, bounceValue, context_menu_hidden_,
                               shouldDisplayContextMenuView, initialTouchPositionX};
  conv::followSwipeMenuPan(
      pan, row, [this] { context_menu_view_->hidden = false; }, [this] { return contextMenuWidth(); },
      [this](bool hidden) { setMenuOptionsViewHiddenAnimatedCompletionHandler(hidden, true); });
}

void QueryResultCell::setMenuOptionsViewHiddenAnimatedCompletionHandler(bool hidden, bool animated,
                                                                        std::function<void()> completionHandler) {
  const conv::SwipeMenuRow row{*this, delegate, *cell_view_, true, bounceValue, context_menu_hidden_,
                               shouldDisplayContextMenuView, initialTouchPositionX};
  // A closed row's buttons lie covered under its content: they go out of
  // sight altogether, so that nothing finds them there.
  auto menu = context_menu_view_;
  conv::slideSwipeMenu(
      row, hidden, contextMenuWidth(), animated ? menuOptionsAnimationDuration : 0,
      [menu](bool closed) {
        // Opening leaves the flag alone; the callback in handlePan is what uncovers the view.
        if (closed) menu->hidden = true;
      },
      std::move(completionHandler));
}

void QueryResultCell::setHighlighted(bool highlighted, bool animated) {
  // While the menu is open, changes in both directions are dropped and the base class keeps the
  // state it had.
  if (!context_menu_hidden_) return;
  context_menu_view_->hidden = true;
  TableViewCell::setHighlighted(highlighted, animated);
}

void QueryResultCell::setSelected(bool selected, bool animated) {
  if (!context_menu_hidden_) return;
  context_menu_view_->hidden = true;
  TableViewCell::setSelected(selected, animated);
}

void QueryResultCell::prepareForReuse() {
  TableViewCell::prepareForReuse();
  // A recycled row must not come back with its menu open for another conversation, so it closes
  // without animation.
  setMenuOptionsViewHiddenAnimatedCompletionHandler(true, false);
}
