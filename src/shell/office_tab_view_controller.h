// The portal's main tab shell: five tabs on a bottom tab bar (office home,
// the IM conversation list, the IM directory, the service hall and the
// personal page), each tab its own navigation stack, the office to-do count
// and the IM unread total as tab badges, and the bar hidden while a tab's
// stack is deeper than its root page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Utils/controls/badge_view_item.h"
#include "Utils/zr_tab_bar_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/label.h"
#include "shell/office_tab_shell.h"
#include "shell/qz_tab_bar_view_controller.h"
#include "shell/sdk_navigation_controller.h"

// A tab shell of the generic kind: the tab bar, its badges, its sliding and
// the drag-back rule for tab shells come from QZTabBarViewController; this
// class makes its own five tabs, each a navigation stack.
class QZOfficeTabViewController : public QZTabBarViewController,
                                  public shell::OfficeTabShell,
                                  public shell::RouteStepTarget,
                                  public platform::ui::NavigationControllerDelegate {
 public:
  static constexpr int kTabCount = 5;
  // Makes the page of an IM tab (1 the conversation list, 2 the directory);
  // nullptr keeps the stand-in page. The application installs it.
  using TabFactory = std::function<std::shared_ptr<platform::ui::ViewController>(int index)>;
  static void setImTabFactory(TabFactory factory);

  QZOfficeTabViewController(const std::string& url, const shell::Query& query) : QZTabBarViewController(url, query) {}
  ~QZOfficeTabViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool needAddLog() const override { return false; }

  void loadViewControllers() override;
  void loadTabItems() override;
  void updateTabTitles();
  // The badge, and the same on the tab's item as a reader of the tabs sees it.
  void setBadgeNumberAtTabbarIndex(int32_t number, int32_t index) override;
  void getMessageCount(const platform::Notification& notification);
  // The IM's received files have outgrown their room.
  void cacheAlert();
  // The conversations tab; while it is a stand-in, a chat opened elsewhere
  // stays where it was opened.
  void showContact();
  void changeConnStatus();
  // A bar button item around the status label (made here); the shell puts
  // it in no bar itself.
  platform::ui::BarButtonItemPtr statusItem();
  void updateTabBarStatusNavidation(platform::ui::NavigationController& nav);
  bool isCurrentViewController(const platform::ui::ViewController& page) const;
  void showViewControllerWithIndexParams(int index, const nlohmann::json& params);

  // OfficeTabShell.
  int selectedIndex() const override { return selectedIndex_; }
  int numberOfChildren() const override { return static_cast<int>(navs_.size()); }
  std::shared_ptr<SDKNavigationController> childNavigator(int index) const override;
  void showViewControllerWithIndex(int index) override;
  // RouteStepTarget: "showViewControllerWithIndex:params:" and "showContact".
  bool performRouteSelector(const std::string& selector, int index, const nlohmann::json& query) override;

  void zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&, platform::ui::ViewController&,
                                                        uint32_t index) override;
  bool zr_tabBarControllerShouldSelectViewControllerAtIndex(ZRTabBarController& bar, platform::ui::ViewController&,
                                                           uint32_t index) override;
  void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController& nav,
                                                          platform::ui::ViewController&, bool) override;
  void navigationControllerDidShowViewControllerAnimated(platform::ui::NavigationController& nav,
                                                 platform::ui::ViewController&, bool) override;

  std::shared_ptr<platform::ui::Label> statuslab;

 private:
  void didShowTab(int index);
  void selectTab(int index);
  void attachBadges();
  void attachTitles();
  int selectedIndex_ = 0;
  int shownIndex_ = -1;  // the tab whose page is on show
  bool selectingTab_ = false;
  std::vector<std::shared_ptr<QZNavigationController>> navs_;
};
