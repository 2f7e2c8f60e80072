// Drawing what frames the screen: the navigation bar with its title and
// items, then (after the screen) the window's overlays, the tab bar, any
// alert or sheet, the edit menu, and whether touches are blocked.
#include <algorithm>
#include <functional>
#include <limits>

#include "app/console.h"
#include "app/console_text.h"
#include "Utils/zr_tab_bar_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/bars.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/label.h"
#include "platform/ui/menu_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"
#include "platform/ui/window.h"

namespace app {

ZRTabBarController* zrTabBarControllerOf(platform::ui::ViewController* vc) {
  for (auto* p = vc; p; p = p->parentViewController()) {
    if (auto* zr = dynamic_cast<ZRTabBarController*>(p)) return zr;
  }
  return nullptr;
}

using namespace platform::ui;

namespace {
constexpr const char* kRule = "----------------------------------------";
}  // namespace

void Console::renderHeader(std::vector<std::string>& lines) {
  ViewController* top = front();
  NavigationController* nav = top ? top->navigationController() : nullptr;
  if (nav && !nav->isNavigationBarHidden()) {
    NavigationItem& item = top->navigationItem();
    std::string title = item.title.empty() ? top->title() : item.title;
    std::vector<Piece> inTitle;
    if (item.titleView) {
      walk(*item.titleView, Rect(-1e6, -1e6, 2e6, 2e6), inTitle);
      bool controls = false;
      for (auto& p : inTitle) {
        for (auto& s : p.segments) controls = controls || s.element >= 0;
      }
      // A title made of words replaces the title; controls in it (a
      // segmented switch) go on the bar's line.
      if (!controls) {
        std::string words = piecesText(std::move(inTitle), " ", false);
        if (!words.empty()) title = words;
        inTitle.clear();
      }
    }
    lines.push_back("==== " + title + " ====");
    std::vector<std::string> bar;
    std::string back = nav->backButtonTitle();
    if (!back.empty()) bar.push_back(segmentText({"< " + back, add(Element{Kind::BarItem, {}, nullptr, nullptr, {}, -1, "<", true, {}})}));
    // A tab page in front may have put its button on the bar of the
    // container that stands in the navigation stack (the project module's
    // tabs do): the bar shows that container's right items then.
    // (A side of spacers alone, which a page that set no item keeps for
    // the bar's margin, holds nothing.)
    std::vector<BarButtonItemPtr>* rightItems = &item.rightBarButtonItems;
    if (std::all_of(rightItems->begin(), rightItems->end(), [](const BarButtonItemPtr& i) { return i->isSpace(); })) {
      ViewController* owner = top;
      while (owner->parentViewController() && owner->parentViewController() != nav) owner = owner->parentViewController();
      if (owner != top) rightItems = &owner->navigationItem().rightBarButtonItems;
    }
    for (auto* items : {&item.leftBarButtonItems, rightItems}) {
      for (auto& i : *items) {
        if (i->isSpace()) continue;
        // A hidden custom view shows nothing and takes no tap.
        if (i->customView && (i->customView->hidden || i->customView->alpha < 0.01)) continue;
        bar.push_back(segmentText({i->displayTitle(), add(Element{Kind::BarItem, {}, i, nullptr, {}, -1, i->displayTitle(),
                                                                  items == &item.leftBarButtonItems, {}})}));
      }
      if (items == &item.leftBarButtonItems && !inTitle.empty()) bar.push_back(piecesText(std::move(inTitle), "  ", true));
    }
    if (!bar.empty()) lines.push_back(joinTexts(bar, "   "));
    lines.push_back(kRule);
  } else if (top && !top->title().empty()) {
    lines.push_back("==== " + top->title() + " ====");
    lines.push_back(kRule);
  }
}

void Console::renderFooter(std::vector<std::string>& lines) {
  ViewController* top = front();
  // Overlays the window holds outside the screens (the loading indicator,
  // a toast), their texts whole and wrapped.
  for (auto& sub : std::vector<ViewPtr>(window_.subviews())) {
    bool isScreen = false;
    for (ViewController* vc = window_.rootViewController(); vc; vc = vc->presentedViewController()) {
      if (vc->isViewLoaded() && vc->view() == sub) isScreen = true;
    }
    if (isScreen || sub->hidden || sub->alpha < 0.01) continue;
    std::vector<Piece> overlay;
    overlay_ = true;
    walk(*sub, window_.bounds(), overlay);
    overlay_ = false;
    std::string text = piecesText(std::move(overlay), " / ", true);
    if (text.empty()) continue;
    std::vector<std::string> wrapped = wrapToColumns(text, kConsoleColumns - 6);
    for (size_t i = 0; i < wrapped.size(); ++i) {
      lines.push_back((i == 0 ? "~~ " : "   ") + wrapped[i] + (i + 1 == wrapped.size() ? " ~~" : ""));
    }
  }
  // The tab bar of the screen's tab controller.
  if (auto* tabs = top ? top->tabBarController() : nullptr; tabs && !tabs->isTabBarHidden()) {
    lines.push_back(kRule);
    std::vector<std::string> items;
    for (size_t i = 0; i < tabs->viewControllers().size(); ++i) {
      ViewController* tab = tabs->viewControllers()[i].get();
      TabBarItem& item = tab->tabBarItem();
      std::string title = item.title;
      // A navigation stack without its own item shows its root screen's.
      auto* stack = dynamic_cast<NavigationController*>(tab);
      if (title.empty() && stack && !stack->viewControllers().empty()) {
        title = stack->viewControllers().front()->tabBarItem().title;
      }
      std::string t = "{tab " + std::to_string(i + 1) + "} " + title;
      if (!item.badgeValue.empty()) t += " (" + item.badgeValue + ")";
      if (static_cast<int>(i) == tabs->selectedIndex()) t = "*" + t;
      items.push_back(t);
    }
    lines.push_back(joinTexts(items, "  "));
  }
  // The portal's own tab bar (a container with a bar of tab buttons).
  if (auto* zr = zrTabBarControllerOf(top); zr && (!top || !top->tabBarController()) &&
                                            zr->tabButtonsContainerView && !zr->tabButtonsContainerView->hidden) {
    lines.push_back(kRule);
    std::vector<std::string> items;
    for (size_t i = 0; i < zr->viewControllers().size(); ++i) {
      TabBarItem& item = zr->viewControllers()[i]->tabBarItem();
      std::string t = "{tab " + std::to_string(i + 1) + "} " + item.title;
      if (!item.badgeValue.empty()) t += " (" + item.badgeValue + ")";
      if (i == zr->selectedIndex()) t = "*" + t;
      items.push_back(t);
    }
    lines.push_back(joinTexts(items, "  "));
  }
  if (auto panel = ModalPanel::frontPanel()) {
    lines.push_back(panel->isActionSheet() ? "!! SHEET: " + panel->title : "!! ALERT: " + panel->title);
    if (!panel->message.empty()) {
      for (const auto& l : wrapToColumns(panel->message, kConsoleColumns - 3)) lines.push_back("!! " + l);
    }
    // What an owner put on a sheet (a picker with its "取消" and "完成").
    if (auto* sheet = dynamic_cast<ActionSheet*>(panel.get()); sheet && sheet->hasContent()) {
      std::vector<Piece> pieces;
      walk(sheet->contentHost(window_.bounds()), window_.bounds(), pieces);
      for (auto& l : layOut(std::move(pieces))) lines.push_back("!! " + l);
    }
    if (auto* alert = dynamic_cast<AlertView*>(panel.get())) {
      if (alert->contentView) {
        // The labels of the content view, in their order (a progress view's
        // percentage).
        std::vector<std::string> texts;
        std::function<void(View&)> walk = [&](View& v) {
          if (auto* l = dynamic_cast<Label*>(&v); l && !l->hidden && !l->text.empty()) texts.push_back(l->text);
          for (const auto& sub : v.subviews()) walk(*sub);
        };
        walk(*alert->contentView);
        if (!texts.empty()) lines.push_back("!! " + joinTexts(texts, "  "));
      }
      for (int i = 0; TextField* f = alert->textFieldAtIndex(i); ++i) {
        std::string shown = f->secureTextEntry ? std::string(f->text().size(), '*') : f->text();
        lines.push_back("!! [" + (shown.empty() ? f->placeholder + "_" : shown) + "]");
      }
    }
    std::vector<std::string> buttons;
    for (int i = 0; i < panel->numberOfButtons(); ++i) {
      buttons.push_back("{answer " + std::to_string(i) + "} " + panel->buttonTitleAtIndex(i));
    }
    lines.push_back("!! " + joinTexts(buttons, "  "));
  }
  auto& menu = MenuController::shared();
  if (menu.isMenuVisible()) {
    std::vector<std::string> items;
    for (size_t i = 0; i < menu.menuItems.size(); ++i) {
      items.push_back("{menu " + std::to_string(i) + "} " + menu.menuItems[i].title);
    }
    lines.push_back("## MENU: " + joinTexts(items, "  "));
  }
  if (Application::shared().isIgnoringInteractionEvents()) lines.push_back("(touches blocked)");
}

std::string Console::render() {
  window_.layoutIfNeeded();
  pending_.clear();
  numbers_.clear();
  elements_.clear();
  covers_.clear();
  // The keyboard lies over every screen while it shows.
  if (Keyboard::shared().isVisible()) covers_.push_back(Cover{Keyboard::shownFrame(), std::numeric_limits<int>::max()});
  order_ = 0;
  std::vector<std::string> lines;
  renderHeader(lines);
  if (ViewController* top = front()) {
    std::vector<Piece> pieces;
    walk(*top->view(), window_.bounds(), pieces);
    // A toolbar the navigation container keeps over its screens (the
    // picture picker's send and preview buttons) belongs to the screen too.
    if (auto* nav = top->navigationController()) {
      for (auto& sub : std::vector<ViewPtr>(nav->view()->subviews())) {
        if (dynamic_cast<Toolbar*>(sub.get())) walk(*sub, window_.bounds(), pieces);
      }
    }
    // What the screen lays over itself beside its own view (a panel that
    // slides up over a mask while the screen shrinks behind it).
    if (View* up = top->view()->superview()) {
      bool after = false;
      for (auto& sub : std::vector<ViewPtr>(up->subviews())) {
        if (sub == top->view()) {
          after = true;
          continue;
        }
        if (!after || sub->hidden || dynamic_cast<NavigationBar*>(sub.get()) || dynamic_cast<Toolbar*>(sub.get()) ||
            dynamic_cast<TabBar*>(sub.get())) {
          continue;
        }
        walk(*sub, window_.bounds(), pieces);
      }
    }
    for (auto& l : layOut(std::move(pieces))) lines.push_back(std::move(l));
  }
  renderFooter(lines);
  std::string out;
  for (const auto& l : lines) out += l + "\n";
  return out;
}

}  // namespace app
