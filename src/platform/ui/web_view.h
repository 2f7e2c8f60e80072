// The web-view host: it loads pages (through a fetcher that the application
// or a test installs, or a simple loader), asks its delegate before every
// navigation as a browser view would (links, location changes, iframes,
// form submits, each redirect hop), parses the HTML with an HTML5 parser
// and runs the page's scripts in a JavaScript engine with the few browser
// objects of web/browser_objects.h. It lays nothing out: the page's title,
// text blocks, links, buttons and form fields become plain subviews, one
// row each, which the console and the screen pictures show and a tap on a
// link or button follows or presses.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/scroll_view.h"
#include "platform/ui/view.h"
#include "platform/ui/web/browser_objects.h"
#include "platform/ui/web/page_contents.h"
#include "platform/ui/web/script_engine.h"

namespace platform::ui {

class WebView;
class TextField;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

struct WebRequest {
  std::string url;
  std::string method = "GET";
  std::string body;  // POST: form-encoded fields
  std::string contentType = "application/x-www-form-urlencoded";
  std::string userAgent;  // empty: the fetcher's own
};

struct WebResponse {
  bool failed = false;  // no answer at all (connection, certificate)
  int errorCode = 0;
  std::string errorText;
  long status = 0;
  std::string location;  // a redirect's target, as the server gave it
  std::string body;
};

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

// A script may run this long in one go before it is stopped.
inline constexpr std::chrono::milliseconds kWebScriptTimeLimit{1000};
// The failure of a file: URL of a kind the view cannot draw (it draws pages;
// a document or a picture is left to the file preview).
inline constexpr int kWebErrorCannotShowContent = 102;
// Redirect hops followed for one load.
inline constexpr int kWebMaxRedirects = 10;

class WebView : public View, private web::ScriptHost {
 public:
  // Fetches a page; nothing when it cannot be loaded. The default reads
  // file: URLs and fails every other one. Used when no fetcher is set.
  using Loader = std::function<std::optional<std::string>(const std::string& url)>;
  static void setLoader(Loader loader);
  // Fetches one request without following redirects; `done` is called on
  // the main run loop (later or at once).
  using Fetcher = std::function<void(const WebRequest&, std::function<void(WebResponse)> done)>;
  static void setFetcher(Fetcher fetcher);

  WebView();
  explicit WebView(Rect frame);
  ~WebView() override;

  WebViewDelegate* delegate = nullptr;  // not owned
  bool dataDetectorPhoneNumbers = true;
  // Whether the view takes gestures of more than one finger (a pinch). Touches
  // reach views here one finger at a time, so the setting is kept for the
  // page's owner to read and changes nothing the view draws.
  bool multipleTouchEnabled = true;
  // Whether a page wider than the view is scaled down to its width. The view
  // shows a page as rows that already take the view's width, so the setting
  // is kept and read back but changes no row.
  bool scalesPageToFit = false;
  // The page's rows scroll in this view, which fills the web view; a new
  // page starts at its top.
  ScrollView& scrollView() { return *scroll_view_; }
  // Loads on the run loop: should-start (now), then did-start and
  // did-finish or did-fail on later turns.
  void loadRequest(const std::string& url, WebViewNavigationType type = WebViewNavigationType::Other);
  void loadRequest(const WebRequest& request, WebViewNavigationType type);
  void loadHTMLString(const std::string& html, const std::string& baseURL);
  void reload();
  void stopLoading();
  bool isLoading() const { return loading_; }

  // Scripts run in every page before its own, in this order (a bridge).
  void addUserScript(std::string source, std::string name);

  const std::string& url() const { return url_; }
  const std::string& html() const { return html_; }
  bool canGoBack() const { return history_.size() > 1; }
  void goBack();
  // Forward again over the pages that goBack left; a new load ends them.
  bool canGoForward() const { return !forward_.empty(); }
  void goForward();

  // Runs the script in the page and answers its value as text ("" for
  // undefined, null or an error, which is logged).
  std::string stringByEvaluatingJavaScriptFromString(const std::string& script);
  // Calls a function of the page by its dotted global name ("a.b.f") with
  // the arguments, and answers its value as text like the evaluation. No
  // source is compiled: a native side that calls the same function often
  // (a bridge's answers) pays only for the call.
  using ScriptValue = web::ScriptValue;
  std::string callScriptFunction(const std::string& name, const std::vector<ScriptValue>& args);
  // The page's title and its text blocks, one a line.
  std::string pageTitle() const;
  std::string pageText() const;
  std::vector<web::PageItem> pageItems() const;
  const web::HtmlDocument& document() const { return *document_; }
  // What tapping the element does (a link's or a button's row calls it).
  void tapElement(uint64_t nodeId);

 private:
  void startLoad(WebRequest request, WebViewNavigationType type, int hops);
  void fetch(WebRequest request, int gen, int hops);
  void finish(std::optional<std::string> html);
  void runPage();
  void refreshContent();
  bool ask(const std::string& url, WebViewNavigationType type);
  // ScriptHost
  web::HtmlDocument& document() override { return *document_; }
  std::string locationHref() override { return url_; }
  void navigate(const std::string& url) override;
  void frameNavigate(const std::string& url) override;
  void submitForm(web::HtmlNode& form) override;
  void followLink(web::HtmlNode& anchor) override;
  void scriptsRan() override { refreshContent(); }

  std::string url_;
  std::string html_;
  bool loading_ = false;
  std::vector<std::string> history_;
  std::vector<std::string> forward_;
  std::vector<std::pair<std::string, std::string>> user_scripts_;
  std::unique_ptr<web::HtmlDocument> document_;
  std::shared_ptr<ScrollView> scroll_view_;
  std::unique_ptr<web::ScriptEngine> engine_;
  std::shared_ptr<void> timers_;  // after engine_: goes first
  uint64_t shown_revision_ = ~0ull;
  std::map<uint64_t, std::weak_ptr<TextField>> fields_;
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace platform::ui
