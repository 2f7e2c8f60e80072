// The bars' views: navigation bar, tab bar, toolbar and search bar. Each
// kind has a class-wide appearance that every new bar starts from.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class BarStyle { Default, Black };
enum class BarPosition { Any, Bottom, Top, TopAttached };

struct TitleTextAttributes {
  std::optional<Color> foregroundColor;
  std::optional<Font> font;
};

struct BarLook {
  std::optional<Color> barTintColor;
  std::optional<Color> tintColor;
  ImagePtr backgroundImage;
  TitleTextAttributes titleTextAttributes;
};

class NavigationBar : public View {
 public:
  NavigationBar();
  // Every navigation bar made after a change starts with these looks.
  static BarLook& appearance();

  Color barTintColor = Color::white(0.9);
  ImagePtr backgroundImage;
  // Drawn along the bar's bottom edge in place of the hairline; a clear one
  // leaves the edge unmarked.
  ImagePtr shadowImage;
  TitleTextAttributes titleTextAttributes;
  BarStyle barStyle = BarStyle::Default;
  bool translucent = true;
};

class TabBar : public View {
 public:
  TabBar();
  static BarLook& appearance();
  // Title colours by control state for every new tab bar item.
  static std::map<unsigned, Color>& itemTitleColorAppearance();

  Color barTintColor = Color::white(0.9);
  ImagePtr backgroundImage;
  ImagePtr selectionIndicatorImage;
  bool translucent = true;
};

class Toolbar : public View {
 public:
  Toolbar();
  static BarLook& appearance();

  Color barTintColor = Color::white(0.9);
  ImagePtr backgroundImage;
  std::vector<BarButtonItemPtr> items;
};

class SearchBar;

// Every operation is optional.
class SearchBarDelegate {
 public:
  virtual ~SearchBarDelegate() = default;
  virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
  virtual void searchBarTextDidBeginEditing(SearchBar&) {}
  virtual void searchBarTextDidEndEditing(SearchBar&) {}
  virtual void searchBarTextDidChange(SearchBar&, const std::string&) {}
  virtual void searchBarSearchButtonClicked(SearchBar&) {}
  virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

// A search field with an optional cancel button. Its parts sit in one
// container view, the bar's first subview: the text field, then the cancel
// button while it shows.
class SearchBar : public View {
 public:
  SearchBar();
  explicit SearchBar(Rect frame);
  ~SearchBar() override;
  static BarLook& appearance();
  // Title colour of the bar buttons inside search bars.
  static std::optional<Color>& buttonTitleColorAppearance();

  std::string text() const { return field_->text(); }
  void setText(const std::string& t) { field_->setText(t); }
  std::string placeholder;
  Color barTintColor = Color::rgb255(201, 201, 206);
  ImagePtr backgroundImage;
  SearchBarDelegate* delegate = nullptr;  // not owned
  // A search display following the bar: hears every event after the
  // delegate (it has no say in whether editing begins). Not owned.
  SearchBarDelegate* displayDelegate = nullptr;

  bool showsCancelButton() const { return cancel_ != nullptr; }
  void setShowsCancelButton(bool shows, bool animated = false);
  TextField& textField() { return *field_; }
  Button* cancelButton() { return cancel_.get(); }

  // The user's typing and buttons.
  void type(const std::string& text);
  void pressSearch();
  void pressCancel();

  void layoutSubviews() override;

 private:
  class FieldDelegate;
  std::shared_ptr<View> container_;
  std::shared_ptr<TextField> field_;
  std::shared_ptr<Button> cancel_;
  std::unique_ptr<FieldDelegate> field_delegate_;
};

}  // namespace platform::ui
