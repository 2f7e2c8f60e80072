/*
 * Presents the login screen and holds the completions that wait for its end. A request that
 * presents it records its source, keeps the caller's completion and sets isShowLogin;
 * loginSuccesBlock later clears that flag and calls what is held, the older completion first. The
 * mutex covers only creating and releasing the instance, not these public fields.
 */
#include "shell/login_manager.h"

#include <mutex>

#include "shell/login_view_controller.h"
#include "shell/page_registry.h"
#include "shell/rez_account.h"
#include "shell/sdk_navigation_controller.h"

namespace {
std::mutex g_login_manager_mutex;
std::unique_ptr<LoginManager>& loginManagerSlot() {
  static std::unique_ptr<LoginManager> instance;
  return instance;
}
bool accountIsLogin() { return REZAAccountManager::sharedInstance().account()->isLogin(); }

// Whether a login form or gesture lock is presented anywhere above the
// screen that vc belongs to.
bool loginPageOnShow(platform::ui::ViewController& vc) {
  // Climbs through parents and presenters in turn until neither is left. The search can then start
  // from the bottom screen and see each page presented above it, even when vc itself lies under or
  // inside one of them.
  platform::ui::ViewController* root = &vc;
  for (;;) {
    while (root->parentViewController()) root = root->parentViewController();
    if (!root->presentingViewController()) break;
    root = root->presentingViewController();
  }
  for (auto* p = root->presentedViewController(); p; p = p->presentedViewController()) {
    // presentForm wraps the form in a navigation controller, so the class test looks at the front
    // child rather than at the presented controller.
    platform::ui::ViewController* front = p->frontmostChild();
    if (front && (shell::isPageOfClass(*front, "LoginViewController") ||
                  shell::isPageOfClass(*front, "GestureLockViewController"))) {
      return true;
    }
  }
  return false;
}
}  // namespace

LoginManager& LoginManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_login_manager_mutex);
  if (!loginManagerSlot()) loginManagerSlot().reset(new LoginManager());
  return *loginManagerSlot();
}

void LoginManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_login_manager_mutex);
  // References obtained from sharedInstance dangle after this, and completions still held by the
  // instance are dropped without being called.
  loginManagerSlot().reset();
}

// The gesture lock needs both a stored gesture and a registered page class with a factory; if
// either is missing, the login form is shown instead.
void LoginManager::presentChoice(platform::ui::ViewController& vc) {
  if (REZAAccountManager::sharedInstance().isSettingGesture()) {
    const shell::PageClass* cls = shell::pageClassNamed("GestureLockViewController");
    if (cls && cls->make) {
      auto page = cls->make("vivuruza://GestureLockViewController", nlohmann::json{{"gesturetype", 3}});
      vc.presentViewController(page, true);
      return;
    }
  }
  presentForm(vc);
}

void LoginManager::presentForm(platform::ui::ViewController& vc) {
  auto form = std::make_shared<LoginViewController>("vivuruza://LoginViewController", std::nullopt);
  auto nav = SDKNavigationController::initWithRootViewController<QZNavigationController>(form);
  vc.presentViewController(nav, true);
}

// Returns the login state at once. The completion runs before the return only for a logged-in
// user; with needAutoOpenLogin false and nobody logged in it is never called, so the caller must
// use the returned value.
bool LoginManager::checkUserLoginNeedAutoOpenLoginComplete(platform::ui::ViewController& vc, bool needAutoOpenLogin,
                                                           Completion complete) {
  loginSourceType = 0;
  const bool logged = accountIsLogin();
  if (!needAutoOpenLogin || logged) {
    if (logged && complete) complete(true);
    return logged;
  }
  loginCompletion = std::move(complete);
  // A login page that is open already answers this caller instead of the
  // earlier one, as on the phone, where a second presentation over it is
  // refused: a second page would stay on screen after the first had logged
  // the user in.
  if (isShowLogin && loginPageOnShow(vc)) return false;
  // Also reached when isShowLogin was already true but no login page was found on screen, so a
  // leftover flag does not block a new login.
  isShowLogin = true;
  presentChoice(vc);
  return false;
}

void LoginManager::checkUserLoginFromBackgroundComplete(platform::ui::ViewController& vc, Completion complete) {
  if (isShowLogin) return;
  loginSourceType = 2;
  bool shellShown = false;
  // A page of another type, or one without a navigator, leaves shellShown false and so passes the
  // check below.
  if (auto* page = dynamic_cast<SDKViewController*>(&vc)) {
    if (auto nav = page->navigator()) {
      for (const auto& p : nav->viewControllers()) {
        if (shell::isPageOfClass(*p, "QZOfficeTabViewController")) shellShown = true;
      }
    }
  }
  // Without the portal tab shell no open page needs the login, so the
  // check passes even for a logged-out user: the pages on screen stay.
  if (!shellShown || accountIsLogin()) {
    if (complete) complete(true);
    return;
  }
  isShowLogin = true;
  loginCompletion = std::move(complete);
  presentChoice(vc);
}

// With A held and B arriving, isExecuteLastCompletion true moves A to lastCompletion and holds B,
// so both run at the end; false drops A. Only one older completion is kept: a third, C, pushes B
// into that place and A is lost. A completion that is already held changes nothing.
void LoginManager::keepCompletion(Completion complete, bool isExecuteLastCompletion) {
  if (complete.isSameAs(loginCompletion)) return;
  if (isExecuteLastCompletion && loginCompletion) lastCompletion = std::move(loginCompletion);
  loginCompletion = std::move(complete);
}

void LoginManager::presentLoginSourceTypeCompleteIsExecuteLastCompletion(platform::ui::ViewController& vc,
                                                                         int32_t sourceType, Completion complete,
                                                                         bool isExecuteLastCompletion) {
  loginSourceType = sourceType;
  isShowLogin = true;
  keepCompletion(std::move(complete), isExecuteLastCompletion);
  presentChoice(vc);
}

// Goes straight to the login form, even when a gesture is stored for the account.
void LoginManager::userLoginSourceTypeCompleteIsExecuteLastCompletion(platform::ui::ViewController& vc,
                                                                      int32_t sourceType, Completion complete,
                                                                      bool isExecuteLastCompletion) {
  loginSourceType = sourceType;
  isShowLogin = true;
  keepCompletion(std::move(complete), isExecuteLastCompletion);
  presentForm(vc);
}

// A cancelled login takes the same path, refresh flag included; success is only passed on to the
// completions. isShowLogin is cleared before they run, so one of them may start another login.
void LoginManager::loginSuccesBlock(bool success) {
  isShowLogin = false;
  isOfficeHomeContainerNeedRefresh = true;
  if (lastCompletion) {
    Completion last = std::move(lastCompletion);
    lastCompletion = nullptr;
    last(success);
  }
  if (loginCompletion) {
    // Moved to a local and cleared before the call, so a completion that requests a new login can
    // store its own without having it wiped on return.
    Completion current = std::move(loginCompletion);
    loginCompletion = nullptr;
    current(success);
  }
}
