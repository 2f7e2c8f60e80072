// A tab bar controller: screens side by side, one selected, with a tab bar
// of their items (titles, images, badges).
#pragma once

#include <memory>
#include <vector>

#include "platform/ui/bars.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {

class TabBarController;

// Every operation is optional.
class TabBarControllerDelegate {
 public:
  virtual ~TabBarControllerDelegate() = default;
  virtual bool tabBarControllerShouldSelectViewController(TabBarController&, ViewController&) { return true; }
  virtual void tabBarControllerDidSelectViewController(TabBarController&, ViewController&) {}
};

class TabBarController : public ViewController {
 public:
  // Tabs that outlive the controller (someone else still holds them) forget it.
  ~TabBarController() override;
  TabBarController();

  const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return tabs_; }
  void setViewControllers(std::vector<std::shared_ptr<ViewController>> vcs, bool animated = false);
  int selectedIndex() const { return selected_; }
  // From code: no delegate questions.
  void setSelectedIndex(int index);
  ViewController* selectedViewController() const;
  // The user taps a tab: the delegate may refuse; true when selected.
  bool selectTabAtIndex(int index);

  TabBar& tabBar() { return *bar_; }
  // Hidden while the selected navigation stack holds a pushed screen that
  // asks for it (the bar then leaves the view and the screen gets its room),
  // or while the bar itself is hidden.
  bool isTabBarHidden() const;
  // Places the bar and the selected screen again; navigation controllers in
  // a tab call it when their stack changes.
  void layoutTabContent();
  TabBarControllerDelegate* delegate = nullptr;  // not owned

  void loadView() override;
  ViewController* frontmostChild() override;
  // Every way while the selected tab is a navigation container showing a
  // page that turns every way in its containers; otherwise upright only.
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) override;
  // From system 6.0: as the selected tab answers.
  bool shouldAutorotate() override;
  unsigned supportedInterfaceOrientations() override;

 protected:
  std::vector<ViewController*> appearanceChildren() override;

 private:
  void show(int index);
  bool hiddenForPush() const;
  std::vector<std::shared_ptr<ViewController>> tabs_;
  int selected_ = -1;
  std::shared_ptr<TabBar> bar_;
};

}  // namespace platform::ui
