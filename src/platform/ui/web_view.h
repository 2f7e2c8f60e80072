// The web-view host: it loads a page (HTML text, or a URL through a loader
// that the application or a test installs), tells its delegate as a browser
// view would, and answers the few scripts the screens evaluate. It renders
// nothing; the page's title and text are what the console shows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/view.h"

namespace platform::ui {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// Every operation is optional.
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;
  virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const std::string& /*url*/,
                                                               WebViewNavigationType) {
    return true;
  }
  virtual void webViewDidStartLoad(WebView&) {}
  virtual void webViewDidFinishLoad(WebView&) {}
  virtual void webViewDidFailLoadWithError(WebView&, int /*code*/, const std::string& /*message*/) {}
};

class WebView : public View {
 public:
  // Fetches a page; nothing when it cannot be loaded. The default reads
  // file: URLs and fails every other one.
  using Loader = std::function<std::optional<std::string>(const std::string& url)>;
  static void setLoader(Loader loader);

  WebView();
  explicit WebView(Rect frame);
  ~WebView() override;

  WebViewDelegate* delegate = nullptr;  // not owned
  // Loads on the run loop: should-start (now), then did-start and
  // did-finish or did-fail on the next turn.
  void loadRequest(const std::string& url, WebViewNavigationType type = WebViewNavigationType::Other);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void reload();
  void stopLoading();
  bool isLoading() const { return loading_; }

  const std::string& url() const { return url_; }
  const std::string& html() const { return html_; }
  bool canGoBack() const { return history_.size() > 1; }
  void goBack();
  // Forward again over the pages that goBack left; a new load ends them.
  bool canGoForward() const { return !forward_.empty(); }
  void goForward();

  // "document.title" answers the page title; other scripts go to the
  // script handler (empty text without one).
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  std::function<std::string(WebView&, const std::string&)> scriptHandler;
  // The page's title and its text without tags.
  std::string pageTitle() const;
  std::string pageText() const;

 private:
  void finish(std::optional<std::string> html);
  std::string url_;
  std::string html_;
  bool loading_ = false;
  std::vector<std::string> history_;
  std::vector<std::string> forward_;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace platform::ui
