/*
 * Sets up the bars with their default frames and copies the class-wide looks into each new one, so
 * a later change of appearance does not reach bars that already exist. The search bar also joins a
 * text field and an optional cancel button to its two delegates. Editing events arrive through
 * FieldDelegate and text changes through a target on the field, while both buttons go through
 * pressSearch and pressCancel.
 */
#include "platform/ui/bars.h"

#include "platform/bundle.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace {
// An unset look leaves the bar's own default standing, which works because member initialisers
// have run before the constructor body calls this. Title attributes are not covered; NavigationBar
// copies them itself.
void applyLook(const BarLook& look, Color& barTint, Color& tint, ImagePtr& background) {
  if (look.barTintColor) barTint = *look.barTintColor;
  if (look.tintColor) tint = *look.tintColor;
  if (look.backgroundImage) background = look.backgroundImage;
}
}  // namespace

BarLook& NavigationBar::appearance() {
  static BarLook look;
  return look;
}

NavigationBar::NavigationBar()
    : View(Rect(0, Screen::kStatusBarHeightPoints, Screen::kWidthPoints,
                Screen::kNavigationBarHeightPoints)) {
  applyLook(appearance(), barTintColor, tintColor, backgroundImage);
  titleTextAttributes = appearance().titleTextAttributes;
}

BarLook& TabBar::appearance() {
  static BarLook look;
  return look;
}

std::map<unsigned, Color>& TabBar::itemTitleColorAppearance() {
  static std::map<unsigned, Color> colors;
  return colors;
}

TabBar::TabBar()
    : View(Rect(0, Screen::height() - Screen::kTabBarHeightPoints, Screen::kWidthPoints,
                Screen::kTabBarHeightPoints)) {
  applyLook(appearance(), barTintColor, tintColor, backgroundImage);
}

BarLook& Toolbar::appearance() {
  static BarLook look;
  return look;
}

Toolbar::Toolbar() : View(Rect(0, Screen::height() - 44, Screen::kWidthPoints, 44)) {
  applyLook(appearance(), barTintColor, tintColor, backgroundImage);
}

BarLook& SearchBar::appearance() {
  static BarLook look;
  return look;
}

std::optional<Color>& SearchBar::buttonTitleColorAppearance() {
  static std::optional<Color> color;
  return color;
}

// Passes the field's editing events on to the bar's delegates. It looks them up at each event, so
// they may be set, swapped or cleared after the bar is made.
class SearchBar::FieldDelegate : public TextFieldDelegate {
 public:
  explicit FieldDelegate(SearchBar& bar) : bar_(bar) {}
  bool textFieldShouldBeginEditing(TextField&) override {
    return !bar_.delegate || bar_.delegate->searchBarShouldBeginEditing(bar_);
  }
  void textFieldDidBeginEditing(TextField&) override {
    if (bar_.delegate) bar_.delegate->searchBarTextDidBeginEditing(bar_);
    if (bar_.displayDelegate) bar_.displayDelegate->searchBarTextDidBeginEditing(bar_);
  }
  void textFieldDidEndEditing(TextField&) override {
    if (bar_.delegate) bar_.delegate->searchBarTextDidEndEditing(bar_);
    if (bar_.displayDelegate) bar_.displayDelegate->searchBarTextDidEndEditing(bar_);
  }
  bool textFieldShouldReturn(TextField&) override {
    bar_.pressSearch();
    return true;
  }

 private:
  SearchBar& bar_;
};

SearchBar::SearchBar() : SearchBar(Rect(0, 0, Screen::kWidthPoints, 44)) {}

SearchBar::SearchBar(Rect frame)
    : View(frame), container_(std::make_shared<View>(Rect(Point{}, frame.size))),
      field_(std::make_shared<TextField>()), field_delegate_(std::make_unique<FieldDelegate>(*this)) {
  applyLook(appearance(), barTintColor, tintColor, backgroundImage);
  field_->delegate = field_delegate_.get();
  field_->borderStyle = TextBorderStyle::RoundedRect;
  field_->addTarget(
      [this](Control&) {
        if (delegate) delegate->searchBarTextDidChange(*this, field_->text());
        if (displayDelegate) displayDelegate->searchBarTextDidChange(*this, field_->text());
      },
      kEditingChanged, this);
  addSubview(container_);
  container_->addSubview(field_);
  // Gives the parts their frames at once. Called from a constructor, this runs SearchBar's own
  // version even when a subclass overrides it.
  layoutSubviews();
}

// Defined here because the header only declares FieldDelegate, and the unique_ptr needs the
// complete type to delete it.
SearchBar::~SearchBar() = default;

void SearchBar::setShowsCancelButton(bool shows, bool) {
  // Besides saving work, this keeps a repeated show from adding a second button and a repeated
  // hide from using a null cancel_.
  if (shows == showsCancelButton()) return;
  if (shows) {
    cancel_ = std::make_shared<Button>(ButtonType::System);
    // The system names its own button in the device's language.
    cancel_->setTitle(Bundle::main().localizedString("Cancel"));
    // Read when the button is made, so a changed colour takes effect the next time the button is
    // shown anew.
    if (auto c = buttonTitleColorAppearance()) cancel_->setTitleColor(*c);
    cancel_->addTarget([this](Control&) { pressCancel(); }, kTouchUpInside, this);
    container_->addSubview(cancel_);
  } else {
    // Taken out of the container first, since the reset gives up only the bar's own hold on the
    // button. The null cancel_ is also what showsCancelButton and the layout go by.
    cancel_->removeFromSuperview();
    cancel_.reset();
  }
  layoutSubviews();
}

void SearchBar::type(const std::string& text) {
  // The outcome of taking focus is not looked at, so the text goes to the field even when a
  // delegate refuses editing.
  field_->becomeFirstResponder();
  field_->insertText(text);
}

void SearchBar::pressSearch() {
  if (delegate) delegate->searchBarSearchButtonClicked(*this);
  if (displayDelegate) displayDelegate->searchBarSearchButtonClicked(*this);
}

void SearchBar::pressCancel() {
  if (delegate) delegate->searchBarCancelButtonClicked(*this);
  if (displayDelegate) displayDelegate->searchBarCancelButtonClicked(*this);
}

void SearchBar::layoutSubviews() {
  Rect b = bounds();
  container_->setFrame(b);
  double cancelWidth = cancel_ ? 60 : 0;
  // In a bar 320 by 44 the field is 304 wide and 28 high. With the cancel button it shrinks to 244
  // and ends at 252; the button runs from 256 to 316, leaving 4 points on either side.
  field_->setFrame(Rect(8, 8, b.width() - 16 - cancelWidth, b.height() - 16));
  if (cancel_) cancel_->setFrame(Rect(b.width() - cancelWidth - 4, 0, cancelWidth, b.height()));
}

}  // namespace platform::ui
