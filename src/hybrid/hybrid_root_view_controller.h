// The page that shows every "http" and "https" address inside the
// application: the hybrid container around the page, with the portal's
// login cookies installed before the first load, the server's signature
// cookies captured back into the login record, the authentication-error
// pages leading to the login, one page-view record, a probe of the server
// before the first secure load, a back and a close button, a one- or
// two-line title, a thin progress bar and the offline view.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "hybrid/bridge/hybrid_container_view_controller.h"

namespace networks {
class HttpRequest;
}
namespace platform::ui {
class Button;
class ProgressView;
}  // namespace platform::ui
namespace shell {
class EmptyDefaultView;
}
namespace hybrid::share {
class ShareJSBridge;
}

class HybridRootViewController : public HybridContainerViewController {
 public:
  HybridRootViewController(const std::string& url, const shell::Query& query);
  explicit HybridRootViewController(const std::string& url) : HybridRootViewController(url, std::nullopt) {}
  ~HybridRootViewController() override;

  // A page opened from a web page goes through the link policy like any
  // link a page holds.
  bool shouldOpenViewControllerWithURL(const std::string& url) override;

  void setRequestUrl(const std::string& requestUrl);
  const std::string& requestUrl() const { return request_url_; }
  void goBack();
  void backAction();
  void goHome();
  void reloadEmptyView();
  std::shared_ptr<shell::EmptyDefaultView> emptyView();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;
  void webViewProgressUpdateProgress(double progress);

  // What the page has done, for tests and the console.
  int requestCount() const { return request_count_; }
  bool authenticated() const { return authenticated_; }
  bool probing() const { return probe_ != nullptr; }
  const std::optional<std::string>& lastRequest() const { return last_request_; }
  const nlohmann::json& cookieRecord() const { return cookie_record_; }
  const std::vector<std::string>& errorPages() const { return error_pages_; }
  std::shared_ptr<platform::ui::ProgressView> progressBar() const { return progress_bar_; }

 private:
  void recordPageView(const std::string& url);
  void presentLoginForErrorPage();
  void startProbe();
  void updateTitle();
  void makeBarButtons();
  void startProgressBar();

  std::string request_url_;
  std::vector<std::string> error_pages_;
  int request_count_ = 0;
  bool authenticated_ = false;
  std::optional<std::string> last_request_;
  nlohmann::json cookie_record_ = nlohmann::json::object();
  std::shared_ptr<networks::HttpRequest> probe_;
  // In front of the web view's delegate: takes the page's "share" addresses.
  std::unique_ptr<hybrid::share::ShareJSBridge> share_bridge_;
  std::shared_ptr<platform::ui::Button> back_button_, close_button_;
  std::shared_ptr<platform::ui::ProgressView> progress_bar_;
  std::shared_ptr<shell::EmptyDefaultView> empty_view_;
};
