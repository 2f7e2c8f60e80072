// The link jumps of the global manager: performing a parsed link on a
// router, walking the route list, link ids and other applications.
#include <algorithm>

#include "NetWorks/providers/home_providers.h"
#include "platform/console_log.h"
#include "platform/notification_center.h"
#include "platform/ui/application.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/login_manager.h"
#include "shell/login_providers.h"
#include "shell/oa_global_manager.h"
#include "shell/office_tab_shell.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/shell_texts.h"

namespace {

// Touches are ignored from the start of a jump to its end, whichever way
// it ends.
class IgnoreTouches {
 public:
  // Tied to the scope, so that the early returns of a jump give the touches back too.
  IgnoreTouches() { platform::ui::Application::shared().beginIgnoringInteractionEvents(); }
  ~IgnoreTouches() { platform::ui::Application::shared().endIgnoringInteractionEvents(); }
  // A copy would run the destructor a second time and end the ignoring twice for one begin.
  IgnoreTouches(const IgnoreTouches&) = delete;
  IgnoreTouches& operator=(const IgnoreTouches&) = delete;
};

// Nothing for a query that is no object, a missing key or a value that is not text. An empty text
// is still returned as a value, so callers can tell it from a missing one.
std::optional<std::string> textOf(const nlohmann::json& query, const char* key) {
  if (!query.is_object()) return std::nullopt;
  auto it = query.find(key);
  if (it == query.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::weak_ptr<SDKNavigationController> weakOf(SDKNavigationController& nav) {
  // weak_from_this yields the base type, hence the cast. A router that no shared pointer owns
  // gives an empty weak pointer, and the later lock then finds nothing.
  return std::static_pointer_cast<SDKNavigationController>(nav.weak_from_this().lock());
}

// Another application: the link policy decides whether the link may leave
// the application at all; one it allows that no application answers gets
// the notice.
void openOtherApplication(const std::string& link) {
  if (!shell::links::mayOpenInSystem(link)) {
    // Logs the scheme alone, not the whole link.
    platform::Console::log("jump: refused a link of scheme \"" + shell::links::schemeOf(link) + "\"");
    return;
  }
  auto& app = platform::ui::Application::shared();
  if (app.canOpenURL(link)) {
    app.openURL(link);
  } else {
    platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), shell::localizedText("portal_app_not_installed"), nullptr, shell::localizedText("confirm"))->show();
  }
}

}  // namespace

const std::vector<std::shared_ptr<JumpItemInfo>>& OAGlobalManager::routeList() {
  // Read on first use and then kept. The steps are shared objects, so a mark set on one, such as
  // isExist, stays for later jumps until setJumpVCList replaces the list. That call also ends the
  // life of the reference returned here.
  if (!jumpVCList) jumpVCList = jumpItemList();
  return *jumpVCList;
}

void OAGlobalManager::setJumpVCList(std::optional<std::vector<std::shared_ptr<JumpItemInfo>>> list) {
  jumpVCList = std::move(list);
}

void OAGlobalManager::openLink(SDKNavigationController& nav, const std::string& url, const nlohmann::json& query,
                               bool animate) {
  // Links come from servers and pushes: web pages open only for the hosts
  // the link policy allows; in-app pages open through the router, and any
  // other link goes to the system through the policy.
  const std::string scheme = shell::links::schemeOf(url);
  if ((scheme == "http" || scheme == "https") && !shell::links::isAllowedWebLink(url)) {
    platform::Console::log("jump: refused a web link outside the allowed hosts");
    return;
  }
  nav.openStringWithQueryAnimate(url, query, animate);
}

// Brings the router back to its root, then acts on the kind of link. True means that the link was
// valid, not that a page opened: a refused web link, an unanswered application and a login still
// pending return true as well.
bool OAGlobalManager::sorvaneJumpWithNavigationRedirectResultAnimate(SDKNavigationController& nav,
                                                                     const RedirectUrlResultParser& result,
                                                                     bool animate) {
  if (!result.validJumpUrl) return false;
  IgnoreTouches ignore;
  sdkNav = weakOf(nav);
  // Applies when the tab shell itself is the top page. If another page lies over it, the selected
  // tab keeps its stack and the pop further down works on the outer router.
  if (auto* tabs = dynamic_cast<shell::OfficeTabShell*>(nav.topViewController())) {
    const int selected = tabs->selectedIndex();
    if (selected == 1) return true;  // no jump while the user is in the conversations
    if (selected >= 0 && selected < tabs->numberOfChildren()) {
      auto child = tabs->childNavigator(selected);
      // The selected tab has a router of its own, which the outer pop does not touch, so it is
      // brought back to its first page separately.
      if (child && child->viewControllers().size() > 1) child->popToRootViewControllerAnimated(true);
      // The contacts are reached by switching to tab 1 rather than by opening a page, so the route
      // list is not consulted.
      if (result.vcString.find("contactViewController") != std::string::npos) {
        tabs->showViewControllerWithIndex(1);
        return true;
      }
    }
  }
  // Not animated, because the steps below read the router's top page right away and must find the
  // root there.
  nav.popToRootViewControllerAnimated(false);
  switch (result.jumpUrlType) {
    case RedirectUrlResultParser::kWebPage:
      openLink(nav, result.vcString, result.paramsDic, animate);
      break;
    case RedirectUrlResultParser::kOtherApp:
      openOtherApplication(result.vcString);
      break;
    case RedirectUrlResultParser::kInAppPage: {
      if (!result.canUseOpenUrl()) break;
      bool needLogin = false;
      // A destination that is not in the route list needs no login and goes straight on.
      destinationItemIsNeedLogin(result.vcString, &needLogin);
      if (!needLogin) {
        jumpFromVCToVCWithQueryAnimate(nav, result.vcString, result.paramsDic, animate);
        break;
      }
      platform::ui::ViewController* top = nav.topViewController();
      if (!top) break;
      // The login check may answer after this call has returned, when the parsed link and perhaps
      // the router are gone. The callback therefore holds copies of the target and parameters, a
      // weak router, and asks for the manager again. The touch guard ends with this call, not with
      // the login.
      std::weak_ptr<SDKNavigationController> weakNav = weakOf(nav);
      const std::string target = result.vcString;
      const nlohmann::json params = result.paramsDic;
      LoginManager::sharedInstance().checkUserLoginNeedAutoOpenLoginComplete(
          *top, true, [weakNav, target, params, animate](bool loggedIn) {
            auto n = weakNav.lock();
            if (loggedIn && n) OAGlobalManager::sharedInstance().jumpFromVCToVCWithQueryAnimate(*n, target, params, animate);
          });
      break;
    }
    default:
      break;  // browser links are opened by the module buttons and adverts themselves
  }
  return true;
}

// Walks the route to the destination and opens the pages on the way, starting from the outermost.
// A query that is no object is replaced by an empty one, and the pages opened get the mark
// "isfromnotification". If the query carries a "url", that link is opened last, on top of the
// destination.
void OAGlobalManager::jumpFromVCToVCWithQueryAnimate(SDKNavigationController& nav, const std::string& destination,
                                                     const nlohmann::json& query, bool animate) {
  nlohmann::json q = query.is_object() ? query : nlohmann::json::object();
  q["isfromnotification"] = true;
  const std::optional<std::string> url = textOf(query, "url");
  const auto path = pathFormDestination(destination);
  // An unlisted destination can still carry a link in its query, and then the link alone is
  // opened. Without one nothing happens.
  if (path.empty()) {
    if (url) {
      willOpenUrl(*url);
      openLink(nav, *url, q, animate);
    }
    return;
  }
  // The path runs from the destination back to the outermost step, so it is walked from its end:
  // three steps are taken as 2, 1, 0. The next step is therefore the one at i - 1, and the
  // destination has none.
  for (size_t i = path.size(); i-- > 0;) {
    const JumpItemInfo& step = *path[i];
    const JumpItemInfo* next = i > 0 ? path[i - 1].get() : nullptr;
    // A tab page: one that exists is taken as the visible page, any other is built but not yet
    // pushed. It is told which tab leads to the next step, or 0 when it is the destination itself.
    if (step.isTabBarController && step.isIndependenceVC) {
      std::shared_ptr<platform::ui::ViewController> made;
      platform::ui::ViewController* page = nullptr;
      if (step.isExist) {
        page = nav.visibleViewController();
      } else {
        made = nav.viewControllerForURLWithQuery(step.vcName, q);
        page = made.get();
      }
      if (page) {
        if (auto* target = dynamic_cast<shell::RouteStepTarget*>(page)) {
          target->performRouteSelector(step.selectorMethod, next ? next->selectedIndex : 0, q);
        }
        // Pushed after the selector has run, so the tab is already chosen when the page goes on
        // the router. An existing page is not pushed again.
        if (made) nav.pushViewController(made, animate);
      }
    } else if (step.isIndependenceVC && !step.isExist) {
      if (auto* tabs = dynamic_cast<shell::OfficeTabShell*>(nav.topViewController())) {
        auto child = step.navIndex >= 0 && step.navIndex < tabs->numberOfChildren()
                         ? tabs->childNavigator(step.navIndex)
                         : nullptr;
        // Inside the tab shell a page belongs on the router of its own tab. An index outside the
        // tabs opens nothing and does not fall back to the outer router.
        if (child) child->openStringWithQueryAnimate(step.vcName, q, animate);
      } else {
        nav.openStringWithQueryAnimate(step.vcName, q, animate);
      }
    }
    // Waits for the last step, so that going back from the link leads to the destination.
    if (i == 0 && url) {
      willOpenUrl(*url);
      openLink(nav, *url, q, animate);
    }
  }
}

std::shared_ptr<JumpItemInfo> OAGlobalManager::destinationItemIsNeedLogin(const std::string& destination,
                                                                         bool* isNeedLogin) {
  std::shared_ptr<JumpItemInfo> found;
  for (const auto& step : routeList()) {
    if (step->vcName == destination) {
      found = step;
      break;
    }
  }
  // The output pointer may be null. An unlisted destination sets it to false and returns null;
  // among duplicates the first step counts.
  if (isNeedLogin) *isNeedLogin = found && found->isNeedLogin;
  return found;
}

// Returns the destination first and its outermost page last, or an empty path for an unlisted
// destination.
std::vector<std::shared_ptr<JumpItemInfo>> OAGlobalManager::pathFormDestination(const std::string& destination) {
  const auto& list = routeList();
  std::vector<std::shared_ptr<JumpItemInfo>> path;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& s) { return s->vcName == destination; });
  if (it == list.end()) return path;
  path.push_back(*it);
  // A list whose steps point in a circle ends once every step was taken.
  while (path.size() < list.size()) {
    // A front id is kFrontBase plus a position in the list. If step 4 has base + 2, step 2 has
    // base + 0 and step 0 has an id below the base, the path is 4, 2, 0. An id below the base or
    // past the end of the list ends the path there.
    const int32_t front = path.back()->frontVCId;
    if (front < JumpItemInfo::kFrontBase) break;
    // Widened to 64 bits so that the subtraction cannot overflow.
    const int64_t position = static_cast<int64_t>(front) - JumpItemInfo::kFrontBase;
    if (position < 0 || position >= static_cast<int64_t>(list.size())) break;
    path.push_back(list[static_cast<size_t>(position)]);
  }
  return path;
}

int OAGlobalManager::indexInjumpArrayClassName(const std::vector<std::shared_ptr<JumpItemInfo>>& array,
                                               const std::string& className) {
  const std::string name = "vivuruza://" + className;
  for (size_t i = 0; i < array.size(); ++i) {
    if (array[i]->vcName == name) {
      // Besides finding the step this marks it as existing. The step is shared with the caller's
      // list, and a jump that later meets it will not build its page again.
      array[i]->isExist = true;
      return static_cast<int>(i);
    }
  }
  return -1;
}

void OAGlobalManager::willOpenUrl(const std::string& url) {
  // Matches the word anywhere in the link. Callers run this before opening the link, so the notice
  // goes out first.
  if (url.find("newspaper") != std::string::npos) {
    platform::NotificationCenter::defaultCenter().post("NN_RemoveNewPaperTag");
  }
}

void OAGlobalManager::initLoadingView(platform::ui::View& view) {
  if (progressHUD) return;  // it stays with the first view it was made for
  progressHUD = std::make_shared<shell::ProgressOverlay>(view, shell::localizedText("portal_fetching"));
  view.addSubview(progressHUD);
}

void OAGlobalManager::getUrlFromUrlIdNavigationController(const std::string& urlId,
                                                          const std::shared_ptr<SDKNavigationController>& nav) {
  if (urlId.empty() || !nav) return;
  // Kept as a weak pointer for querySuccessed, which jumps on it when the answer arrives.
  sdkNav = nav;
  // One provider serves later requests too, and querySuccessed recognises its answer by this
  // pointer.
  if (!getUrlDataPrivider) getUrlDataPrivider = DataProvider::initWithDelegate<GetUrlDataProvider>(this);
  getUrlDataPrivider->setParamWithUrlId(urlId);
  getUrlDataPrivider->query();
  if (progressHUD) progressHUD->show();
}

void OAGlobalManager::querySuccessed(DataProvider* provider) {
  if (!provider) return;
  // The providers share this delegate, so the answer is told apart by comparing pointers. An empty
  // advert answer leaves the stored advert as it is, whereas a row without a picture address
  // switches it off.
  if (provider == appStartAdvertiseProvider.get()) {
    if (provider->allDatas.empty()) return;
    const networks::ObjectPtr& row = provider->allDatas.front();
    const nlohmann::json photo = row->valueForKey("photourl");
    if (photo.is_string() && !photo.get<std::string>().empty()) {
      downLoadImageWhenHaveTheAppStartAdvertise(row);
    } else {
      setIsHaveAppStartAdvertise(false);
    }
    return;
  }
  if (provider == homeImageDataProvider.get()) {
    if (!provider->allDatas.empty()) downLoadAppHomeImageWith(provider->allDatas.front());
    return;
  }
  if (provider != getUrlDataPrivider.get()) return;
  const RedirectUrlResultParser parser(getUrlDataPrivider->jumpUrl);
  // If the router has gone meanwhile the jump is dropped, but the progress overlay is still hidden
  // below.
  if (auto nav = sdkNav.lock()) sorvaneJumpWithNavigationRedirectResultAnimate(*nav, parser, false);
  if (progressHUD) progressHUD->hide();
}

void OAGlobalManager::netRequestFailed(DataProvider* provider) {
  if (!provider) return;
  // A failed background request falls back to the cached row; a failed
  // advert request changes nothing.
  if (provider == homeImageDataProvider.get()) {
    if (!provider->allDatas.empty()) downLoadAppHomeImageWith(provider->allDatas.front());
    return;
  }
  if (provider != getUrlDataPrivider.get()) return;
  if (progressHUD) progressHUD->hide();
  // The server's own "msg" is preferred; a missing, empty or non-text one gives the general
  // notice.
  std::string message;
  if (provider->dic.is_object()) {
    auto it = provider->dic.find("msg");
    if (it != provider->dic.end() && it->is_string()) message = it->get<std::string>();
  }
  shell::Hud::showWarningWithText(message.empty() ? shell::localizedText("portal_link_failed") : message);
}

// The order of the checks matters: policy first, then an installed application, then the download
// offer. No link at all does nothing.
void OAGlobalManager::openThirdAppWithUrlDownloadUrl(const std::optional<std::string>& url,
                                                     const std::string& download) {
  if (!url) return;
  // A link the policy refuses is refused, as the service list's browser
  // links are, rather than taken for an application to install.
  if (!shell::links::mayOpenInSystem(*url)) {
    shell::Hud::showWarningWithText(shell::links::kRefusedLinkText);
    return;
  }
  if (platform::ui::Application::shared().canOpenURL(*url)) {
    platform::ui::Application::shared().openURL(*url);
    return;
  }
  // Nothing to download: the plain "not installed" notice, as a jump to
  // another application shows, instead of an offer that leads nowhere.
  if (download.empty()) {
    platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), shell::localizedText("portal_app_not_installed"), nullptr, shell::localizedText("confirm"))->show();
    return;
  }
  // Kept in the member because the alert's answer comes in a separate call,
  // alertViewClickedButtonAtIndex.
  downloadUrl = download;
  auto alert = platform::ui::AlertView::make(shell::localizedText("portal_alert_title"), shell::localizedText("portal_app_download_offer"), this, shell::localizedText("cancel"), {shell::localizedText("confirm")});
  alert->tag = kDownloadAlertTag;
  alert->show();
}

void OAGlobalManager::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  // Index 1 is the confirm button, after cancel at 0. The tag tells the download offer from other
  // alerts.
  if (alert.tag != kDownloadAlertTag || index != 1 || downloadUrl.empty()) return;
  // The download address came from a server too: through the link policy.
  shell::links::openInSystem(downloadUrl);
}

namespace shell {

bool jumpToLink(SDKNavigationController& nav, const std::string& url, bool animated) {
  // The parser may be local: a jump that waits for a login copies what it needs from it.
  const RedirectUrlResultParser parser(url);
  return OAGlobalManager::sharedInstance().sorvaneJumpWithNavigationRedirectResultAnimate(nav, parser, animated);
}

}  // namespace shell
