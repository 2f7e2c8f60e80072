// The project module: one page with four tabs along the bottom edge (the
// task board, the project list, the document list and the member tab),
// each child made once by its router name and kept while another shows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Utils/zr_tab_bar_controller.h"
#include "shell/qz_view_controller.h"

// The portal's tab container page: children by router name, a bar of image
// tabs, and the title of the tab shown.
class QZTabBarViewController : public QZViewController, public ZRTabBarControllerDelegate {
 public:
  static constexpr double kTabBarHeight = 48;

  QZTabBarViewController(const std::string& url, const shell::Query& query) : QZViewController(url, query) {}
  ~QZTabBarViewController() override;

  void viewDidLoad() override;
  virtual void loadViewControllers() {}
  virtual void loadTabItems() {}
  // A page of the router by class name; a stand-in page when the router
  // makes none, so that no tab is ever empty.
  std::shared_ptr<SDKViewController> vcFromName(const std::string& name);
  void showViewControllerWithItem(int index);
  int selectedIndex() const { return tabBar ? static_cast<int>(tabBar->selectedIndex()) : 0; }

  void zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&, platform::ui::ViewController&,
                                                        uint32_t index) override;
  platform::ui::ViewController* frontmostChild() override;

  std::vector<std::string> navigationTitles;
  std::vector<std::shared_ptr<platform::ui::ViewController>> pages;
  std::shared_ptr<ZRTabBarController> tabBar;

 protected:
  std::vector<platform::ui::ViewController*> appearanceChildren() override;
};

class TaskTabViewController : public QZTabBarViewController {
 public:
  TaskTabViewController(const std::string& url, const shell::Query& query) : QZTabBarViewController(url, query) {}
  void loadViewControllers() override;
  void loadTabItems() override;
};
