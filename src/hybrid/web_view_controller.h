// The plain web page screen: a portal page holding one web view, without
// the hybrid container and without plug-ins, doing around its page what
// every portal web page does (web_page_host.h). The router opens it by its
// page URL "vivuruza://WebViewController"; it loads the address it was made
// with.
#pragma once

#include <memory>
#include <string>

#include "hybrid/web_page_host.h"
#include "platform/ui/web_view.h"
#include "shell/qz_view_controller.h"

namespace hybrid::share {
class ShareJSBridge;
}

// The portal page with the screen's own web view.
class WebViewControllerBase : public QZViewController {
 public:
  using QZViewController::QZViewController;
  ~WebViewControllerBase() override;
  std::shared_ptr<platform::ui::WebView> webView;
};

class WebViewController : public WebPageHost<WebViewControllerBase> {
 public:
  WebViewController(const std::string& url, const shell::Query& query);
  explicit WebViewController(const std::string& url) : WebViewController(url, std::nullopt) {}
  ~WebViewController() override;

  // Stores the address, installs the cookies and loads it at once.
  void setRequestUrl(const std::string& requestUrl);
  // The page sends its page-view record from its first navigation request
  // instead of the portal page's record by class.
  bool needAddLog() const override { return false; }

  void viewDidLoad() override;

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;

 protected:
  PageViewLabels pageViewLabels() const override;

 private:
  void refreshRequest();
  // In front of the page in the web view's delegate chain: takes the
  // page's "share" addresses.
  std::unique_ptr<hybrid::share::ShareJSBridge> share_bridge_;
};
