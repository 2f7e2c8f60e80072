// Feeds arbitrary bytes to the hybrid pages' readers. The first byte picks:
//   0  the bridge's queue: the text a portal page's script hands over as its
//      queued plug-in calls (any page can replace the bridge's takeQueue),
//      which the container reads and runs, calling the real plug-ins with
//      the arguments given;
//   1  page cookies: cookie lines in the shared store (one a line, as the
//      store lists them), which the page's cookie capture and install read,
//      and the login cookies the portal set, which the portal record keeps.
// Nothing leaves the machine: pages come from a fixed local fetcher and
// libcurl's every request goes to a closed local port.
#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "NetWorks/cookie_wrapper.h"
#include "NetWorks/http/http_queue.h"
#include "NetWorks/server_info.h"
#include "fuzz_support.h"
#include "portal_support.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "hybrid/page_cookies.h"
#include "platform/bundle.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/application.h"
#include "platform/ui/web_view.h"
#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/hud.h"
#include "shell/sdk_navigation_controller.h"

namespace {

const std::string kPage = "http://127.0.0.1:9/tormi3v/page.html";

// Lets the harness hand the page's "queue" text to the container.
const std::string kQueueHook =
    "var __fuzzQueue = '[]';"
    "function __fuzzSet(t) { __fuzzQueue = t; }"
    "hybrid.takeQueue = function () { var t = __fuzzQueue; __fuzzQueue = '[]'; return t; };";

struct Pages {
  platform::ScopedManualClock clock;
  std::shared_ptr<platform::ui::Window> window;
  std::shared_ptr<QZNavigationController> nav;
  std::shared_ptr<HybridRootViewController> page;
  Pages() {
    fuzzsupport::offlinePortal("hybrid");
    platform::ui::WebView::setFetcher([](const platform::ui::WebRequest&,
                                         std::function<void(platform::ui::WebResponse)> done) {
      platform::ui::WebResponse answer;
      answer.status = 200;
      answer.body = "<html><head><title>page</title></head><body><p>page</p></body></html>";
      done(answer);
    });
    page = std::make_shared<HybridRootViewController>(kPage);
    nav = SDKNavigationController::initWithRootViewController<QZNavigationController>(page);
    page->setNavigator(nav);
    window = std::make_shared<platform::ui::Window>();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    platform::RunLoop::main().runFor(std::chrono::seconds(5));
    if (!page->webView) std::abort();
  }
  // Back to the page alone, on its own document, with the hook in place.
  void reset() {
    platform::ui::ModalPanel::dismissAllWithoutCalls();
    nav->popToRootViewControllerAnimated(false);
    if (nav->presentedViewController()) nav->dismissViewControllerAnimated(false, nullptr);
    platform::RunLoop::main().runUntilIdle();
    if (page->webView->url() != kPage || page->webView->isLoading()) {
      page->webView->loadRequest(kPage);
      platform::RunLoop::main().runFor(std::chrono::seconds(5));
    }
    if (page->webView->stringByEvaluatingJavaScriptFromString("typeof __fuzzSet") != "function") {
      page->webView->stringByEvaluatingJavaScriptFromString(kQueueHook);
    }
  }
};

Pages& pages() {
  static Pages* p = new Pages;
  return *p;
}

void bridge(const std::string& queue) {
  Pages& p = pages();
  p.reset();
  p.page->webView->callScriptFunction("__fuzzSet", {platform::ui::web::ScriptValue::of(queue)});
  p.page->flushCommandQueue();
  platform::RunLoop::main().runUntilIdle();
  platform::RunLoop::main().runFor(std::chrono::seconds(10));
}

void cookies(const std::string& text) {
  pages();
  networks::HttpQueue& store = networks::HttpQueue::shared();
  store.clearCookies();
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) {
    lines.push_back(line);
    store.addCookieLine(line);
  }
  ServerQZInfo& info = ServerQZInfo::sharedInstance();
  info.saveUserCookies(nlohmann::json::array({{{"signature", "s"}, {"requestTs", "1"}, {"vid", "v"}}}));
  hybrid::capturePageCookies();
  info.userDicCookies();
  nlohmann::json record = hybrid::installPageCookies(kPage);
  for (const std::string& line : lines) {
    CookieWrapper::sharedInstance().cookiesForUrl(record, line);
    CookieWrapper::sharedInstance().getDeminWithHost(line);
  }
  // The Set-Cookie values of a portal answer.
  nlohmann::json setCookies = nlohmann::json::array();
  for (const std::string& line : lines) setCookies.push_back(line);
  info.saveCookies(setCookies);
  info.userCookies();
  hybrid::installPageCookies(kPage);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzsupport::quietLogs();
  pages();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    bridge(rest);
  } else {
    cookies(rest);
  }
  return 0;
}
