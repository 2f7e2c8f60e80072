/*
 * Makes bar items, names them for display and carries out presses on them, and turns the single
 * item set on one side of a navigation item into that side's list. The rules doing this are shared
 * by all navigation items and guarded by a mutex. Each single-item setter also remembers the item
 * with the list made from it, which lets the getter find that item again behind any spacers.
 */
#include "platform/ui/bar_button_item.h"

#include <mutex>

#include "platform/ui/button.h"

namespace platform::ui {

BarButtonItemPtr BarButtonItem::withTitle(std::string title, BarButtonItemStyle style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title = std::move(title);
  item->style = style;
  item->action = std::move(action);
  return item;
}

BarButtonItemPtr BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image = std::move(image);
  item->style = style;
  item->action = std::move(action);
  return item;
}

BarButtonItemPtr BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView = std::move(view);
  return item;
}

BarButtonItemPtr BarButtonItem::withSystemItem(BarButtonSystemItem system, Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem = system;
  item->action = std::move(action);
  return item;
}

BarButtonItemPtr BarButtonItem::fixedSpace(double width) {
  auto item = withSystemItem(BarButtonSystemItem::FixedSpace, {});
  item->width = width;
  return item;
}

BarButtonItemPtr BarButtonItem::flexibleSpace() {
  return withSystemItem(BarButtonSystemItem::FlexibleSpace, {});
}

std::string BarButtonItem::displayTitle() const {
  if (auto* b = dynamic_cast<Button*>(customView.get())) {
    std::string t = b->currentTitle();
    if (!t.empty()) return t;
    // A picture button is called by its name, as a person knows it, when it has one.
    if (!b->accessibilityLabel.empty()) return b->accessibilityLabel;
    if (auto img = b->currentBackgroundImage(); img && !img->name.empty()) return "[" + img->name + "]";
    if (auto img = b->currentImage(); img && !img->name.empty()) return "[" + img->name + "]";
    return "[button]";
  }
  if (customView) return customView->accessibilityLabel.empty() ? "[view]" : customView->accessibilityLabel;
  if (!title.empty()) return title;
  if (image) return image->name.empty() ? "[image]" : "[" + image->name + "]";
  // Indexed by the enum's value, so the names must keep the order and number of
  // BarButtonSystemItem: Compose is 8 and finds "Compose". None and the two spaces have empty
  // names.
  static const char* kNames[] = {"", "Done", "Cancel", "Edit", "Save", "+", "", "",
                                 "Compose", "Reply", "Action", "Search", "Refresh", "Trash", "Stop"};
  return kNames[static_cast<int>(systemItem)];
}

bool BarButtonItem::press() {
  if (!enabled || isSpace()) return false;
  if (customView && customView->hidden) return false;
  // A custom control answers through its own targets, and the item's action does not run as well.
  // A custom view that is no control falls through to the action; an item without an action still
  // counts as pressed.
  if (auto* c = dynamic_cast<Control*>(customView.get())) {
    if (!c->enabled()) return false;
    c->simulateTap();
    return true;
  }
  if (action) action(*this);
  return true;
}

namespace {

struct SideRules {
  std::mutex mutex;
  NavigationItem::SideItemsRule left;
  NavigationItem::SideItemsRule right;
};

SideRules& sideRules() {
  static SideRules rules;
  return rules;
}

std::vector<BarButtonItemPtr> sideItemsFor(BarButtonItemPtr item, bool left) {
  // The rule is copied under the lock and called after its release, so a rule that itself calls
  // setSideItemsRules does not deadlock on the mutex.
  NavigationItem::SideItemsRule rule;
  {
    std::lock_guard<std::mutex> lock(sideRules().mutex);
    rule = left ? sideRules().left : sideRules().right;
  }
  if (rule) return rule(std::move(item));
  if (!item) return {};
  return {std::move(item)};
}

}  // namespace

void NavigationItem::setSideItemsRules(SideItemsRule left, SideItemsRule right) {
  std::lock_guard<std::mutex> lock(sideRules().mutex);
  sideRules().left = std::move(left);
  sideRules().right = std::move(right);
}

BarButtonItemPtr NavigationItem::sideItem(const std::vector<BarButtonItemPtr>& side, const SetItem& set) {
  // The lists are compared by item pointer. If a rule made {spacer, item}, the getter returns
  // item; once the side's list is changed directly, it falls back to the first entry. The check
  // for an empty `made` keeps an empty side from reporting an item that the rule turned into
  // nothing.
  if (!set.made.empty() && side == set.made) return set.item;
  return side.empty() ? nullptr : side.front();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item) {
  // The item is passed as a copy here because the next line still needs it; moving it already
  // would make the getter return nothing.
  leftBarButtonItems = sideItemsFor(item, true);
  left_set_ = SetItem{std::move(item), leftBarButtonItems};
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item) {
  rightBarButtonItems = sideItemsFor(item, false);
  right_set_ = SetItem{std::move(item), rightBarButtonItems};
}

}  // namespace platform::ui
