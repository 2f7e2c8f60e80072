/*
 * Gives portal pages their common behaviour. Loading builds the back item and may record the page
 * in the log; appearing sets the navigation bar by the page's class, and having appeared may renew
 * the login's save time. Request callbacks turn an outcome into emptyViewType or a warning, while
 * the empty view is built on first demand, kept in emptyView_ and put into whatever baseView()
 * returns. A subclass that overrides a loading or appearance method has to call the version here,
 * or it loses that step.
 */
#include "shell/qz_view_controller.h"

#include "NetWorks/server_info.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"
#include "shell/app_delegate.h"
#include "shell/hud.h"
#include "shell/log_recorder.h"
#include "shell/page_registry.h"
#include "shell/portal_config.h"
#include "shell/shell_texts.h"

std::string QZViewController::emptyTitle() const { return shell::localizedText("portal_empty_failed"); }

void QZViewController::viewDidLoad() {
  SDKViewController::viewDidLoad();
  view()->backgroundColor = platform::ui::Color::rgb255(244, 246, 249);
  // The back picture; a tap runs the item's action, which a page may replace.
  auto back = QZUtils::buttonWithTargetActionImageName(
      [this] {
        // The button is made before bbiBack exists, so the item and its action are looked up at
        // the tap; an action replaced later therefore takes effect without a new button.
        if (bbiBack && bbiBack->action) bbiBack->action(*bbiBack);
      },
      "nav_icon_back");
  back->accessibilityLabel = shell::localizedText("back");
  bbiBack = platform::ui::BarButtonItem::withCustomView(back);
  bbiBack->action = [this](platform::ui::BarButtonItem&) {
    // Read at the tap as well, so an opener's action works whether it was set before or after the
    // page loaded.
    if (openerBack_) {
      openerBack_();
    } else {
      backAction();
    }
  };
  navigationItem().setLeftBarButtonItem(bbiBack);
  emptyViewType = kEmptyNone;
  isFromNotification = queryFlag("isfromnotification");
  if (needAddLog() && REZAConfigManager::sharedInstance().isDeviceRegister()) {
    LogRecorder::sharedInstance().logViewController(*this);
  }
}

void QZViewController::setOpenerBackAction(std::function<void()> action) {
  openerBack_ = std::move(action);
  // Before the page has loaded, its back item does not exist yet; the one
  // it makes takes the action.
  if (bbiBack) navigationItem().setLeftBarButtonItem(bbiBack);
}

void QZViewController::viewWillAppear(bool animated) {
  SDKViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) {
    // The bar belongs to the navigation controller and is shared by its pages, so the flag is
    // written both ways: without the false case, a page shown after a full-screen one would have
    // no bar.
    const bool full = shell::isPageOfClass(*this, "HomeViewController") ||
                      shell::isPageOfClass(*this, "GestureLockViewController") ||
                      shell::isPageOfClass(*this, "QZOfficeTabViewController");
    nav->setNavigationBarHidden(full, false);
  }
}

void QZViewController::viewDidAppear(bool animated) {
  SDKViewController::viewDidAppear(animated);
  AppDelegate* app = AppDelegate::getAppDelegate();
  // The background flag stops the renewal first, whatever the class. The classes tested below
  // differ from those in viewWillAppear: the login page is here, the office tab page is not.
  if (app && app->isFromBackground) return;
  if (shell::isPageOfClass(*this, "HomeViewController") || shell::isPageOfClass(*this, "LoginViewController") ||
      shell::isPageOfClass(*this, "GestureLockViewController")) {
    return;
  }
  ServerQZInfo::sharedInstance().updateCookieSaveTime();
}

void QZViewController::setTitle(const std::string& text) {
  auto label = std::make_shared<platform::ui::Label>();
  label->font = platform::ui::Font::boldSystemFont(20);
  label->textColor = platform::ui::Color::white();
  label->textAlignment = platform::ui::TextAlignment::Center;
  label->text = text;
  label->sizeToFit();
  const auto size = label->frame().size;
  // Centres the fitted label in a 280 by 44 area: a 100 by 24 title lands at x 90, y 10, and one
  // wider than 280 gets a negative x. The size comes from sizeToFit, so that call has to stay
  // ahead of this one.
  label->setFrame(platform::ui::Rect((280 - size.width) / 2, (44 - size.height) / 2, size.width, size.height));
  navigationItem().titleView = label;
}

bool QZViewController::isNetReachable() const { return shell::isInternetReachable(); }

bool QZViewController::isTopViewController() const {
  auto* nav = navigationController();
  return nav && nav->topViewController() == this;
}

bool QZViewController::isControllerExistInPushStacks() const {
  auto* nav = navigationController();
  if (!nav) return false;
  const std::string name = shell::pageClassName(*this);
  for (const auto& page : nav->viewControllers()) {
    // The page itself counts by identity, other pages by class. When the class name is empty,
    // identity alone decides.
    if (page.get() == this || (!name.empty() && page && shell::isPageOfClass(*page, name))) return true;
  }
  return false;
}

// Tests the page's class against a fixed list of names and looks at no stack, so a true result
// says nothing about whether the page is on show.
bool QZViewController::isExist(const platform::ui::ViewController& page) {
  for (const char* name : {"HomeOfficeViewController", "contactViewController", "NewOrgViewController",
                           "ServiceViewController", "OfficeMeViewController"}) {
    if (shell::isPageOfClass(page, name)) return true;
  }
  return false;
}

std::shared_ptr<shell::EmptyDefaultView> QZViewController::emptyView() {
  // The size is taken from baseView() once, at the first call, and is not read again for the kept
  // view. baseView() must not be null here.
  if (!emptyView_) emptyView_ = emptyViewFromRelateView(*baseView());
  return emptyView_;
}

std::shared_ptr<shell::EmptyDefaultView> QZViewController::emptyViewFromRelateView(platform::ui::View& relate) {
  platform::ui::Size size = relate.frame().size;
  if (dynamic_cast<platform::ui::TableView*>(&relate)) size = emptyViewSize();
  auto empty = std::make_shared<shell::EmptyDefaultView>(platform::ui::Rect(0, 0, size.width, size.height));
  empty->backgroundColor = platform::ui::Color::white();
  return empty;
}

platform::ui::Size QZViewController::emptyViewSize() {
  return {platform::ui::Screen::kWidthPoints, view()->frame().size.height};
}

std::shared_ptr<platform::ui::View> QZViewController::defaultFooterView() {
  return std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 0, 0));
}

// Repeated calls hand over the same kept view, so no second empty view piles up.
void QZViewController::reloadEmptyView() {
  auto empty = emptyView();
  if (auto* table = dynamic_cast<platform::ui::TableView*>(baseView())) {
    table->setTableFooterView(empty);
  } else {
    baseView()->addSubview(empty);
  }
}

void QZViewController::removeEmptyView() {
  // Tests the member instead of calling emptyView(), which would build a view just to remove it.
  if (!emptyView_) return;
  emptyView_->hidden = true;
  emptyView_->removeFromSuperview();
}

void QZViewController::querySuccessed(DataProvider*) { emptyViewType = kEmptySucceeded; }

void QZViewController::netRequestFailed(DataProvider* provider) {
  // A failure without a provider or an error leaves the earlier type standing. A timeout is not
  // singled out: it becomes kEmptyFailed, whereas serverApi_RequestFailed has a text of its own
  // for it.
  if (provider && provider->requestError) {
    emptyViewType = provider->requestError->code == networks::kConnectionFailureErrorType ? kEmptyNoConnection
                                                                                          : kEmptyFailed;
  }
}

void QZViewController::serverApi_RequestFailed(ServerApi*, const networks::RequestError& error) {
  if (error.code == networks::kRequestTimedOutErrorType) {
    shell::Hud::showWarningWithText(shell::localizedText("portal_network_timeout"));
  } else if (error.code == networks::kConnectionFailureErrorType) {
    shell::Hud::showWarningWithText(shell::localizedText("portal_check_network"));
  } else {
    shell::Hud::showWarningWithText(shell::localizedText("portal_request_failed"));
  }
}
