/*
 * Shows the project's four pages under one tab bar. viewDidLoad first gets the pages from the
 * router and then builds the bar, its pictures and its badges from them. Pages, titles, icons and
 * badges share one index, the position in kProjectTabs. Selecting a tab comes back through the
 * bar's delegate method to showViewControllerWithItem, which sets the titles and logs the page
 * view. Hiding and showing the bar goes through slideTabBar, which keeps the shown state in the
 * caller's flag.
 */
#include "shell/qz_tab_bar_view_controller.h"

#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "shell/log_recorder.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Rect;

struct ProjectTab {
  const char* page;
  const char* title;
  const char* icon;
  const char* selectedIcon;
};
// The order here is the tab order, and the index used for badges: 0 is the task board, 3 the
// members.
constexpr ProjectTab kProjectTabs[] = {
    {"TaskViewController", "任务板", "tabbar_icon_task", "tabbar_icon_task_h"},
    {"ProjectViewController", "项目", "tabbar_icon_product", "tabbar_icon_product_h"},
    {"ShareViewController", "文档", "tabbar_icon_share", "tabbar_icon_share_h"},
    {"MemberViewController", "成员", "tabbar_icon_member", "tabbar_icon_member_h"},
};
}  // namespace

QZTabBarViewController::~QZTabBarViewController() {
  // The bar is shared and may outlive this page, so it must not keep pointing at it.
  if (tabBar) tabBar->delegate = nullptr;
}

void QZTabBarViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // The bar's frame is set by hand in viewWillAppear instead.
  view()->autoresizesSubviews = false;
  // Must come before loadTabItems, which hands these pages to the bar and counts them.
  loadViewControllers();
  loadTabItems();
}

void QZTabBarViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  // Catches a size change since loading. isViewLoaded is asked first, because view() could
  // otherwise load the view just for the comparison.
  if (tabBar && tabBar->isViewLoaded() && tabBar->view()->frame() != view()->bounds()) {
    tabBar->view()->setFrame(view()->bounds());
  }
}

std::shared_ptr<platform::ui::ViewController> QZTabBarViewController::vcFromName(const std::string& name) {
  // The child pages open their own pages on the router that shows the
  // shell; it holds them weakly, so it must be one that stays.
  auto router = navigator();
  if (!router) return nullptr;
  return router->viewControllerForURLWithQuery("vivuruza://" + name, std::nullopt);
}

void QZTabBarViewController::loadViewControllers() {
  children_.clear();
  for (const ProjectTab& tab : kProjectTabs) {
    auto page = vcFromName(tab.page);
    // A tab whose page the router does not know ("ShareViewController")
    // keeps a stand-in, so that every tab still shows its own page.
    if (!page) {
      auto standIn =
          std::make_shared<PlaceholderViewController>(tab.page, std::string("vivuruza://") + tab.page, std::nullopt);
      standIn->setNavigator(navigator());
      page = standIn;
    }
    children_.push_back(page);
  }
}

void QZTabBarViewController::loadTabItems() {
  navigationTitles.clear();
  for (const ProjectTab& tab : kProjectTabs) navigationTitles.emplace_back(tab.title);
  // On a repeated call the previous bar leaves both the view and the parent before a new one is
  // made.
  if (tabBar) {
    tabBar->view()->removeFromSuperview();
    tabBar->removeFromParentViewController();
  }
  // Position, height, delegate and pictures are set before the bar's view is asked for below, so
  // they are in place when it is built.
  tabBar = std::make_shared<ZRTabBarController>();
  tabBar->position = 1;
  tabBar->tabBarHeight = kTabBarHeight;
  tabBar->delegate = this;
  tabBar->bgImage = platform::ui::Image::pictureNamed("tabbar");
  tabBar->barBackgroundColor = platform::ui::Color::rgb255(243, 246, 243);
  // The project tabs show pictures only: each tab its image, and its
  // selected image while it is the tab on show.
  for (size_t i = 0; i < children_.size() && i < std::size(kProjectTabs); ++i) {
    tabBar->iconsImageArray.push_back(platform::ui::Image::pictureNamed(kProjectTabs[i].icon));
    tabBar->iconsSelectedImageArray.push_back(platform::ui::Image::pictureNamed(kProjectTabs[i].selectedIcon));
    // Empty entries keep these lists as long as the icon lists, one entry per tab.
    tabBar->buttonsImageArray.push_back(nullptr);
    tabBar->buttonsSelectedImageArray.push_back(nullptr);
  }
  addChildViewController(tabBar);
  tabBar->view()->setFrame(view()->bounds());
  view()->addSubview(tabBar->view());
  tabBar->setViewControllers(children_);
  items.clear();
  for (size_t i = 0; i < children_.size(); ++i) {
    // The width of 60 is provisional; the loop below fits each badge to its button.
    auto badge = std::make_shared<AKTabBadgeView>(Rect(0, 0, 60, kTabBarHeight));
    badge->tag = static_cast<int>(i);
    // The badge covers the whole button, so it must let taps through to it.
    badge->userInteractionEnabled = false;
    items.push_back(badge);
  }
  if (tabBar->tabButtonsContainerView) {
    for (const auto& v : tabBar->tabButtonsContainerView->subviews()) {
      // Turns a button's tag back into its tab index: kButtonTagBase + 2 is tab 2. Other subviews
      // fall outside the range and are skipped.
      const int i = v->tag - ZRTabBarController::kButtonTagBase;
      if (i < 0 || i >= static_cast<int>(items.size())) continue;
      v->accessibilityLabel = navigationTitles[static_cast<size_t>(i)];
      v->addSubview(items[static_cast<size_t>(i)]);
      items[static_cast<size_t>(i)]->setFrame(Rect(0, 0, v->frame().size.width, kTabBarHeight));
    }
  }
  isShowTabBar = true;
  navigationItem().leftBarButtonItems.clear();
  if (children_.empty()) return;
  tabBar->setSelectedIndex(0);
  // Sets the first title and page view explicitly. If selecting the tab already reported it
  // through the delegate, the vCurrentShow check turns this call into a no-op.
  showViewControllerWithItem(0);
}

void QZTabBarViewController::showViewControllerWithItem(int tag) {
  // Tags outside the page list are ignored.
  if (tag < 0 || tag >= static_cast<int>(children_.size())) return;
  auto& page = *children_[static_cast<size_t>(tag)];
  if (vCurrentShow == page.view().get()) return;  // already on show: no new title, no page view
  vCurrentShow = page.view().get();
  if (static_cast<size_t>(tag) < navigationTitles.size()) {
    // The title bar's label and the screen's own title, which the
    // navigation bar and the console read.
    QZViewController::setTitle(navigationTitles[static_cast<size_t>(tag)]);
    SDKViewController::setTitle(navigationTitles[static_cast<size_t>(tag)]);
  }
  // The page view goes to the root page of a navigation stack.
  platform::ui::ViewController* logged = &page;
  if (auto* nav = dynamic_cast<platform::ui::NavigationController*>(&page)) {
    // An empty stack gives nullptr, which the cast below turns into no log entry; a page that is
    // no SDKViewController is not logged either.
    logged = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front().get();
  }
  if (auto* sdk = dynamic_cast<SDKViewController*>(logged)) LogRecorder::sharedInstance().logViewController(*sdk);
}

void QZTabBarViewController::setBadgeNumberAtTabbarIndex(int32_t number, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(items.size())) return;
  // Negative numbers count as zero, so -3 sets 0. An index without a tab is ignored above.
  items[static_cast<size_t>(index)]->setBadgeNumber(number < 0 ? 0 : number);
}

void QZTabBarViewController::zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController& bar,
                                                                              platform::ui::ViewController&,
                                                                              uint32_t index) {
  showViewControllerWithItem(static_cast<int>(index));
  bar.setSelectedIndex(index);
}

void shell::slideTabBar(bool& isShown, bool show, const std::shared_ptr<ZRTabBarController>& tabBar, double seconds,
                        std::function<void()> completion) {
  // Already in the wanted state, or no bar: nothing is animated and the completion is not called.
  if (isShown == show || !tabBar) return;
  // Changed at the start of the slide, not its end, so a repeated call during the slide is dropped
  // while the opposite one still goes through.
  isShown = show;
  // Held weakly, so a running slide does not keep alive a bar whose page has gone.
  std::weak_ptr<ZRTabBarController> bar = tabBar;
  platform::ui::animateWithDuration(
      seconds,
      [bar, show] {
        if (auto b = bar.lock()) b->setTabBarShown(show);
      },
      [completion = std::move(completion)](bool) {
        if (completion) completion();
      });
}

void QZTabBarViewController::closeTabBarAnimateCompletion(bool animated, std::function<void()> completion) {
  // Without animation the same path runs with zero seconds, so the completion is handled alike in
  // both cases.
  shell::slideTabBar(isShowTabBar, false, tabBar, animated ? kTabBarSlideSeconds : 0, std::move(completion));
}

void QZTabBarViewController::openTabBarAnimateCompletion(bool animated, std::function<void()> completion) {
  shell::slideTabBar(isShowTabBar, true, tabBar, animated ? kTabBarSlideSeconds : 0, std::move(completion));
}

platform::ui::ViewController* QZTabBarViewController::frontmostChild() {
  return tabBar ? tabBar->frontmostChild() : nullptr;
}

std::vector<platform::ui::ViewController*> QZTabBarViewController::appearanceChildren() {
  if (!tabBar) return {};
  // Names only the bar; the tab pages belong to it through setViewControllers.
  return {tabBar.get()};
}
