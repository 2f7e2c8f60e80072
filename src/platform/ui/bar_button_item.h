// Bar items: the buttons of navigation bars and toolbars, the navigation
// item of a screen, and the tab bar item.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image.h"
#include "platform/ui/view.h"

namespace platform::ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem { None, Done, Cancel, Edit, Save, Add, FlexibleSpace, FixedSpace,
                                 Compose, Reply, Action, Search, Refresh, Trash, Stop };

class BarButtonItem {
 public:
  using Action = std::function<void(BarButtonItem&)>;
  BarButtonItem() = default;

  static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                                  Action action);
  static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style,
                                                  Action action);
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);
  static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item, Action action);
  // A gap of the width; a negative width pulls the next item to the edge.
  static std::shared_ptr<BarButtonItem> fixedSpace(double width);
  static std::shared_ptr<BarButtonItem> flexibleSpace();

  std::string title;
  ImagePtr image;
  std::shared_ptr<View> customView;
  BarButtonItemStyle style = BarButtonItemStyle::Plain;
  BarButtonSystemItem systemItem = BarButtonSystemItem::None;
  double width = 0;
  bool enabled = true;
  int tag = 0;
  Color tintColor = Color::clear();
  Action action;

  bool isSpace() const {
    return systemItem == BarButtonSystemItem::FixedSpace ||
           systemItem == BarButtonSystemItem::FlexibleSpace;
  }
  // What the console shows: the title, a custom button's title, or the
  // system item's name.
  std::string displayTitle() const;
  // The user presses the item: a custom control gets a tap, otherwise the
  // action runs. False when disabled or a space.
  bool press();
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

class NavigationItem {
 public:
  // What the single-item setters make of the item (nothing: no item) for
  // one side of the bar. An application may replace the plain rule (the
  // item alone, an empty list for none) for every navigation item at once;
  // nothing puts the plain rule back. Application::reset() does so too.
  using SideItemsRule = std::function<std::vector<BarButtonItemPtr>(BarButtonItemPtr item)>;
  static void setSideItemsRules(SideItemsRule left, SideItemsRule right);

  std::string title;
  std::shared_ptr<View> titleView;
  std::string prompt;
  std::vector<BarButtonItemPtr> leftBarButtonItems;
  std::vector<BarButtonItemPtr> rightBarButtonItems;
  BarButtonItemPtr backBarButtonItem;
  bool hidesBackButton = false;
  bool leftItemsSupplementBackButton = false;

  // The item the setter was given while the side still holds what the
  // setter made of it (past any spacer a rule added), else the side's
  // first item.
  BarButtonItemPtr leftBarButtonItem() const { return sideItem(leftBarButtonItems, left_set_); }
  void setLeftBarButtonItem(BarButtonItemPtr item);
  BarButtonItemPtr rightBarButtonItem() const { return sideItem(rightBarButtonItems, right_set_); }
  void setRightBarButtonItem(BarButtonItemPtr item);

 private:
  struct SetItem {
    BarButtonItemPtr item;
    std::vector<BarButtonItemPtr> made;
  };
  static BarButtonItemPtr sideItem(const std::vector<BarButtonItemPtr>& side, const SetItem& set);
  SetItem left_set_;
  SetItem right_set_;
};

class TabBarItem {
 public:
  std::string title;
  ImagePtr image;
  ImagePtr selectedImage;
  // Empty: no badge.
  std::string badgeValue;
  int tag = 0;
  bool enabled = true;
  // Title colour by control state (see ControlState).
  std::map<unsigned, Color> titleColors;
};

}  // namespace platform::ui
