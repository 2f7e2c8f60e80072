#include "office/tasks/task_tab_view_controller.h"

#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"

namespace {
constexpr const char* kProjectTabPages[] = {"TaskViewController", "ProjectViewController", "ShareViewController",
                                            "MemberViewController"};
}  // namespace

std::shared_ptr<SDKViewController> TaskTabViewController::makeTab(const std::string& name) {
  const std::string url = "vivuruza://" + name;
  auto nav = navigator();
  auto router = nav ? nav : std::make_shared<SDKNavigationController>();
  std::shared_ptr<SDKViewController> page = router->viewControllerForURLWithQuery(url, std::nullopt);
  if (!page) page = std::make_shared<PlaceholderViewController>(name, url, std::nullopt);
  if (nav) page->setNavigator(nav);
  return page;
}

void TaskTabViewController::loadViewControllers() {
  children_.clear();
  for (const char* page : kProjectTabPages) children_.push_back(makeTab(page));
}

void TaskTabViewController::loadTabItems() {
  // The back button stays: the module is pushed from the office home, and
  // without it a person could not leave it.
  const auto back = navigationItem().leftBarButtonItems;
  QZTabBarViewController::loadTabItems();
  navigationItem().leftBarButtonItems = back;
  // Each child carries its tab's title, which names the tab for a reader
  // and the screen while it is the one shown.
  for (size_t i = 0; i < children_.size() && i < navigationTitles.size(); ++i) {
    children_[i]->platform::ui::ViewController::setTitle(navigationTitles[i]);
  }
}
