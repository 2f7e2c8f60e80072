#include "platform/ui/web_view.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

#include "platform/run_loop.h"

namespace platform::ui {

namespace {
std::mutex g_mutex;
WebView::Loader g_loader;

std::optional<std::string> defaultLoad(const std::string& url) {
  const std::string prefix = "file://";
  if (url.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  std::ifstream in(url.substr(prefix.size()), std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

void WebView::setLoader(Loader loader) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_loader = std::move(loader);
}

WebView::WebView() = default;
WebView::WebView(Rect frame) : View(frame) {}
WebView::~WebView() { ++*generation_; }

void WebView::loadRequest(const std::string& url, WebViewNavigationType type) {
  if (delegate && !delegate->webViewShouldStartLoadWithRequestNavigationType(*this, url, type)) return;
  url_ = url;
  if (type != WebViewNavigationType::BackForward && type != WebViewNavigationType::Reload) forward_.clear();
  if (history_.empty() || history_.back() != url) history_.push_back(url);
  loading_ = true;
  int gen = ++*generation_;
  std::weak_ptr<int> alive = generation_;
  RunLoop::main().post([this, alive, gen, url] {
    auto g = alive.lock();
    if (!g || *g != gen) return;
    if (delegate) delegate->webViewDidStartLoad(*this);
    Loader loader;
    {
      std::lock_guard<std::mutex> lock(g_mutex);
      loader = g_loader;
    }
    auto page = loader ? loader(url) : defaultLoad(url);
    if (!g || *g != gen) return;
    finish(std::move(page));
  });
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

std::string WebView::pageTitle() const {
  std::string l = lower(html_);
  size_t open = l.find("<title");
  if (open == std::string::npos) return "";
  size_t start = l.find('>', open);
  if (start == std::string::npos) return "";
  size_t end = l.find("</title", start);
  if (end == std::string::npos) return "";
  return html_.substr(start + 1, end - start - 1);
}

std::string WebView::pageText() const {
  std::string out;
  bool inTag = false;
  for (char c : html_) {
    if (c == '<') inTag = true;
    else if (c == '>') inTag = false;
    else if (!inTag) out.push_back(c);
  }
  return out;
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
  if (script == "document.title") return pageTitle();
  return scriptHandler ? scriptHandler(*this, script) : "";
}

}  // namespace platform::ui
