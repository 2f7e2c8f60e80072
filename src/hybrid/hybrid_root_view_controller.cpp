#include "hybrid/hybrid_root_view_controller.h"

#include "NetWorks/http/http_queue.h"
#include "hybrid/auth_error_pages.h"
#include "hybrid/page_cookies.h"
#include "hybrid/share/share_js_bridge.h"
#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/web_view.h"
#include "shell/link_policy.h"
#include "shell/log_recorder.h"
#include "shell/login_manager.h"
#include "shell/sdk_navigation_controller.h"

namespace {

constexpr const char* kReportAppCode = "IBDYUA_p59s5lz03h0286f7cpr2124c67w0i183";

std::string withoutQueryAndFragment(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

HybridRootViewController::HybridRootViewController(const std::string& url, const shell::Query& query)
    : HybridContainerViewController(url, query), error_pages_(hybrid::authErrorPages()) {}

HybridRootViewController::~HybridRootViewController() {
  if (probe_) probe_->clearDelegates();
  if (back_button_) back_button_->removeFromSuperview();
  if (close_button_) close_button_->removeFromSuperview();
}

bool HybridRootViewController::shouldOpenViewControllerWithURL(const std::string& url) {
  const std::string scheme = shell::links::schemeOf(url);
  if (scheme != "http" && scheme != "https") return true;
  if (shell::links::isAllowedWebLink(url)) return true;
  platform::debugLog("hybrid: a page may not open %s", withoutQueryAndFragment(url).c_str());
  return false;
}

void HybridRootViewController::setRequestUrl(const std::string& requestUrl) {
  request_url_ = requestUrl;
  startPage = requestUrl;
  cookie_record_ = hybrid::installPageCookies(requestUrl);
  if (webView) webView->loadRequest(request_url_);
}

void HybridRootViewController::viewDidLoad() {
  setRequestUrl(url());
  HybridContainerViewController::viewDidLoad();
  makeBarButtons();
  const std::string fixed = queryText("title");
  if (!fixed.empty()) setTitle(fixed);
  webView->dataDetectorPhoneNumbers = false;
  share_bridge_ = std::make_unique<hybrid::share::ShareJSBridge>(*webView, weak_from_this());
}

void HybridRootViewController::viewWillAppear(bool animated) {
  HybridContainerViewController::viewWillAppear(animated);
  if (auto* nav = navigationController()) {
    nav->setNavigationBarHidden(false, false);
    if (auto* sdk = dynamic_cast<SDKNavigationController*>(nav)) sdk->dragBackEnabled = true;
  }
}

void HybridRootViewController::recordPageView(const std::string& url) {
  std::string model = queryText("model");
  std::string service = (model == "服务" || model == "合作伙伴") ? queryText("service") : "";
  if (queryText("fAppcode") == kReportAppCode) {
    model = "报表";
    service = queryText("service");
  }
  // Tokens travel in queries: the record carries the address without them.
  LogRecorder::sharedInstance().logUrlModelServiceAppCode(withoutQueryAndFragment(url), model, service,
                                                          queryText("appcode"));
  request_count_ = 1;
}

bool HybridRootViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::ui::WebView& w, const std::string& url, platform::ui::WebViewNavigationType type) {
  containerShouldStartLoad(w, url, type);  // its effects only (the queued plug-in calls)
  if (isBridgeUrl(url)) return false;
  if (request_count_ == 0) recordPageView(url);
  hybrid::capturePageCookies();
  if (hybrid::isAuthErrorPage(error_pages_, url)) {
    presentLoginForErrorPage();
    return false;
  }
  const std::string scheme = lower(shell::links::schemeOf(url));
  if (scheme != "http" && scheme != "https") {
    // Outgoing addresses (phone, mail, maps) go to the system when the link
    // policy lets them; the page itself stays.
    shell::links::openInSystem(url);
    return false;
  }
  if (scheme.rfind("https", 0) == 0) {
    if (authenticated_) {
      last_request_ = url;
      return true;
    }
    startProbe();
    return false;
  }
  last_request_ = url;
  return true;
}

void HybridRootViewController::presentLoginForErrorPage() {
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  LoginManager::sharedInstance().presentLoginSourceTypeCompleteIsExecuteLastCompletion(
      *this, 0,
      [weak](bool) {
        auto page = weak.lock();
        if (!page) return;
        auto nav = static_cast<HybridRootViewController*>(page.get())->navigator();
        platform::ui::ViewController* parent = nav ? nav->parentViewController() : nullptr;
        platform::ui::NavigationController* target = parent ? parent->navigationController() : nullptr;
        if (target) target->popToRootViewControllerAnimated(false);
      },
      false);
}

void HybridRootViewController::startProbe() {
  if (probe_) return;
  // The start page is probed, not the held-back request; the queue's
  // certificate checks are the trust evaluation.
  probe_ = std::make_shared<networks::HttpRequest>(request_url_);
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  probe_->onFinished = [weak](networks::HttpRequest&) {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<HybridRootViewController*>(page.get());
    self->authenticated_ = true;
    self->probe_.reset();
    if (self->webView) self->webView->loadRequest(self->request_url_);
  };
  probe_->onFailed = [weak](networks::HttpRequest& r) {
    auto page = weak.lock();
    if (!page) return;
    auto* self = static_cast<HybridRootViewController*>(page.get());
    platform::debugLog("hybrid: the probe of %s failed: %s", withoutQueryAndFragment(self->request_url_).c_str(),
                       r.error ? r.error->description.c_str() : "");
    self->probe_.reset();
  };
  networks::HttpQueue::shared().start(probe_);
}

void HybridRootViewController::webViewDidStartLoad(platform::ui::WebView& w) {
  containerDidStartLoad(w);
  navigationItem().titleView = nullptr;
  setTitle(queryText("title"));
  startProgressBar();
  webViewProgressUpdateProgress(0.1);
}

void HybridRootViewController::webViewDidFinishLoad(platform::ui::WebView& w) {
  containerDidFinishLoad(w);
  updateTitle();
  webViewProgressUpdateProgress(1.0);
}

void HybridRootViewController::webViewDidFailLoadWithError(platform::ui::WebView& w, int code,
                                                           const std::string& message) {
  containerDidFailLoad(w, code, message);
  reloadEmptyView();
  std::weak_ptr<platform::ui::ViewController> weak = weak_from_this();
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(1500), [weak] {
    auto page = weak.lock();
    if (page) static_cast<HybridRootViewController*>(page.get())->webViewProgressUpdateProgress(1.0);
  });
}
