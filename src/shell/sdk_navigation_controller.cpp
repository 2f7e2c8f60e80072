/*
 * Routes URLs to pages through a process-wide table of class names. Opening and presenting both
 * build the page first, then ask the top page for leave, tell it what is coming, show the new page
 * and finally tell that page where it was opened from. Popping uses the same table in reverse,
 * looking in the stack for a page of the URL's class. The QZNavigationController part adds the
 * bar's look and decides which touches may start the back drag.
 */
#include "shell/sdk_navigation_controller.h"

#include "Utils/string_helpers.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_view.h"
#include "shell/link_policy.h"
#include "shell/redirect_url_result_parser.h"

namespace {

// A text makes a URL when it has a scheme and only printable ASCII without
// blanks and the characters no URL may hold.
bool makesURL(const std::string& text) {
  if (shell::links::schemeOf(text).empty()) return false;
  for (unsigned char c : text) {
    if (c <= 0x20 || c >= 0x7f) return false;
    if (std::string_view("\"<>\\^`{|}").find(static_cast<char>(c)) != std::string_view::npos) return false;
  }
  return true;
}

// Characters with a meaning in a URL are kept, so an address keeps its structure while blanks and
// the like are encoded. "%" is not among those kept.
std::string escaped(const std::string& text) {
  return utils::percentEncodeExcept(text, "!#$&'()*+,/:;=?@[]~-._");
}

}  // namespace

void SDKNavigationController::setViewControllerNameForURL(const std::string& className, const std::string& key) {
  config()[key] = className;
}

std::map<std::string, std::string>& SDKNavigationController::config() {
  static std::map<std::string, std::string> table;
  return table;
}

std::string SDKNavigationController::keyForURL(const std::string& url) {
  const std::string scheme = shell::links::schemeOf(url);
  if (scheme.empty()) return {};
  // The host alone: a user part or a port is no part of the key.
  return scheme + "://" + shell::hostOfLink(url);
}

// Needs a router already owned by a shared_ptr, or shared_from_this throws. That is why the
// factories call make_shared first and set the root page afterwards, and why no constructor may
// come through here.
std::shared_ptr<SDKNavigationController> SDKNavigationController::self() {
  return std::static_pointer_cast<SDKNavigationController>(shared_from_this());
}

// The root must not be null. It gets its navigator before it enters the stack, so the page can
// already reach its router when it is shown.
void SDKNavigationController::setRootPage(std::shared_ptr<SDKViewController> root) {
  root->setNavigator(self());
  root_ = root;
  setViewControllers({root}, false);
}

std::shared_ptr<SDKViewController> SDKNavigationController::viewControllerForURLWithQuery(const std::string& url,
                                                                                          const shell::Query& query) {
  std::string name;
  auto& table = config();
  auto it = table.find(keyForURL(url));
  if (it != table.end()) {
    name = it->second;
  } else if (webURLAvailable(url)) {
    auto web = table.find(shell::links::schemeOf(url));
    if (web == table.end()) return nullptr;
    name = web->second;
  } else {
    return nullptr;
  }
  const shell::PageClass* cls = shell::pageClassNamed(name);
  if (!cls || !cls->make) return nullptr;
  auto page = cls->make(url, query);
  if (page) page->setNavigator(self());
  return page;
}

// Looks at the exact key alone. A web address that is served just by the bare scheme entry gives
// false here; webURLAvailable covers that case by scheme.
bool SDKNavigationController::URLAvailable(const std::string& url) const {
  return config().count(keyForURL(url)) != 0;
}

bool SDKNavigationController::webURLAvailable(const std::string& url) {
  const std::string scheme = shell::links::schemeOf(url);
  return scheme == "http" || scheme == "https";
}

// Null when the top controller is not an SDKViewController, so callers test the result before they
// ask or tell the page anything.
SDKViewController* SDKNavigationController::topPage() const {
  return dynamic_cast<SDKViewController*>(topViewController());
}

void SDKNavigationController::openURLWithQueryAnimate(const std::string& url, const shell::Query& query,
                                                      bool animated) {
  SDKViewController* top = topPage();
  auto page = viewControllerForURLWithQuery(url, query);
  if (!page) {
    // The top page is not asked here: its veto covers pages opened inside the router, not links
    // that leave it.
    shell::links::openInSystem(url);
    return;
  }
  if (top && !top->shouldOpenViewControllerWithURL(url)) return;
  // Copied before the top page is told and the push is made, so the hooks below get the address
  // the top page had at the start even if it changes in between.
  const std::string from = top ? top->url() : std::string();
  if (top) top->willOpenViewController(*page);
  pushViewController(page, animated);
  // This class is pushed like any other page but receives the "present" hook instead of the "push"
  // hook. Each page gets one of the two, followed by the "opened" hook.
  if (shell::isPageOfClass(*page, "HybridRootViewController")) {
    page->presentFromViewControllerWithURL(from);
  } else {
    page->pushFromViewControllerWithURL(from);
  }
  page->openedFromViewControllerWithURL(from);
}

void SDKNavigationController::openURL(const std::string& url) {
  openURLWithQueryAnimate(url, std::nullopt, true);
  // Runs whatever came of the opening, so the bar is shown even when the URL went to the system or
  // the top page refused.
  setNavigationBarHidden(false, true);
}

void SDKNavigationController::openStringWithQueryAnimate(const std::string& text, const shell::Query& query,
                                                         bool animated) {
  std::string url = text;
  if (!makesURL(url)) url = escaped(text);
  if (!makesURL(url)) return;  // nothing to open
  openURLWithQueryAnimate(url, query, animated);
}

void SDKNavigationController::presentURLWithQueryAnimate(const std::string& url, const shell::Query& query,
                                                         bool animated) {
  SDKViewController* top = topPage();
  auto page = viewControllerForURLWithQuery(url, query);
  // Unlike opening, presenting does not hand an unanswered URL to the system; it simply ends.
  if (!page) return;
  if (top && !top->shouldOpenViewControllerWithURL(url)) return;
  // makeRouter is virtual, so a QZNavigationController presents its page in another
  // QZNavigationController, with the same bar and drag rule.
  auto nav = makeRouter();
  // The page still points at this router, which made it. Setting it as root points it at the new
  // one, so its later links and its back action work inside the presented stack.
  nav->setRootPage(page);
  const std::string from = top ? top->url() : std::string();
  if (top) top->willOpenViewController(*page);
  presentViewController(nav, animated);
  page->presentFromViewControllerWithURL(from);
  page->openedFromViewControllerWithURL(from);
}

void SDKNavigationController::presentString(const std::string& text) {
  const std::string url = escaped(text);
  if (!makesURL(url)) return;
  presentURLWithQueryAnimate(url, std::nullopt, true);
}

void SDKNavigationController::cancel() { dismissViewControllerAnimated(true); }

// Finds the page class registered under the URL's exact key and pops to a page of that class. The
// match is by class, not by address, so a page made from another URL counts too. False means that
// nothing was popped: no entry, no class test or no such page in the stack.
bool SDKNavigationController::popToPageOfKey(const std::string& url, bool nearest, bool animated) {
  auto it = config().find(keyForURL(url));
  if (it == config().end()) return false;
  const shell::PageClass* cls = shell::pageClassNamed(it->second);
  if (!cls || !cls->isKind) return false;
  const auto& stack = viewControllers();
  const size_t n = stack.size();
  for (size_t i = 0; i < n; ++i) {
    // With four pages, the nearest search reads indexes 3, 2, 1, 0 and the other reads 0, 1, 2, 3.
    // The top page takes part, so the nearest match can be the page already showing.
    const auto& vc = stack[nearest ? n - 1 - i : i];
    if (cls->isKind(*vc)) {
      popToViewController(vc.get(), animated);
      return true;
    }
  }
  return false;
}

bool SDKNavigationController::popToNearestViewControllerWithURLAnimate(const std::string& url, bool animated) {
  return popToPageOfKey(url, true, animated);
}

bool SDKNavigationController::popToFarestViewControllerWithURLAnimate(const std::string& url, bool animated) {
  return popToPageOfKey(url, false, animated);
}

void QZNavigationController::viewDidLoad() {
  SDKNavigationController::viewDidLoad();
  dragBackEnabled = true;
  const auto background = platform::ui::Color::rgb255(244, 246, 249);
  const auto bar = platform::ui::Color::rgb255(33, 83, 140);
  view()->backgroundColor = background;
  platform::ui::NavigationBar& navBar = navigationBar();
  const platform::ui::Size barSize{platform::ui::Screen::width(), 45};
  // Systems before 7 colour a bar through its tint; later ones through the
  // bar tint, with a clear shadow so no line shows under the bar.
  if (platform::ui::Device::current().systemVersionBefore(7, 0)) {
    navBar.tintColor = bar;
  } else {
    navBar.barTintColor = bar;
    navBar.shadowImage = platform::ui::Image::filled(platform::ui::Color::clear(), barSize);
  }
  // On every system the bar is one flat colour, and its titles and items
  // take the light look of a dark bar.
  navBar.backgroundImage = platform::ui::Image::filled(bar, barSize);
  navBar.translucent = false;
  navBar.barStyle = platform::ui::BarStyle::Black;
}

bool QZNavigationController::gestureRecognizerShouldReceiveTouch(const platform::ui::View* touched) const {
  // The root page has nothing to go back to. This test also ensures that back() below is never
  // called on an empty stack.
  if (viewControllers().size() <= 1) return false;
  // A tab shell on top (the office portal's main shell is one too) never
  // goes back by the drag.
  if (shell::isPageOfClass(*viewControllers().back(), "QZTabBarViewController")) return false;
  // Touches on controls and text views stay with them, so dragging a slider or selecting text does
  // not start a pop. A null view matches neither type and lets the drag begin.
  if (dynamic_cast<const platform::ui::Control*>(touched) || dynamic_cast<const platform::ui::TextView*>(touched)) {
    return false;
  }
  return true;
}

// Both rules must agree. The inherited one is asked first, and the portal's own rule is asked only
// when that one accepts the touch.
bool QZNavigationController::gestureRecognizerShouldReceiveTouch(platform::ui::PanGestureRecognizer& pan,
                                                                 const platform::ui::Touch& touch) {
  return SDKNavigationController::gestureRecognizerShouldReceiveTouch(pan, touch) &&
         gestureRecognizerShouldReceiveTouch(touch.view);
}
