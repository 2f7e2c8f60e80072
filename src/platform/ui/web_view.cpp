#include "platform/ui/web_view.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/debug_log.h"
#include "platform/run_loop.h"
#include "platform/telephone.h"
#include "platform/ui/application.h"
#include "platform/user_defaults.h"
#include "platform/ui/web/script_engine.h"
#include "platform/ui/web/url_resolve.h"

namespace platform::ui {

namespace {
std::mutex g_web_view_mutex;
WebView::Loader g_loader;
WebView::Fetcher g_fetcher;

std::optional<std::string> defaultLoad(const std::string& url) {
  const std::string prefix = "file://";
  if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::ifstream in(url.substr(prefix.size()), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool isFileUrl(const std::string& url) { return url.compare(0, 7, "file://") == 0; }

// A file the engine can draw: a page. Any other kind (a document, a
// picture, an archive) fails, as a load of a kind the view cannot show.
bool isFileOfAnotherKind(const std::string& url) {
  const std::string prefix = "file://";
  if (url.compare(0, prefix.size(), prefix) != 0) return false;
  std::string path = url.substr(prefix.size());
  path = path.substr(0, path.find_first_of("?#"));
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return true;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext != "html" && ext != "htm" && ext != "xhtml" && ext != "shtml";
}

// Without a fetcher, the loader (or the file reader) answers whole pages.
void loadWithLoader(const WebRequest& request, const std::function<void(WebResponse)>& done) {
  WebView::Loader loader;
  {
    std::lock_guard<std::mutex> lock(g_web_view_mutex);
    loader = g_loader;
  }
  auto page = loader ? loader(request.url) : defaultLoad(request.url);
  WebResponse r;
  if (page) {
    r.status = 200;
    r.body = std::move(*page);
  } else {
    r.failed = true;
    r.errorCode = -1004;
    r.errorText = "The page could not be loaded.";
  }
  done(std::move(r));
}
}  // namespace

void WebView::setLoader(Loader loader) {
  std::lock_guard<std::mutex> lock(g_web_view_mutex);
  g_loader = std::move(loader);
}

void WebView::setFetcher(Fetcher fetcher) {
  std::lock_guard<std::mutex> lock(g_web_view_mutex);
  g_fetcher = std::move(fetcher);
}

WebView::WebView() : WebView(Rect()) {}
WebView::WebView(Rect frame)
    : View(frame),
      document_(std::make_unique<web::HtmlDocument>()),
      scroll_view_(std::make_shared<ScrollView>(Rect(0, 0, frame.width(), frame.height()))) {
  scroll_view_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  addSubview(scroll_view_);
}
WebView::~WebView() {
  ++*generation_;
  timers_.reset();
}

bool WebView::ask(const std::string& url, WebViewNavigationType type) {
  return !delegate || delegate->webViewShouldStartLoadWithRequestNavigationType(*this, url, type);
}

void WebView::loadRequest(const std::string& url, WebViewNavigationType type) {
  WebRequest request;
  request.url = url;
  loadRequest(request, type);
}

void WebView::loadRequest(const WebRequest& request, WebViewNavigationType type) {
  if (!ask(request.url, type)) return;
  // A phone address is no page: the view hands it to the system, which
  // offers the call, as the device's web view does. A view that shows a
  // page keeps it; a blank one (a hidden dialling view) takes the address.
  if (Telephone::isPhoneAddress(request.url)) {
    if (url_.empty() || Telephone::isPhoneAddress(url_)) url_ = request.url;
    Application::shared().openURL(request.url);
    return;
  }
  startLoad(request, type, 0);
}

void WebView::startLoad(WebRequest request, WebViewNavigationType type, int hops) {
  // Files of the device are read for the application's own loads and for
  // pages that are files themselves, never for a page of the network: that
  // page stays on show and the load fails.
  if (isFileUrl(request.url) && !url_.empty() && !isFileUrl(url_)) {
    loading_ = true;
    const int gen = ++*generation_;
    std::weak_ptr<int> alive = generation_;
    RunLoop::main().post([this, alive, gen, url = request.url] {
      auto g = alive.lock();
      if (!g || *g != gen) return;
      if (delegate) delegate->webViewDidStartLoad(*this);
      if (*g != gen) return;
      debugLog("web view: a page of the network may not open %s", web::addressForLog(url).c_str());
      finish(std::nullopt);
    });
    return;
  }
  url_ = request.url;
  if (type != WebViewNavigationType::BackForward && type != WebViewNavigationType::Reload) forward_.clear();
  if (history_.empty() || history_.back() != url_) history_.push_back(url_);
  loading_ = true;
  const int gen = ++*generation_;
  std::weak_ptr<int> alive = generation_;
  RunLoop::main().post([this, alive, gen, request = std::move(request), hops] {
    auto g = alive.lock();
    if (!g || *g != gen) return;
    if (delegate) delegate->webViewDidStartLoad(*this);
    if (*g != gen) return;
    fetch(request, gen, hops);
  });
}

void WebView::fetch(WebRequest request, int gen, int hops) {
  Fetcher fetcher;
  {
    std::lock_guard<std::mutex> lock(g_web_view_mutex);
    fetcher = g_fetcher;
  }
  std::weak_ptr<int> alive = generation_;
  auto done = [this, alive, gen, hops, request](WebResponse r) {
    auto g = alive.lock();
    if (!g || *g != gen) return;
    const bool redirect = !r.failed && r.status >= 300 && r.status < 400 && !r.location.empty();
    if (redirect && hops < kWebMaxRedirects) {
      // Each hop is a navigation of its own: the delegate may refuse it.
      WebRequest next;
      next.url = web::resolveUrl(request.url, r.location);
      if (isFileUrl(next.url) && !isFileUrl(request.url)) {
        // The network never sends the view to a file of the device.
        debugLog("web view: a redirect to %s refused", web::addressForLog(next.url).c_str());
        loading_ = false;
        finish(std::nullopt);
        return;
      }
      if (r.status == 307 || r.status == 308) next = WebRequest{next.url, request.method, request.body, request.contentType, request.userAgent};
      if (!ask(next.url, WebViewNavigationType::Other)) {
        loading_ = false;
        if (delegate) delegate->webViewDidFailLoadWithError(*this, -999, "The load was cancelled.");
        return;
      }
      url_ = next.url;
      if (!history_.empty()) history_.back() = url_;
      fetch(next, gen, hops + 1);
      return;
    }
    if (r.failed || redirect) {
      debugLog("web view: %s failed (%d %s)", web::addressForLog(request.url).c_str(), r.errorCode, r.errorText.c_str());
      finish(std::nullopt);
      return;
    }
    finish(std::move(r.body));
  };
  if (isFileOfAnotherKind(request.url)) {
    WebResponse r;
    r.failed = true;
    r.errorCode = kWebErrorCannotShowContent;
    r.errorText = "The file is of a kind the web view cannot show.";
    done(std::move(r));
    return;
  }
  // A file of the device is read by the loader (or the file reader), also
  // when the network's fetcher is installed.
  if (fetcher && !isFileUrl(request.url)) {
    // The application's registered user agent goes with every page request.
    if (request.userAgent.empty()) request.userAgent = UserDefaults::standard().stringForKey("UserAgent");
    fetcher(request, done);
  } else {
    loadWithLoader(request, done);
  }
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
  url_ = baseURL;
  loading_ = true;
  int gen = ++*generation_;
  std::weak_ptr<int> alive = generation_;
  RunLoop::main().post([this, alive, gen, html] {
    auto g = alive.lock();
    if (!g || *g != gen) return;
    if (delegate) delegate->webViewDidStartLoad(*this);
    if (*g != gen) return;
    finish(html);
  });
}

void WebView::finish(std::optional<std::string> html) {
  loading_ = false;
  if (!html) {
    if (delegate) delegate->webViewDidFailLoadWithError(*this, -1004, "The page could not be loaded.");
    return;
  }
  html_ = std::move(*html);
  runPage();
  if (delegate) delegate->webViewDidFinishLoad(*this);
}

void WebView::reload() {
  if (!url_.empty()) loadRequest(url_, WebViewNavigationType::Reload);
}

void WebView::stopLoading() {
  ++*generation_;
  loading_ = false;
}

void WebView::goBack() {
  if (!canGoBack()) return;
  forward_.push_back(history_.back());
  history_.pop_back();
  std::string url = history_.back();
  history_.pop_back();
  loadRequest(url, WebViewNavigationType::BackForward);
}

void WebView::goForward() {
  if (!canGoForward()) return;
  std::string url = forward_.back();
  forward_.pop_back();
  loadRequest(url, WebViewNavigationType::BackForward);
}

}  // namespace platform::ui
