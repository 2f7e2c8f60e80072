// The generic tab shell: child pages made by router name, one per tab of a
// bottom tab bar, the selected tab's page shown above the bar with the
// tab's title as the shell's, a page view for every newly shown page,
// badges on the tabs, and the bar sliding out of the screen and back. Its
// own tabs are the four of the project module (tasks, projects, documents,
// members).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Utils/controls/badge_view_item.h"
#include "Utils/zr_tab_bar_controller.h"
#include "shell/qz_view_controller.h"

class QZTabBarViewController : public QZViewController, public ZRTabBarControllerDelegate {
 public:
  static constexpr double kTabBarHeight = 48;
  static constexpr double kTabBarSlideSeconds = 0.3;

  QZTabBarViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~QZTabBarViewController() override;

  void viewDidLoad() override;
  // The bar's controller takes the shell's whole view again, which the
  // shell itself does not resize: the bar stays along its bottom edge.
  void viewWillAppear(bool animated) override;

  // The page of a router name ("vivuruza://" + name, no query); nullptr
  // when the router has no such page.
  std::shared_ptr<platform::ui::ViewController> vcFromName(const std::string& name);
  virtual void loadViewControllers();
  virtual void loadTabItems();
  // Shows the child page of the tab's index (its tag).
  void showViewControllerWithItem(int tag);
  virtual void setBadgeNumberAtTabbarIndex(int32_t number, int32_t index);
  // The tab bar leaves the screen (or comes back) in 0.3 s, or at once;
  // then the completion. Nothing moves when it is already where asked.
  void closeTabBarAnimateCompletion(bool animated, std::function<void()> completion);
  void openTabBarAnimateCompletion(bool animated, std::function<void()> completion);

  // The tabs' pages, in tab order, and the index of the tab selected.
  const std::vector<std::shared_ptr<platform::ui::ViewController>>& childPages() const { return children_; }
  int selectedIndex() const { return tabBar ? static_cast<int>(tabBar->selectedIndex()) : 0; }

  void zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&, platform::ui::ViewController&,
                                                        uint32_t index) override;
  platform::ui::ViewController* frontmostChild() override;

  std::vector<std::string> navigationTitles;
  std::shared_ptr<ZRTabBarController> tabBar;
  std::vector<std::shared_ptr<AKTabBadgeView>> items;
  bool isShowTabBar = true;
  // The view of the child page on show.
  platform::ui::View* vCurrentShow = nullptr;
  // Held for subclasses; the shell draws only with the stroke colour.
  platform::ui::Color tabStrokeColor = platform::ui::Color::clear();

 protected:
  std::vector<platform::ui::ViewController*> appearanceChildren() override;
  std::vector<std::shared_ptr<platform::ui::ViewController>> children_;
};

namespace shell {
// Moves a shell's tab bar off the screen (show false) or back (show true),
// in the given seconds, then runs the completion; nothing moves, and the
// completion does not run, when the bar is already where asked. `isShown`
// is the shell's record of where the bar is.
void slideTabBar(bool& isShown, bool show, const std::shared_ptr<ZRTabBarController>& tabBar, double seconds,
                 std::function<void()> completion);
}  // namespace shell
