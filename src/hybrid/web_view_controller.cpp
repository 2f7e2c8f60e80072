/*
 * Holds one web view over the whole page and routes its delegate calls into the shared steps of
 * WebPageHost. Loading the view builds the web view, adds the progress tracker and the share
 * bridge, and only then sets the address, which starts the first load. After that the navigation
 * decision and the start, finish and failure reports go straight to the host.
 */
#include "hybrid/web_view_controller.h"

#include "hybrid/share/share_js_bridge.h"

WebViewControllerBase::~WebViewControllerBase() {
  // The web view is shared and may outlive the page; clearing the delegate keeps it from calling
  // into a destroyed page.
  if (webView) webView->delegate = nullptr;
}

WebViewController::WebViewController(const std::string& url, const shell::Query& query) : WebPageHost(url, query) {}

WebViewController::~WebViewController() = default;

void WebViewController::setRequestUrl(const std::string& requestUrl) {
  // The host must store the address first, because refreshRequest reads it back through
  // requestUrl().
  WebPageHost::setRequestUrl(requestUrl);
  refreshRequest();
}

void WebViewController::refreshRequest() {
  // Until viewDidLoad has made the web view there is nothing to load into, and the call does
  // nothing.
  if (webView) webView->loadRequest(requestUrl());
}

void WebViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  // The screen's layout is one web view over the whole page.
  webView = std::make_shared<platform::ui::WebView>(view()->bounds());
  webView->autoresizingMask = platform::ui::kFlexibleWidth | platform::ui::kFlexibleHeight;
  webView->delegate = this;
  view()->addSubview(webView);
  makeBarButtons();  // in place of the portal page's back item
  const std::string fixed = queryText("title");
  if (!fixed.empty()) ViewController::setTitle(fixed);
  installProgressTracker();
  share_bridge_ = std::make_unique<hybrid::share::ShareJSBridge>(*webView, weak_from_this());
  // Comes last, so that the very first request already passes through the tracker and the bridge.
  setRequestUrl(url());
}

WebViewController::PageViewLabels WebViewController::pageViewLabels() const {
  // The model and the service go out exactly as the query gives them.
  return {queryText("model"), queryText("service")};
}

bool WebViewController::webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView&,
                                                                        const std::string& url,
                                                                        platform::ui::WebViewNavigationType) {
  return decideNavigation(url);
}

void WebViewController::webViewDidStartLoad(platform::ui::WebView&) { pageDidStartLoad(); }
void WebViewController::webViewDidFinishLoad(platform::ui::WebView&) { pageDidFinishLoad(); }
void WebViewController::webViewDidFailLoadWithError(platform::ui::WebView&, int, const std::string&) {
  pageDidFailLoad();
}
