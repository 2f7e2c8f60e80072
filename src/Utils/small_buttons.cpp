/*
 * Implements four separate controls that share no state with one another. The two buttons store
 * their content and ask for a layout, and layoutSubviews then places icon and title from the
 * current size. The check box instead updates its subviews directly in redraw, which its setters
 * call, and the link is measured once, in its constructor. The tap handlers of the check box and
 * the link find their view through a weak pointer, so these views have to be owned by a shared_ptr
 * for taps to work.
 */
#include "Utils/small_buttons.h"

#include <algorithm>

#include "platform/console_log.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/touch.h"

using platform::ui::Rect;

namespace {
constexpr unsigned kNormal = platform::ui::kStateNormal;
constexpr unsigned kHighlighted = platform::ui::kStateHighlighted;
constexpr unsigned kDisabled = platform::ui::kStateDisabled;
constexpr unsigned kSelected = platform::ui::kStateSelected;
}  // namespace

// ---- QZButton

QZButton::QZButton(Rect frame) : Button(platform::ui::ButtonType::Custom, frame) {}

std::shared_ptr<QZButton> QZButton::creatButton() {
  auto button = std::make_shared<QZButton>();
  button->initData();
  return button;
}

void QZButton::initData() {
  platform::Console::log("initData");
  positions_.clear();
  edge_ = -1;
  imageView().contentMode = platform::ui::ContentMode::Center;
  imageView().backgroundColor = platform::ui::Color{1, 0, 0, 0.5};
}

void QZButton::setIconImageForStateWithPositon(platform::ui::ImagePtr image, unsigned state, unsigned position) {
  // The image goes in first, because setting the normal position computes the automatic edge from
  // the normal image.
  setImage(std::move(image), state);
  setIconPositionForState(position, state);
}

void QZButton::setIconImageForState(platform::ui::ImagePtr image, unsigned state) {
  // The icon goes where the normal state's icon is, so the normal position has to be set before
  // this call; otherwise kNone is stored for the state.
  setIconImageForStateWithPositon(std::move(image), state, iconPositionforState(kNormal));
}

void QZButton::setIconPositionForState(unsigned position, unsigned state) {
  auto it = positions_.find(state);
  if (it != positions_.end() && it->second == position) return;
  positions_[state] = position;
  if (state == kNormal) {
    // emplace fills in just the states that have no position yet, so one chosen earlier for a
    // state is kept.
    for (unsigned other : {kHighlighted, kDisabled, kSelected}) positions_.emplace(other, position);
    computeAutomaticEdge();
  }
  setNeedsLayout();
}

unsigned QZButton::iconPositionforState(unsigned state) const {
  auto it = positions_.find(state);
  return it == positions_.end() ? kNone : it->second;
}

void QZButton::computeAutomaticEdge() {
  if (edge_ >= 0) return;  // once set it stays
  platform::ui::ImagePtr image = imageForState(kNormal);
  const unsigned position = iconPositionforState(kNormal);
  if (!image || position == kNone) return;
  const platform::ui::Size size = frame().size;
  if (position == kLeft || position == kRight) {
    // The edge is a fifth of the free space: a width of 100 and an icon 20 wide give 0.2 * 80 =
    // 16. If the icon is larger than the frame, as it is before a size is set, the result is
    // negative and still counts as automatic, so the next setFrame computes it again.
    edge_ = static_cast<float>(0.2 * (size.width - image->size().width));
  } else if (position == kTop || position == kBottom) {
    edge_ = static_cast<float>(0.2 * (size.height - image->size().height));
  }
}

void QZButton::setFrame(Rect frame) {
  Button::setFrame(frame);
  computeAutomaticEdge();
}

void QZButton::layoutSubviews() {
  Button::layoutSubviews();
  platform::ui::ImagePtr image = currentImage();
  const unsigned position = iconPositionforState(state());
  // The base class has laid out the icon already, and its frame stands when there is no image or
  // the state has no position.
  if (!image || position == kNone) return;
  const double w = frame().size.width, h = frame().size.height;
  const double iw = image->size().width, ih = image->size().height;
  const double e = std::max<double>(edge_, 0);
  Rect icon(0, 0, iw, ih);
  // With an edge of 16 in a button of 100 by 40, an icon of 20 by 20 goes to (16, 10) on the left
  // and to x = 100 - 20 - 16 = 64 on the right. kCentre leaves the edge out.
  switch (position) {
    case kTop: icon.origin = {w / 2 - iw / 2, e}; break;
    case kBottom: icon.origin = {w / 2 - iw / 2, h - ih - e}; break;
    case kLeft: icon.origin = {e, h / 2 - ih / 2}; break;
    case kRight: icon.origin = {w - iw - e, h / 2 - ih / 2}; break;
    case kCentre: icon.origin = {w / 2 - iw / 2, h / 2 - ih / 2}; break;
    default: return;
  }
  imageView().setFrame(icon);
}

// ---- CYButton

CYButton::CYButton(Rect frame) : Button(platform::ui::ButtonType::Custom, frame) {
  iconImageView = std::make_shared<platform::ui::ImageView>(Rect());
  myTitleLabel = std::make_shared<platform::ui::Label>(Rect());
  myTitleLabel->backgroundColor = platform::ui::Color::clear();
  addSubview(iconImageView);
  addSubview(myTitleLabel);
}

void CYButton::setIconImageTitle(platform::ui::ImagePtr image, const std::string& title) {
  // A null image keeps the present icon here, whereas setImageForState takes null to remove it.
  if (image) iconImageView->image = std::move(image);
  myTitleLabel->text = title;
  accessibilityLabel = title;
  setNeedsLayout();
}

// One label serves all states, so the state argument has no effect; the same holds for the image
// and the title colour.
void CYButton::setTitleForState(const std::string& title, unsigned) {
  myTitleLabel->text = title;
  accessibilityLabel = title;
  setNeedsLayout();
}

void CYButton::setImageForState(platform::ui::ImagePtr image, unsigned) {
  iconImageView->image = std::move(image);
  setNeedsLayout();
}

void CYButton::setFont(const platform::ui::Font& font) {
  myTitleLabel->font = font;
  setNeedsLayout();
}

void CYButton::setTitleColorForState(platform::ui::Color color, unsigned) { myTitleLabel->textColor = color; }

void CYButton::layoutSubviews() {
  Button::layoutSubviews();
  const Rect b = bounds();
  if (!iconImageView->image) {
    myTitleLabel->setFrame(Rect(0, 0, b.size.width, b.size.height));
    myTitleLabel->textAlignment = platform::ui::TextAlignment::Center;
    return;
  }
  // Icon (at half its picture's size), a 3-point gap and the title,
  // centred together.
  const double a = platform::ui::TextMeasurer::current().sizeOfLine(myTitleLabel->text, myTitleLabel->font).width;
  const double f = iconImageView->image->size().width / 2, l = iconImageView->image->size().height / 2;
  // In a button of 100 by 30, a picture of 32 by 32 and a title 41 wide make a group of 41 + 16 +
  // 3 = 60. The icon then starts at (20, 7) and the title at 39, ending at 80. A group wider than
  // the button runs over both sides equally.
  iconImageView->setFrame(Rect((b.size.width - (a + f + kGapPoints)) * 0.5, (b.size.height - l) * 0.5, f, l));
  myTitleLabel->textAlignment = platform::ui::TextAlignment::Left;
  myTitleLabel->setFrame(Rect(iconImageView->frame().maxX() + kGapPoints, 0, a, b.size.height));
}

// ---- UICheckbox

UICheckbox::UICheckbox(Rect frame) : Control(frame) {
  boxImageView = std::make_shared<platform::ui::ImageView>(Rect());
  boxImageView->userInteractionEnabled = false;
  addSubview(boxImageView);
  backgroundColor = platform::ui::Color::clear();
  redraw();
}

void UICheckbox::setFrame(Rect frame) {
  Control::setFrame(frame);
  // The picture is drawn into the box's frame as it is now.
  if (boxImageView) {
    // The box keeps a margin of 2 points on each side: 24 by 24 gives 20 by 20 at (2, 2). A side
    // below 4 gives 0 and not a negative size.
    boxImageView->setFrame(Rect(2, 2, std::max(0.0, frame.size.width - 4), std::max(0.0, frame.size.height - 4)));
  }
}

void UICheckbox::setChecked(bool c) {
  checked_ = c;
  redraw();
}

void UICheckbox::setDisabled(bool d) {
  disabled_ = d;
  redraw();
}

void UICheckbox::setText(const std::string& t) {
  text_ = t;
  redraw();
}

void UICheckbox::setTextColor(platform::ui::Color c) {
  text_color_ = c;
  redraw();
}

void UICheckbox::handleSingleTap() { setChecked(!checked_); }

void UICheckbox::touchDown() {
  Control::touchDown();
  // A touch on the caption is the caption's tap, which toggles by itself.
  const platform::ui::Touch* t = touch();
  // If this touch toggled as well, the caption's tap would toggle back and leave the box
  // unchanged. With no touch to inspect, the box toggles.
  if (t && textLabel && t->view && (t->view == textLabel.get() || t->view->isDescendantOfView(textLabel.get()))) return;
  setChecked(!checked_);
}

std::string UICheckbox::pictureName() const {
  return std::string("uicheckbox_") + (checked_ ? "" : "un") + "checked.png";
}

std::string UICheckbox::consoleDescription() const {
  return std::string(checked_ ? "[x]" : "[ ]") + (text_.empty() ? "" : " " + text_);
}

void UICheckbox::redraw() {
  const Rect f = frame();
  boxImageView->setFrame(Rect(2, 2, std::max(0.0, f.size.width - 4), std::max(0.0, f.size.height - 4)));
  boxImageView->image = platform::ui::Image::pictureNamed(pictureName());
  // Disabling stops touches on the caption too, as it is a subview. setChecked still works from
  // code.
  userInteractionEnabled = !disabled_;
  alpha = disabled_ ? 0.7 : 1.0;
  if (!text_.empty()) {
    // The caption is built once, at the first non-empty text. The constructor calls redraw while
    // the text is still empty, so weak_from_this below is not reached before a shared_ptr can own
    // the box.
    if (!loaded) {
      const platform::ui::Font font = platform::ui::Font::systemFont(16);
      const double width = platform::ui::TextMeasurer::current().sizeOfLine(text_, font).width;
      textLabel = std::make_shared<platform::ui::Label>(Rect(f.size.height + 5, 0, width, f.size.height));
      textLabel->font = font;
      textLabel->backgroundColor = platform::ui::Color::clear();
      textLabel->userInteractionEnabled = true;
      std::weak_ptr<View> weak = weak_from_this();
      textLabel->addGestureRecognizer(
          std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
            if (auto self = std::static_pointer_cast<UICheckbox>(weak.lock())) self->handleSingleTap();
          }));
      addSubview(textLabel);
      loaded = true;
    }
    textLabel->text = text_;
    textLabel->textColor = checked_ ? platform::ui::Color::black() : platform::ui::Color::rgb255(255, 0, 0);
  }
  setNeedsDisplay();
}

// ---- HyperLinkView

HyperLinkView::HyperLinkView(platform::ui::Point origin, const std::string& text, const platform::ui::Font& font) {
  const platform::ui::Size size = platform::ui::TextMeasurer::current().sizeOfLine(text, font);
  // The extra point makes room for the underline: text 19 high gives a view 20 high, with vLine at
  // y = 19.
  setFrame(Rect(origin.x, origin.y, size.width, size.height + 1));
  lblTitle = std::make_shared<platform::ui::Label>(Rect(0, 0, size.width, size.height));
  lblTitle->text = text;
  lblTitle->font = font;
  lblTitle->textColor = platform::ui::Color::rgb255(0, 0, 255);
  lblTitle->backgroundColor = platform::ui::Color::clear();
  addSubview(lblTitle);
  vLine = std::make_shared<View>(Rect(0, size.height, size.width, 1));
  vLine->backgroundColor = platform::ui::Color::rgb255(0, 0, 255);
  addSubview(vLine);
  accessibilityLabel = text;
}

void HyperLinkView::addTargetAction(std::function<void()> action) {
  action_ = std::move(action);
  // Each call adds a new recognizer. If the old one stayed, a single tap would run the action
  // twice.
  if (gestureRecognize) removeGestureRecognizer(gestureRecognize.get());
  // The view owns the recognizer, so an owning pointer in the closure would form a cycle that
  // keeps both alive.
  std::weak_ptr<View> weak = weak_from_this();
  gestureRecognize = std::make_shared<platform::ui::TapGestureRecognizer>([weak](platform::ui::GestureRecognizer&) {
    auto self = std::static_pointer_cast<HyperLinkView>(weak.lock());
    if (self && self->action_) self->action_();
  });
  addGestureRecognizer(gestureRecognize);
}
