#include "office/tasks/task_tab_view_controller.h"

#include "platform/ui/image.h"
#include "shell/log_recorder.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"

namespace {
struct ProjectTab {
  const char* page;
  const char* title;
  const char* image;
  const char* selectedImage;
};
constexpr ProjectTab kProjectTabs[] = {
    {"TaskViewController", "任务板", "tabbar_icon_task", "tabbar_icon_task_h"},
    {"ProjectViewController", "项目", "tabbar_icon_product", "tabbar_icon_product_h"},
    {"ShareViewController", "文档", "tabbar_icon_share", "tabbar_icon_share_h"},
    {"MemberViewController", "成员", "tabbar_icon_member", "tabbar_icon_member_h"},
};
}  // namespace

QZTabBarViewController::~QZTabBarViewController() {
  if (tabBar) tabBar->delegate = nullptr;
}

void QZTabBarViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  view()->autoresizesSubviews = false;
  loadViewControllers();
  loadTabItems();
}

std::shared_ptr<SDKViewController> QZTabBarViewController::vcFromName(const std::string& name) {
  const std::string url = "vivuruza://" + name;
  auto nav = navigator();
  auto router = nav ? nav : std::make_shared<SDKNavigationController>();
  std::shared_ptr<SDKViewController> page = router->viewControllerForURLWithQuery(url, std::nullopt);
  if (!page) page = std::make_shared<PlaceholderViewController>(name, url, std::nullopt);
  // The child's pages go onto the module's own navigation stack.
  if (nav) page->setNavigator(nav);
  return page;
}

void QZTabBarViewController::showViewControllerWithItem(int index) {
  if (!tabBar || index < 0 || static_cast<size_t>(index) >= pages.size()) return;
  tabBar->setSelectedIndex(static_cast<uint32_t>(index));
  if (static_cast<size_t>(index) < navigationTitles.size()) {
    QZViewController::setTitle(navigationTitles[static_cast<size_t>(index)]);
    SDKViewController::setTitle(navigationTitles[static_cast<size_t>(index)]);
  }
  if (auto* page = dynamic_cast<SDKViewController*>(pages[static_cast<size_t>(index)].get())) {
    LogRecorder::sharedInstance().logViewController(*page);
  }
}

void QZTabBarViewController::zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&,
                                                                              platform::ui::ViewController&,
                                                                              uint32_t index) {
  if (static_cast<size_t>(index) < navigationTitles.size()) {
    QZViewController::setTitle(navigationTitles[index]);
    SDKViewController::setTitle(navigationTitles[index]);
  }
}

platform::ui::ViewController* QZTabBarViewController::frontmostChild() {
  return tabBar ? tabBar->frontmostChild() : this;
}

std::vector<platform::ui::ViewController*> QZTabBarViewController::appearanceChildren() {
  if (!tabBar) return {};
  return {tabBar.get()};
}

void TaskTabViewController::loadViewControllers() {
  pages.clear();
  for (const ProjectTab& tab : kProjectTabs) pages.push_back(vcFromName(tab.page));
}

void TaskTabViewController::loadTabItems() {
  navigationTitles.clear();
  for (const ProjectTab& tab : kProjectTabs) navigationTitles.push_back(tab.title);
  // Each child carries its tab's title, which names the tab for a reader
  // and the screen while it is the one shown.
  for (size_t i = 0; i < pages.size() && i < navigationTitles.size(); ++i) {
    pages[i]->platform::ui::ViewController::setTitle(navigationTitles[i]);
  }
  tabBar = std::make_shared<ZRTabBarController>();
  tabBar->position = 1;
  tabBar->tabBarHeight = kTabBarHeight;
  tabBar->delegate = this;
  tabBar->bgImage = platform::ui::Image::pictureNamed("tabbar.png");
  for (const ProjectTab& tab : kProjectTabs) {
    tabBar->buttonsImageArray.push_back(platform::ui::Image::pictureNamed(tab.image));
    tabBar->buttonsSelectedImageArray.push_back(platform::ui::Image::pictureNamed(tab.selectedImage));
  }
  addChildViewController(tabBar);
  tabBar->view()->setFrame(view()->bounds());
  tabBar->view()->backgroundColor = platform::ui::Color::rgb255(243, 246, 243);
  view()->addSubview(tabBar->view());
  tabBar->setViewControllers(pages);
  if (tabBar->tabButtonsContainerView) {
    for (const auto& v : tabBar->tabButtonsContainerView->subviews()) {
      const int i = v->tag - ZRTabBarController::kButtonTagBase;
      if (i >= 0 && static_cast<size_t>(i) < navigationTitles.size()) v->accessibilityLabel = navigationTitles[static_cast<size_t>(i)];
    }
  }
  showViewControllerWithItem(0);
  // The back button stays: the module is pushed from the office home, and
  // without it a person could not leave it.
}
