// The swipe-left menu of the conversation row.
#include <algorithm>
#include <cmath>

#include "Conv/list/query_result_cell.h"
#include "platform/ui/animation.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view.h"

using namespace platform::ui;

namespace {
constexpr double kMenuButtonWidthPoints = 64;
// A flick faster than this (points per second) decides at once.
constexpr double kFlickSpeedPointsPerSecond = 100;
}  // namespace

void QueryResultCell::configContextMenuView() {
  if (menu_pan_) return;
  menu_pan_ = std::make_shared<PanGestureRecognizer>([this](GestureRecognizer& g) {
    handlePan(static_cast<PanGestureRecognizer&>(g));
  });
  menu_pan_->shouldBegin = [this](GestureRecognizer& g) { return gestureRecognizerShouldBegin(g); };
  addGestureRecognizer(menu_pan_);
}

bool QueryResultCell::gestureRecognizerShouldBegin(GestureRecognizer& g) {
  auto* pan = dynamic_cast<PanGestureRecognizer*>(&g);
  if (!pan) return true;
  // A row without a menu delegate (the chat records) leaves sideways drags
  // to its table.
  if (pan == menu_pan_.get() && !delegate) return false;
  const Point t = pan->translationInView(this);
  return std::fabs(t.y) < std::fabs(t.x);
}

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
  if (Button* b = deleteButton()) b->setTitle(title);
}

void QueryResultCell::setMoreOptionsButtonTitle(const std::string& title) { moreOptionsButton()->setTitle(title); }

void QueryResultCell::setEditable(bool editable) {
  editable_ = editable;
  if (!editable_ && delete_button_) {
    delete_button_->removeFromSuperview();
    delete_button_.reset();
  }
  setNeedsLayout();
}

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
  Button* del = deleteButton();
  Button* more = moreOptionsButton();
  if (del) del->setFrame(Rect(w - kMenuButtonWidthPoints, 0, kMenuButtonWidthPoints, h));
  more->setFrame(Rect(w - kMenuButtonWidthPoints - (del ? del->frame().width() : 0), 0, kMenuButtonWidthPoints, h));
}

void QueryResultCell::handlePan(PanGestureRecognizer& pan) {
  const double x = pan.locationInView(&contentView()).x;
  const double v = pan.velocityInView(&contentView()).x;
  switch (pan.state()) {
    case GestureState::Began:
      initialTouchPositionX = x;
      if (delegate) {
        if (v > 0) {
          delegate->contextMenuWillHideInCell(*this);
        } else {
          delegate->contextMenuDidShowInCell(*this);
        }
      }
      break;
    case GestureState::Changed: {
      if (context_menu_hidden_ && v <= 0 && (!delegate || !delegate->shouldShowMenuOptionsViewInCell(*this))) return;
      if (isSelected()) TableViewCell::setSelected(false, false);
      context_menu_view_->hidden = false;
      const double movement = x - initialTouchPositionX;
      initialTouchPositionX = x;
      const double width = contextMenuWidth();
      const double newX = std::clamp(cell_view_->frame().minX() + movement, -(width + bounceValue), 0.0);
      if ((newX < -0.5 * width && v < 0) || v < -kFlickSpeedPointsPerSecond) {
        shouldDisplayContextMenuView = true;
      } else if ((newX > -0.3 * width && v > 0) || v > kFlickSpeedPointsPerSecond) {
        shouldDisplayContextMenuView = false;
      }
      cell_view_->setFrame(Rect(newX, 0, bounds().width(), bounds().height()));
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled:
      setMenuOptionsViewHiddenAnimatedCompletionHandler(!shouldDisplayContextMenuView, true);
      break;
    default:
      break;
  }
}

void QueryResultCell::setMenuOptionsViewHiddenAnimatedCompletionHandler(bool hidden, bool animated,
                                                                        std::function<void()> completionHandler) {
  if (isSelected()) TableViewCell::setSelected(false, false);
  const double target = hidden ? 0 : -contextMenuWidth();
  auto content = cell_view_;
  const Rect frame(target, 0, bounds().width(), bounds().height());
  std::weak_ptr<View> weak = weak_from_this();
  animateWithDuration(
      animated ? menuOptionsAnimationDuration : 0, 0, kAnimationOptionBeginFromCurrentState,
      [content, frame] { content->setFrame(frame); },
      [this, weak, hidden, completionHandler](bool) {
        if (weak.expired()) return;
        context_menu_hidden_ = hidden;
        shouldDisplayContextMenuView = !hidden;
        if (delegate) {
          if (hidden) {
            delegate->contextMenuDidHideInCell(*this);
          } else {
            delegate->contextMenuDidShowInCell(*this);
          }
        }
        if (completionHandler) completionHandler();
      });
}

void QueryResultCell::setHighlighted(bool highlighted, bool animated) {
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
  setMenuOptionsViewHiddenAnimatedCompletionHandler(true, false);
}
