/*
 * Shows a web address in the hybrid container's web view and decides what the page may load or
 * open. The address is stored first, the container then builds its web view, and the title,
 * progress tracker and share bridge are attached to that view afterwards. Each load event goes to
 * the container's handler and then to the page handling from WebPageHost, so both follow the same
 * load.
 */
#include "hybrid/hybrid_root_view_controller.h"

#include "hybrid/share/share_js_bridge.h"

#include "platform/debug_log.h"
#include "platform/ui/web/url_resolve.h"
#include "platform/ui/web_view.h"
#include "shell/hud.h"
#include "shell/link_policy.h"

namespace {
constexpr const char* kReportAppCode = "IBDYUA_p59s5lz03h0286f7cpr2124c67w0i183";
}  // namespace

bool HybridRootViewController::shouldOpenViewControllerWithURL(const std::string& url) {
  const std::string scheme = shell::links::schemeOf(url);
  if (scheme != "http" && scheme != "https") return true;
  if (shell::links::isAllowedWebLink(url)) return true;
  platform::debugLog("hybrid: a page may not open %s", platform::ui::web::addressForLog(url).c_str());
  // The refusal is said, so the page's button does not just seem dead.
  shell::Hud::showWarningWithText(shell::links::kRefusedLinkText);
  return false;
}

void HybridRootViewController::setRequestUrl(const std::string& requestUrl) {
  WebPageHost::setRequestUrl(requestUrl);
  startPage = requestUrl;
  // Before the container has built its web view the address is only stored, as viewDidLoad does at
  // its start.
  if (webView) webView->loadRequest(requestUrl);
}

HybridRootViewController::HybridRootViewController(const std::string& url, const shell::Query& query)
    : WebPageHost(url, query) {}

HybridRootViewController::~HybridRootViewController() = default;

void HybridRootViewController::viewDidLoad() {
  // The cookies are in the store before the container's web view exists.
  setRequestUrl(url());
  HybridContainerViewController::viewDidLoad();
  makeBarButtons();
  const std::string fixed = queryText("title");
  if (!fixed.empty()) ViewController::setTitle(fixed);
  // The web view is used unchecked from here on, so the container's viewDidLoad has to run first.
  webView->dataDetectorPhoneNumbers = false;
  installProgressTracker();
  share_bridge_ = std::make_unique<hybrid::share::ShareJSBridge>(*webView, weak_from_this());
}

HybridRootViewController::PageViewLabels HybridRootViewController::pageViewLabels() const {
  PageViewLabels labels;
  labels.model = queryText("model");
  // Two models keep their service: "服务" with service "A" gives "A", while model "X" gives an empty
  // one.
  labels.service = (labels.model == "服务" || labels.model == "合作伙伴") ? queryText("service") : "";
  // The report code wins over the model, and the service is read again because the line above may
  // have emptied it.
  if (queryText("fAppcode") == kReportAppCode) {
    labels.model = "报表";
    labels.service = queryText("service");
  }
  return labels;
}

bool HybridRootViewController::webViewShouldStartLoadWithRequestNavigationType(
    platform::ui::WebView& w, const std::string& url, platform::ui::WebViewNavigationType type) {
  containerShouldStartLoad(w, url, type);  // its effects only (the queued plug-in calls)
  // A bridge address carries a plug-in call, not a page, so it is refused before the navigation
  // rules see it.
  if (isBridgeUrl(url)) return false;
  return decideNavigation(url);
}

void HybridRootViewController::webViewDidStartLoad(platform::ui::WebView& w) {
  containerDidStartLoad(w);
  pageDidStartLoad();
}

void HybridRootViewController::webViewDidFinishLoad(platform::ui::WebView& w) {
  containerDidFinishLoad(w);
  pageDidFinishLoad();
}

void HybridRootViewController::webViewDidFailLoadWithError(platform::ui::WebView& w, int code,
                                                           const std::string& message) {
  containerDidFailLoad(w, code, message);
  pageDidFailLoad();
}
