/*
 * Builds two tab-like controls out of rows of buttons. In the scrolling one, setItems rebuilds the
 * buttons from the titles, and each button's tag carries its index, which taps, recolouring and
 * badge updates use to find it again. Selection changes there pass through moveSelection, which
 * swaps the selected button and slides a shared underline; callers are then told through a block,
 * a delegate or neither, depending on where the change came from. The second control splits its
 * width evenly, keeps its buttons in a list and recolours them all on each touch, calling its
 * handler once a tap completes.
 */
#include "Utils/controls/segment_controller.h"

#include <cmath>

#include "Utils/controls/badge_view_item.h"
#include "platform/ui/animation.h"
#include "platform/ui/text_measurer.h"

using namespace platform::ui;

namespace {
const Color kDefaultTitleGrey = Color::rgb255(120, 120, 120);
constexpr double kFirstScrollingX = 10;
constexpr double kUnderlineAnimationSeconds = 0.3;
}  // namespace

CYSegmentContoller::CYSegmentContoller() : ScrollView() { setUp(); }
CYSegmentContoller::CYSegmentContoller(Rect f) : ScrollView(f) { setUp(); }

std::shared_ptr<CYSegmentContoller> CYSegmentContoller::initWithFrameStyleItemsActionBlock(
    Rect frame, int32_t style, std::vector<std::string> items, ActionBlock block) {
  auto c = std::make_shared<CYSegmentContoller>(frame);
  c->segmentStyle = style;
  c->actionBlock = std::move(block);
  // Style has to be set before this call, because setItems reads it to choose the button frames
  // and the starting x.
  c->setItems(std::move(items));
  return c;
}

void CYSegmentContoller::setUp() {
  showsHorizontalScrollIndicator = false;
  backgroundColor = Color{0.95, 0.95, 0.95, 1};
  // The underline sits on the bottom edge of the height known at construction. Later moves keep
  // its y and height; setUnderlineHeight works both out again.
  _trayImageView = std::make_shared<ImageView>(Rect(0, frame().height() - 2, 60, 2));
  _trayImageView->backgroundColor = underlineColor_;
  _trayImageView->accessibilityLabel = "underline";
  addSubview(_trayImageView);
}

// Measures within a 150 by 28 box. Layout, badge placement and the style 1 underline share this
// measure, so they agree on where a title ends.
double CYSegmentContoller::titleWidth(const std::string& title) const {
  return TextMeasurer::current().boundingSize(title, buttonFont, Size{150, 28}, LineBreakMode::Clip).width;
}

void CYSegmentContoller::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  const double h = frame().height();
  // Only style 1 shares the width out equally, and the empty check avoids dividing by zero.
  const double segmentWidth = segmentStyle == 1 && !items_.empty() ? frame().width() / items_.size() : 0;
  double x = segmentStyle == 0 ? kFirstScrollingX : 0;
  // Walks a copy of the list, since removing a subview while iterating the live one would upset
  // the loop. Only buttons go, taking their badges with them; the underline stays.
  for (auto& sub : std::vector<ViewPtr>(subviews())) {
    if (dynamic_cast<Button*>(sub.get())) sub->removeFromSuperview();
  }
  for (size_t i = 0; i < items_.size(); ++i) {
    auto button = Button::buttonWithType(ButtonType::Custom);
    button->titleLabel().font = buttonFont;
    const double tw = titleWidth(items_[i]);
    if (segmentStyle == 1) {
      button->setFrame(Rect(x, 2, segmentWidth, h));
    } else if (segmentStyle == 0) {
      button->setFrame(Rect(x, 2, tw + buttonPadding, h));
    }
    button->setTitle(items_[i]);
    button->setTitleColor(textColor_.value_or(kDefaultTitleGrey), kStateNormal);
    button->setTitleColor(selectedTextColor_.value_or(kDefaultTitleGrey), kStateSelected);
    // The button stores this closure, so a strong pointer in it would form a cycle and keep the
    // button alive.
    std::weak_ptr<Button> weakButton = button;
    button->addTarget(
        [this, weakButton](Control&) {
          if (auto b = weakButton.lock()) tapped(*b);
        },
        kTouchUpInside, this);
    button->tag = kButtonTagBase + static_cast<int>(i);
    // Each start is rounded down to a whole point. In style 1, three items over a width of 320
    // start at 0, 106 and 212, and x ends at 318, which becomes the content width. In style 0, a
    // title 40.5 wide with padding 20 takes x from 10 to 70.
    if (segmentStyle == 1) x = std::floor(x + segmentWidth);
    if (segmentStyle == 0) x = std::floor(x + tw + buttonPadding);
    // Centres the 80-wide badge on the right end of a centred title: with a button 100 wide and a
    // title of 40, the title spans 30 to 70 and the badge starts at 30, so its middle is at 70.
    auto badge = std::make_shared<UIBadgeViewItem>(Rect((button->frame().width() + tw) / 2 - 40, 5, 80, 40));
    badge->tag = kBadgeTag;
    button->addSubview(badge);
    addSubview(button);
  }
  // The underline stays above the buttons it slides under.
  bringSubviewToFront(_trayImageView.get());
  setContentSize(Size{x, h});
  scrollEnabled = segmentStyle != 1;
  // Neither the delegate nor the action block hears of this initial selection.
  didSelectedAtIndexTriggerDelegate(0, false);
}

Button* CYSegmentContoller::buttonAtIndex(int32_t index) {
  for (auto& sub : subviews()) {
    if (sub->tag == kButtonTagBase + index) return dynamic_cast<Button*>(sub.get());
  }
  return nullptr;
}

// Looks in two steps, first for the button by its tag, then for the badge among that button's
// subviews. Null when either is absent.
UIBadgeViewItem* CYSegmentContoller::badgeAtIndex(int32_t index) {
  Button* b = buttonAtIndex(index);
  if (!b) return nullptr;
  for (auto& sub : b->subviews()) {
    if (sub->tag == kBadgeTag) return dynamic_cast<UIBadgeViewItem*>(sub.get());
  }
  return nullptr;
}

// Moves the selection silently: no delegate or block call follows.
void CYSegmentContoller::setSelectedIndex(int32_t index) {
  selectedIndex_ = index;
  moveSelection(index);
}

// The flag governs the delegate only; the action block is reserved for real taps.
void CYSegmentContoller::didSelectedAtIndexTriggerDelegate(int32_t index, bool triggerDelegate) {
  selectedIndex_ = index;
  moveSelection(index);
  if (triggerDelegate && myDelegate) myDelegate->toolbarDidClickedAtIndex(*this, index);
}

void CYSegmentContoller::moveSelection(int32_t index) {
  // Selecting the same index again does nothing, so the underline does not animate a second time.
  if (index == lastSelectedIndex_) return;
  if (Button* old = buttonAtIndex(lastSelectedIndex_)) old->setSelected(false);
  Button* now = buttonAtIndex(index);
  if (now) now->setSelected(true);
  // Recorded even when no button has this index; the old button is then deselected and the
  // underline stays where it was.
  lastSelectedIndex_ = index;
  if (!now) return;
  const Rect bf = now->frame();
  const Rect tray = _trayImageView->frame();
  Rect to = tray;
  if (segmentStyle == 1) {
    const double tw = titleWidth(index < static_cast<int32_t>(items_.size()) ? items_[index] : "");
    // Style 1 makes the underline as wide as the title and centres it: a button at 100, 80 wide,
    // with a title of 40 gives x 120 and width 40.
    to = Rect(bf.minX() + (bf.width() - tw) / 2, tray.minY(), tw, tray.height());
  } else if (segmentStyle == 0) {
    // Style 0 insets the underline by 10 on each side, so a button 60 wide gets a line of 40.
    to = Rect(bf.minX() + 10, tray.minY(), bf.width() - 20, tray.height());
  }
  std::weak_ptr<View> weak = _trayImageView;
  animateWithDuration(kUnderlineAnimationSeconds, [weak, to] {
    if (auto t = weak.lock()) t->setFrame(to);
  });
}

// Both callbacks run on every tap, even on the segment already selected, the block before the
// delegate. The selection is updated first, so they see the new index.
void CYSegmentContoller::tapped(Button& button) {
  const int32_t index = button.tag - kButtonTagBase;
  selectedIndex_ = index;
  moveSelection(index);
  if (actionBlock) actionBlock(index);
  if (myDelegate) myDelegate->toolbarDidClickedAtIndex(*this, index);
}

void CYSegmentContoller::setBadgeNumberAtIndex(int32_t number, int32_t index) {
  if (UIBadgeViewItem* badge = badgeAtIndex(index)) badge->setBadgeNumber(number);
}

// The colour is kept as well as applied, so buttons made by a later setItems take it too.
void CYSegmentContoller::setTextColor(Color c) {
  if (textColor_ == c) return;
  textColor_ = c;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (Button* b = buttonAtIndex(static_cast<int32_t>(i))) b->setTitleColor(c, kStateNormal);
  }
}

void CYSegmentContoller::setSelectedTextColor(Color c) {
  if (selectedTextColor_ == c) return;
  selectedTextColor_ = c;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (Button* b = buttonAtIndex(static_cast<int32_t>(i))) b->setTitleColor(c, kStateSelected);
  }
}

void CYSegmentContoller::setUnderlineColor(Color c) {
  if (underlineColor_ == c) return;
  underlineColor_ = c;
  _trayImageView->backgroundColor = c;
}

void CYSegmentContoller::setUnderlineHeight(double h) {
  if (underlineHeight_ == h) return;
  underlineHeight_ = h;
  const Rect t = _trayImageView->frame();
  // Keeps the bottom edge fixed: in a control 40 high, a height of 3 puts the line at y 37.
  _trayImageView->setFrame(Rect(t.minX(), frame().height() - h, t.width(), h));
}

// SegmentedButton

SegmentedButton::SegmentedButton() : View() {}
SegmentedButton::SegmentedButton(Rect f) : View(f) {}

void SegmentedButton::
    initWithTitlesButtonTextNormalButtonTextPressedButtonTintNormalButtonTintPressedButtonBorderColorFontSizeActionHandler(
        const std::vector<std::string>& titles, Color textNormal, Color textPressed, Color tintNormal,
        Color tintPressed, Color border, double fontSize, Handler handler) {
  const double n = static_cast<double>(titles.size());
  const double w = frame().width();
  const double h = frame().height();
  borderColor_ = border;
  for (size_t i = 0; i < titles.size(); ++i) {
    auto b = Button::buttonWithType(ButtonType::Custom);
    // Equal shares of the width: three titles over 300 start at 0, 100 and 200. With no titles the
    // loop is skipped, so the division by n never runs.
    b->setFrame(Rect(i * w / n, 0, w / n, h));
    b->borderWidth = 0.5;
    b->borderColor = border;
    b->backgroundColor = tintNormal;
    b->clipsToBounds = true;
    b->setTitleColor(textNormal, kStateNormal);
    b->setTitleColor(textPressed, kStateSelected);
    b->setTitle(titles[i]);
    b->titleLabel().textAlignment = TextAlignment::Center;
    b->titleLabel().font = Font::systemFont(fontSize);
    b->titleLabel().shadowColor = Color::clear();
    std::weak_ptr<Button> weak = b;
    // Every touch change marks the button; only a completed tap reaches the handler.
    b->addTarget(
        [this, weak](Control&) {
          if (auto s = weak.lock()) mark(s.get());
        },
        kTouchDown | kTouchUpOutside | kTouchDragOutside | kTouchDragInside, this);
    b->addTarget(
        [this, weak](Control&) {
          auto s = weak.lock();
          if (!s) return;
          // The index is found by comparing pointers with the list, not from a tag.
          for (size_t k = 0; k < buttons_.size(); ++k) {
            if (buttons_[k] == s) touchUpInsideWithIndex(static_cast<int>(k));
          }
        },
        kTouchUpInside, this);
    addSubview(b);
    buttons_.push_back(b);
  }
  buttonPressActionHandler = std::move(handler);
  buttonBackgroundColorForStateNormal = tintNormal;
  buttonBackgroundColorForStatePressed = tintPressed;
  setNeedsLayout();
  // The handler and both tints must be stored by now, because this selects the first button and
  // calls the handler with 0 during setup.
  if (!buttons_.empty()) touchUpInsideWithIndex(0);
}

void SegmentedButton::initWithTitlesButtonTintNormalButtonTintPressedActionHandler(const std::vector<std::string>& titles,
                                                                                  Color tintNormal, Color tintPressed,
                                                                                  Handler handler) {
  const Color blue = Color::rgb255(33, 83, 140);
  initWithTitlesButtonTextNormalButtonTextPressedButtonTintNormalButtonTintPressedButtonBorderColorFontSizeActionHandler(
      titles, blue, Color::white(), tintNormal, tintPressed, blue, 16, std::move(handler));
}

void SegmentedButton::setCornerRadius(double r) {
  cornerRadius_ = r;
  setNeedsLayout();
  layoutIfNeeded();
}

void SegmentedButton::setBorderColor(Color c) {
  borderColor_ = c;
  setNeedsLayout();
  layoutIfNeeded();
}

// Recolours the whole row, so at most one button stays selected; the previous choice needs no
// tracking. Clearing the highlight leaves the tint alone to show the state.
void SegmentedButton::mark(Button* chosen) {
  for (auto& b : buttons_) {
    const bool on = b.get() == chosen;
    b->setSelected(on);
    b->setHighlighted(false);
    b->backgroundColor = on ? buttonBackgroundColorForStatePressed : buttonBackgroundColorForStateNormal;
  }
}

void SegmentedButton::touchUpInsideWithIndex(int index) {
  // Indexes outside the list are ignored. The negative test comes first because the cast to size_t
  // would turn -1 into a huge number.
  if (index < 0 || static_cast<size_t>(index) >= buttons_.size()) return;
  mark(buttons_[static_cast<size_t>(index)].get());
  if (buttonPressActionHandler) buttonPressActionHandler(index);
}

void SegmentedButton::setButtonTitles(const std::vector<std::string>&) { buttons_.clear(); }

// The stored corner radius and border colour reach the view only here, which is why their setters
// request a layout and run it at once. Clipping cuts the square end buttons to the rounded
// corners.
void SegmentedButton::layoutSubviews() {
  View::cornerRadius = cornerRadius_;
  View::borderColor = borderColor_;
  View::borderWidth = 1;
  clipsToBounds = true;
}
