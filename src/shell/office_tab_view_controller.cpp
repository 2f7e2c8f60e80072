/*
 * Runs the five-tab main screen: each tab has its own navigation controller, and one
 * ZRTabBarController shows them. viewDidLoad builds the tabs before the bar, because the bar is
 * given the finished controllers and their titles. Choices made in code go through selectTab and
 * taps arrive through the bar's delegate calls; both end in didShowTab, which sets up the shown
 * page. Badges and titles are views laid on the bar's buttons and are attached again whenever
 * those may have changed. Pushes and pops inside a tab lead to updateTabBarStatusNavidation, which
 * shows or hides the bar.
 */
#include "shell/office_tab_view_controller.h"

#include "Utils/qz_utils.h"
#include "platform/notification_center.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "shell/im_entry.h"
#include "shell/log_recorder.h"
#include "shell/office_data_manager.h"
#include "shell/oa_global_manager.h"
#include "shell/placeholder_page.h"
#include "shell/qz_tab_bar_view_controller.h"
#include "shell/shell_texts.h"

namespace {
using platform::ui::Rect;

// A static inside a function is made on first use, so the factory can be set at any point of
// start-up. It is one for all shells.
QZOfficeTabViewController::TabFactory& imTabFactory() {
  static QZOfficeTabViewController::TabFactory factory;
  return factory;
}

struct TabLook {
  const char* titleKey;
  const char* icon;
  const char* selectedIcon;
  int32_t badgeStyle;  // 1 dot, 0 number
};
// The position in this table is the tab's index throughout the file, and kPageNames must keep the
// same order.
constexpr TabLook kTabs[QZOfficeTabViewController::kTabCount] = {
    {"Home", "tabbar_home_default", "tabbar_home_select", 1},
    {"Quendal", "tabbar_talk_default", "tabbar_talk_select", 0},
    {"Contacts", "tabbar_addressbook_default", "tabbar_addressbook_select", 1},
    {"Service", "tabbar_service_default", "tabbar_service_select", 1},
    {"Me", "tabbar_mine_default", "tabbar_mine_select", 0},
};
// The title under a tab's icon: the system font at 10 points, grey, and
// dark blue on the selected tab.
constexpr int kOfficeTabTitleTag = 4810;
constexpr double kOfficeTabTitlePoints = 10;
const platform::ui::Color kOfficeTabTitleColor = platform::ui::Color::rgb255(120, 127, 142);
const platform::ui::Color kOfficeTabSelectedTitleColor = platform::ui::Color::rgb255(21, 43, 108);
constexpr const char* kPageNames[QZOfficeTabViewController::kTabCount] = {
    "HomeOfficeViewController", "contactViewController", "NewOrgViewController", "ServiceViewController",
    "OfficeMeViewController"};
}  // namespace

// The factory is asked only in loadViewControllers, so it has to be set before the shell loads;
// tabs already built keep their pages.
void QZOfficeTabViewController::setImTabFactory(TabFactory factory) { imTabFactory() = std::move(factory); }

QZOfficeTabViewController::~QZOfficeTabViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  // childNavigator hands out shared pointers, so a tab's navigation controller can outlive the
  // shell and must not keep a delegate pointer to it.
  for (auto& nav : navs_) nav->delegate = nullptr;
}

void QZOfficeTabViewController::viewDidLoad() {
  // The generic shell's set-up with this shell's own tabs: its view does
  // not resize its subviews; the bar's controller is framed on appearing.
  QZViewController::viewDidLoad();
  view()->autoresizesSubviews = false;
  view()->backgroundColor = platform::ui::Color::black();
  // The order matters: loadTabItems passes children_ to the bar and selects a tab, and both need
  // the navigation controllers made here.
  loadViewControllers();
  loadTabItems();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, "com_tormi_orvix_im_unread",
                     [this](const platform::Notification& n) { getMessageCount(n); });
  center.addObserver(this, "com_tormi_orvix_im_storewarm", [this](const platform::Notification&) { cacheAlert(); });
  center.addObserver(this, "BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE",
                     [this](const platform::Notification&) { showContact(); });
  center.addObserver(this, "NN_ChangeAppLanguage", [this](const platform::Notification&) { updateTabTitles(); });
  center.addObserver(this, shell::kImConnectionStateNotification,
                     [this](const platform::Notification&) { changeConnStatus(); });
  center.addObserver(this, "NN_NumberOfOA", [this](const platform::Notification&) {
    setBadgeNumberAtTabbarIndex(OfficeDataManager::sharedInstance().oaNumber(), 0);
  });
}

void QZOfficeTabViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  if (tabBar) {
    tabBar->view()->setFrame(view()->bounds());
    // The buttons are laid out first, because the badges and titles take their sizes from the
    // button frames.
    tabBar->layoutTabButtons();
    attachBadges();
    attachTitles();
  }
  // Both counts are read afresh here, so the badges do not depend on a notification having arrived
  // while another screen was shown.
  setBadgeNumberAtTabbarIndex(shell::ImEntry::current().getUnReadMsgCount(), 1);
  setBadgeNumberAtTabbarIndex(OfficeDataManager::sharedInstance().oaNumber(), 0);
  OfficeDataManager::sharedInstance().updateIconBadgeNumber();
}

void QZOfficeTabViewController::loadViewControllers() {
  navs_.clear();
  for (int i = 0; i < kTabCount; ++i) {
    std::shared_ptr<platform::ui::ViewController> page;
    // Only the conversations and directory tabs can come from the factory. If it returns null, the
    // tab falls through to the router like the others.
    if ((i == 1 || i == 2) && imTabFactory()) page = imTabFactory()(i);
    std::shared_ptr<QZNavigationController> nav;
    if (!page) {
      shell::Query query = i == 3 ? shell::Query(nlohmann::json{{"model", "服务"}}) : std::nullopt;
      // This navigation controller serves only to look up the page for its URL; the one that will
      // hold the page is made below.
      auto router = std::make_shared<QZNavigationController>();
      auto routed = router->viewControllerForURLWithQuery(std::string("vivuruza://") + kPageNames[i], query);
      if (!routed) {
        // A tab whose page the router does not know keeps a stand-in.
        routed = std::make_shared<PlaceholderViewController>(kPageNames[i], std::string("vivuruza://") + kPageNames[i],
                                                              query);
      }
      nav = SDKNavigationController::initWithRootViewController<QZNavigationController>(routed);
    } else {
      nav = std::make_shared<QZNavigationController>();
      nav->setViewControllers({page}, false);
    }
    // As their delegate, the shell hears of each push and pop in a tab and can adjust the bar and
    // the page's room.
    nav->delegate = this;
    navs_.push_back(nav);
  }
  // These are the same controllers as in navs_, kept in a list of the type the bar takes.
  children_.assign(navs_.begin(), navs_.end());
}

void QZOfficeTabViewController::loadTabItems() {
  // A bar from an earlier call is taken out first, so that two bars never lie on top of each
  // other.
  if (tabBar) {
    tabBar->view()->removeFromSuperview();
    tabBar->removeFromParentViewController();
  }
  tabBar = std::make_shared<ZRTabBarController>();
  tabBar->position = 1;
  tabBar->tabBarHeight = kTabBarHeight;
  tabBar->iconBottomInset = kOfficeTabTitlePoints + 5;  // the titles' room
  tabBar->delegate = this;
  tabBar->bgImage = platform::ui::Image::pictureNamed("tabbar");
  tabBar->barBackgroundColor = platform::ui::Color::rgb255(243, 246, 243);
  for (const TabLook& look : kTabs) {
    tabBar->iconsImageArray.push_back(platform::ui::Image::pictureNamed(look.icon));
    tabBar->iconsSelectedImageArray.push_back(platform::ui::Image::pictureNamed(look.selectedIcon));
  }
  // The titles are set before the controllers go to the bar, so it receives them already named.
  updateTabTitles();
  addChildViewController(tabBar);
  tabBar->view()->setFrame(view()->bounds());
  view()->addSubview(tabBar->view());
  tabBar->setViewControllers(children_);
  items.clear();
  for (int i = 0; i < kTabCount; ++i) {
    auto badge = std::make_shared<AKTabBadgeView>(Rect(0, 0, 60, kTabBarHeight));
    badge->tag = i;
    badge->setBadgeViewType(kTabs[i].badgeStyle);
    // The badge covers the full tab, so it must let touches pass to the button beneath it.
    badge->userInteractionEnabled = false;
    items.push_back(badge);
  }
  attachBadges();
  isShowTabBar = true;
  // Shows the index stored so far, which may have been asked for before there was a bar.
  selectTab(selectedIndex_);
}

// Needs an existing bar and a valid index, which its callers see to. The flag is up only around
// setSelectedIndex, so the delegate methods can tell this change from a user's tap.
void QZOfficeTabViewController::selectTab(int index) {
  // The tab bar's own report of the change is left out here: the tab is
  // shown once, below.
  selectingTab_ = true;
  tabBar->setSelectedIndex(static_cast<uint32_t>(index));
  selectingTab_ = false;
  didShowTab(index);
}

void QZOfficeTabViewController::attachBadges() {
  if (!tabBar || !tabBar->tabButtonsContainerView) return;
  for (const auto& v : tabBar->tabButtonsContainerView->subviews()) {
    // The button's tag gives the tab: the tag base plus 2 means tab 2. Subviews whose tags give no
    // valid index are passed over.
    const int i = v->tag - ZRTabBarController::kButtonTagBase;
    if (i < 0 || i >= static_cast<int>(items.size())) continue;
    // A badge is added only if it is not on this button yet, which makes repeated calls harmless
    // and moves the badge when the buttons were made anew.
    if (items[static_cast<size_t>(i)]->superview() != v.get()) v->addSubview(items[static_cast<size_t>(i)]);
    items[static_cast<size_t>(i)]->setFrame(Rect(0, 0, v->frame().size.width, kTabBarHeight));
    // The badge item is made at the tab's layout; no later pass comes for
    // a tab bar that is already laid out.
    items[static_cast<size_t>(i)]->layoutIfNeeded();
  }
}

void QZOfficeTabViewController::attachTitles() {
  if (!tabBar || !tabBar->tabButtonsContainerView) return;
  for (const auto& v : tabBar->tabButtonsContainerView->subviews()) {
    const int i = v->tag - ZRTabBarController::kButtonTagBase;
    if (i < 0 || i >= static_cast<int>(navs_.size())) continue;
    // The label is looked up by its tag, so a button gets one title label however often this runs.
    auto* label = dynamic_cast<platform::ui::Label*>(v->viewWithTag(kOfficeTabTitleTag));
    if (!label) {
      auto made = std::make_shared<platform::ui::Label>();
      made->tag = kOfficeTabTitleTag;
      made->font = platform::ui::Font::systemFont(kOfficeTabTitlePoints);
      made->textAlignment = platform::ui::TextAlignment::Center;
      made->backgroundColor = platform::ui::Color::clear();
      made->userInteractionEnabled = false;
      v->addSubview(made);
      // The plain pointer stays usable after made goes out of scope, because the button now holds
      // the label.
      label = made.get();
    }
    const Rect tab = v->frame();
    // Below the icon, in the tab's last points; a tab under 10 points high
    // shows no title.
    label->setFrame(Rect(0, tab.height() - kOfficeTabTitlePoints - 3, tab.width(), kOfficeTabTitlePoints + 2));
    label->hidden = tab.height() < kOfficeTabTitlePoints;
    label->text = navs_[static_cast<size_t>(i)]->title();
    // The colour follows the bar's own selection, so this has to run after the bar has changed.
    label->textColor = static_cast<uint32_t>(i) == tabBar->selectedIndex() ? kOfficeTabSelectedTitleColor
                                                                           : kOfficeTabTitleColor;
  }
}

// Runs at set-up and on each language change. The navigation controllers are named first, since
// the buttons' accessibility labels and attachTitles read the titles from them.
void QZOfficeTabViewController::updateTabTitles() {
  for (size_t i = 0; i < navs_.size(); ++i) {
    const std::string title = shell::localizedText(kTabs[i].titleKey);
    navs_[i]->setTitle(title);
    navs_[i]->tabBarItem().title = title;
  }
  if (!tabBar || !tabBar->tabButtonsContainerView) return;
  for (const auto& v : tabBar->tabButtonsContainerView->subviews()) {
    const int i = v->tag - ZRTabBarController::kButtonTagBase;
    if (i >= 0 && i < static_cast<int>(navs_.size())) v->accessibilityLabel = navs_[static_cast<size_t>(i)]->title();
  }
  attachTitles();
}

void QZOfficeTabViewController::setBadgeNumberAtTabbarIndex(int32_t number, int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(items.size())) return;
  // A negative count is shown as 0.
  const int32_t n = number < 0 ? 0 : number;
  items[static_cast<size_t>(index)]->setBadgeNumber(n);
  // The same on the tab's item, as a reader of the tabs sees it.
  if (index < static_cast<int32_t>(navs_.size())) {
    std::string shown;
    // On a number tab 5 shows "5" and 120 shows "99+"; on a dot tab either one shows "•". A count
    // of 0 leaves the text empty.
    if (n != 0) shown = kTabs[index].badgeStyle == 1 ? "•" : (n > 99 ? "99+" : std::to_string(n));
    navs_[static_cast<size_t>(index)]->tabBarItem().badgeValue = shown;
  }
}

void QZOfficeTabViewController::getMessageCount(const platform::Notification& notification) {
  // Stays 0 when the notification carries no usable count, which clears the conversations badge.
  int32_t unread = 0;
  const nlohmann::json& info = notification.userInfo;
  if (info.is_object() && info.contains("im_unread")) {
    // Its integer value: a number or a text holding one.
    const nlohmann::json& v = info["im_unread"];
    const std::optional<double> n = v.is_boolean() ? std::nullopt : QZUtils::numberFromObject(&v);
    // The bounds are tested before the cast, since casting a double outside the integer's range is
    // undefined. So 3.7 becomes 3, while negative values and 2147483647 or more count as 0.
    if (n && *n > 0 && *n < 2147483647.0) unread = static_cast<int32_t>(*n);
  }
  setBadgeNumberAtTabbarIndex(unread, 1);
  OfficeDataManager::sharedInstance().updateIconBadgeNumber();
}

void QZOfficeTabViewController::cacheAlert() {
  // The settings page marks its cache row while this reads "YES".
  OAGlobalManager::sharedInstance().setNSUserDefaultsValueForKey("YES", "cacheAlert");
}

platform::ui::BarButtonItemPtr QZOfficeTabViewController::statusItem() {
  // Each call makes a new label, and statuslab follows the newest one; later connection texts go
  // to that label only.
  statuslab = std::make_shared<platform::ui::Label>(Rect(0, 0, 80, 30));
  statuslab->backgroundColor = platform::ui::Color::clear();
  statuslab->textColor = platform::ui::Color::white();
  return platform::ui::BarButtonItem::withCustomView(statuslab);
}

void QZOfficeTabViewController::changeConnStatus() {
  // Called for its side effect of creating statuslab; the returned bar item is not used.
  if (!statuslab) statusItem();
  statuslab->text = shell::ImEntry::current().getTips();
}

void QZOfficeTabViewController::showContact() {
  if (navs_.size() > 1 && !navs_[1]->viewControllers().empty() &&
      dynamic_cast<PlaceholderViewController*>(navs_[1]->viewControllers().front().get())) {
    return;
  }
  showViewControllerWithIndex(1);
}

std::shared_ptr<SDKNavigationController> QZOfficeTabViewController::childNavigator(int index) const {
  if (index < 0 || index >= static_cast<int>(navs_.size())) return nullptr;
  return navs_[static_cast<size_t>(index)];
}

void QZOfficeTabViewController::showViewControllerWithIndex(int index) {
  // Stored before the checks, so that a tab asked for while there is no bar yet is the one
  // loadTabItems selects.
  selectedIndex_ = index;
  if (!tabBar || index < 0 || index >= static_cast<int>(navs_.size())) return;
  selectTab(index);
}

// The flag's boolean value, whatever form the opener gave it: a boolean, a
// number other than 0, or a text starting with "Y", "T" or a digit 1 to 9
// (after blanks, a sign and leading zeros).
static bool notificationFlag(const nlohmann::json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0;
  if (!v.is_string()) return false;
  const std::string& t = v.get_ref<const std::string&>();
  // For " -007" this finds the sign, which is skipped with the two zeros, and the 7 decides for
  // true. A text of blanks only is false.
  size_t i = t.find_first_not_of(" \t\n");
  if (i == std::string::npos) return false;
  if (t[i] == '+' || t[i] == '-') ++i;
  while (i < t.size() && t[i] == '0') ++i;
  // Nothing is left after the zeros or a lone sign, as in "0" or "+", so the flag is false.
  if (i == t.size()) return false;
  const char c = t[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

void QZOfficeTabViewController::showViewControllerWithIndexParams(int index, const nlohmann::json& params) {
  const bool fromNotification =
      params.is_object() && params.contains("isfromnotification") && notificationFlag(params["isfromnotification"]);
  // The tab is switched whether or not the flag is set; the flag only adds the delayed call to the
  // page.
  showViewControllerWithIndex(index);
  if (!fromNotification) return;
  auto self = std::static_pointer_cast<QZOfficeTabViewController>(shared_from_this());
  // The block holds the shell itself, so it is still there half a second later. The index and the
  // stack are checked when the block runs, as either may no longer fit by then. The call goes to
  // the tab's root page, even if others are pushed above it.
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(500), [self, index] {
    if (index < 0 || index >= static_cast<int>(self->navs_.size())) return;
    const auto& stack = self->navs_[static_cast<size_t>(index)]->viewControllers();
    if (stack.empty()) return;
    if (auto* page = dynamic_cast<QZViewController*>(stack.front().get())) page->viewOpenByNotification();
  });
}

// The names must match exactly, colons included. "showViewControllerWithIndex:" leaves out the
// query, and "showContact" uses neither the index nor the query.
bool QZOfficeTabViewController::performRouteSelector(const std::string& selector, int index,
                                                     const nlohmann::json& query) {
  if (selector == "showViewControllerWithIndex:params:") {
    showViewControllerWithIndexParams(index, query);
    return true;
  }
  if (selector == "showViewControllerWithIndex:") {
    showViewControllerWithIndex(index);
    return true;
  }
  if (selector == "showContact") {
    showContact();
    return true;
  }
  return false;
}

void QZOfficeTabViewController::zr_tabBarControllerDidSelectViewControllerAtIndex(ZRTabBarController&,
                                                                                 platform::ui::ViewController&,
                                                                                 uint32_t index) {
  // selectTab calls didShowTab itself once the bar has changed, so a report arriving meanwhile
  // would handle the tab twice.
  if (selectingTab_) return;
  selectedIndex_ = static_cast<int>(index);
  didShowTab(static_cast<int>(index));
}

bool QZOfficeTabViewController::zr_tabBarControllerShouldSelectViewControllerAtIndex(ZRTabBarController& bar,
                                                                                   platform::ui::ViewController&,
                                                                                   uint32_t index) {
  // A tap on the tab already shown changes nothing on the tab bar, but the
  // conversations and directory tabs still record their views and the bar
  // is checked again.
  if (!selectingTab_ && index == bar.selectedIndex()) didShowTab(static_cast<int>(index));
  // No tab is ever refused; the method serves only to notice a tap on the tab already shown.
  return true;
}

void QZOfficeTabViewController::didShowTab(int index) {
  if (index < 0 || index >= static_cast<int>(navs_.size())) return;
  // Attached again at each selection, because the title colours depend on which tab is selected.
  attachBadges();
  attachTitles();
  // The page already shown keeps its title and records no second view.
  const bool newlyShown = index != shownIndex_;
  // Updated before the page is touched, while newlyShown keeps the result of the comparison for
  // the steps below.
  shownIndex_ = index;
  if (newlyShown) QZViewController::setTitle(navs_[static_cast<size_t>(index)]->title());
  navigationItem().hidesBackButton = true;
  auto& nav = *navs_[static_cast<size_t>(index)];
  // The office home leads back to the portal home; the other tabs have no
  // left button.
  if (!nav.viewControllers().empty()) {
    auto& root = *nav.viewControllers().front();
    root.view();  // loaded first, so that its own back button does not replace this one
    root.navigationItem().leftBarButtonItems.clear();
    // The items were cleared just above, so the home tab without a bbiBack, like the other tabs,
    // ends up with no left button.
    if (index == 0 && bbiBack) root.navigationItem().setLeftBarButtonItem(bbiBack);
    if (auto* page = dynamic_cast<SDKViewController*>(&root); page && newlyShown) {
      LogRecorder::sharedInstance().logViewController(*page);
    }
  }
  // These two records lie outside the newlyShown test, so tapping the tab again adds another one.
  if (index == 1) LogRecorder::sharedInstance().logUrlModelServiceAppCode("", "Quendal", "", "");
  if (index == 2) LogRecorder::sharedInstance().logUrlModelServiceAppCode("", "通讯录", "", "");
  updateTabBarStatusNavidation(nav);
}

void QZOfficeTabViewController::updateTabBarStatusNavidation(platform::ui::NavigationController& nav) {
  // The navigation controller that holds the shell itself is left alone; only those inside the
  // tabs may change the bar.
  if (&nav == navigationController() || !tabBar || !tabBar->tabButtonsContainerView) return;
  // A stack of one page is the tab's root and shows the bar; with a second page pushed the bar
  // goes.
  const bool atRoot = nav.viewControllers().size() == 1;
  // The tab's pages take the whole shell while a pushed page hides the bar,
  // and all but the bar at the root page. The content container follows:
  // a part of a page outside it would be neither drawn nor touched (a
  // chat's input bar at the bottom of the screen).
  const Rect all = tabBar->view()->bounds();
  const Rect room(0, 0, all.width(), atRoot ? all.height() - kTabBarHeight : all.height());
  // The container is resized before the page, so that the page is laid out inside an area already
  // large enough for it.
  if (tabBar->contentContainerView) tabBar->contentContainerView->setFrame(room);
  if (nav.isViewLoaded()) {
    nav.view()->setFrame(room);
    nav.setNavigationBarHidden(nav.isNavigationBarHidden(), false);  // lays the page out in the new room
  }
  if (!atRoot) {
    closeTabBarAnimateCompletion(false, nullptr);
  } else {
    openTabBarAnimateCompletion(false, nullptr);
  }
}

// Only the root page of a tab counts; a page pushed above it gives false.
bool QZOfficeTabViewController::isCurrentViewController(const platform::ui::ViewController& page) const {
  for (const auto& nav : navs_) {
    if (!nav->viewControllers().empty() && nav->viewControllers().front().get() == &page) return true;
  }
  return false;
}

void QZOfficeTabViewController::navigationControllerWillShowViewControllerAnimated(
    platform::ui::NavigationController& nav, platform::ui::ViewController&, bool) {
  platform::ui::Application::shared().statusBarStyle = platform::ui::StatusBarStyle::LightContent;
  // The room is set before the page appears, and once more in the did-show call with the stack as
  // it stands by then.
  updateTabBarStatusNavidation(nav);
}

void QZOfficeTabViewController::navigationControllerDidShowViewControllerAnimated(platform::ui::NavigationController& nav,
                                                                                 platform::ui::ViewController&, bool) {
  updateTabBarStatusNavidation(nav);
}
