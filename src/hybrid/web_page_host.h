// What a page around one web view does for the portal, shared by the hybrid
// page host and the plain web page screen: the portal's login cookies
// installed before the first load, the server's signature cookies captured
// back into the login record, the authentication-error pages leading to the
// login, one page-view record, a probe of the server before the first
// secure load, a back and a close button, a one- or two-line title, a thin
// progress bar and the offline view. `Base` is the page class beneath (it
// provides `webView`); the page calls the steps from its own view loading
// and web view delegate operations.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell/page_registry.h"

namespace networks {
class HttpRequest;
}
namespace platform {
class WebViewProgress;
}
namespace platform::ui {
class Button;
class ProgressView;
class WebView;
}  // namespace platform::ui
class EmptyDefaultView;
namespace shell {
using EmptyDefaultView = ::EmptyDefaultView;
}

template <class Base>
class WebPageHost : public Base {
 public:
  WebPageHost(const std::string& url, const shell::Query& query);
  ~WebPageHost() override;

  // Stores the address and installs the cookies for it; the page then
  // loads it.
  void setRequestUrl(const std::string& requestUrl);
  const std::string& requestUrl() const { return request_url_; }
  void goBack();
  void backAction();
  void goHome();
  // Overrides the base's own in the web pages (a QZViewController) and is
  // a new function in the hybrid container, so it cannot say override;
  // clang's warning about the other members saying so is silenced here.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
  void reloadEmptyView();
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
  std::shared_ptr<shell::EmptyDefaultView> emptyView();
  void webViewProgressUpdateProgress(double progress);

  void viewWillAppear(bool animated) override;

  // What the page has done, for tests and the console.
  int requestCount() const { return request_count_; }
  bool authenticated() const { return authenticated_; }
  bool probing() const { return probe_ != nullptr; }
  const std::optional<std::string>& lastRequest() const { return last_request_; }
  const nlohmann::json& cookieRecord() const { return cookie_record_; }
  const std::vector<std::string>& errorPages() const { return error_pages_; }
  std::shared_ptr<platform::ui::ProgressView> progressBar() const { return progress_bar_; }
  platform::WebViewProgress* progressTracker() const { return progress_tracker_.get(); }

 protected:
  // The page-view record's model and service for the page's query.
  struct PageViewLabels {
    std::string model, service;
  };
  virtual PageViewLabels pageViewLabels() const = 0;

  // The navigation decision after any container step: the page-view record
  // of the first request, cookie capture, the error pages, the secure-host
  // probe and the last request. Outgoing addresses of other schemes go to
  // the system, except the page's own start address, which is loaded.
  bool decideNavigation(const std::string& url);
  void pageDidStartLoad();
  void pageDidFinishLoad();
  void pageDidFailLoad();
  void makeBarButtons();
  // Puts the progress tracker into the web view's delegate chain, in front
  // of the page; it reports to webViewProgressUpdateProgress.
  void installProgressTracker();

 private:
  void fadeOutProgressBar(double delaySeconds);
  void recordPageView(const std::string& url);
  void presentLoginForErrorPage();
  void startProbe();
  void updateTitle();
  void startProgressBar();

  std::string request_url_;
  std::vector<std::string> error_pages_;
  int request_count_ = 0;
  bool authenticated_ = false;
  std::optional<std::string> last_request_;
  nlohmann::json cookie_record_ = nlohmann::json::object();
  std::shared_ptr<networks::HttpRequest> probe_;
  std::shared_ptr<platform::ui::Button> back_button_, close_button_;
  std::shared_ptr<platform::ui::ProgressView> progress_bar_;
  std::unique_ptr<platform::WebViewProgress> progress_tracker_;
  std::shared_ptr<shell::EmptyDefaultView> empty_view_;
};
