// The page that shows every "http" and "https" address inside the
// application: the hybrid container around the page, with what every
// portal web page does around its web view (web_page_host.h).
#pragma once

#include <memory>
#include <string>

#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/web_page_host.h"

namespace hybrid::share {
class ShareJSBridge;
}

class HybridRootViewController : public WebPageHost<HybridContainerViewController> {
 public:
  HybridRootViewController(const std::string& url, const shell::Query& query);
  explicit HybridRootViewController(const std::string& url) : HybridRootViewController(url, std::nullopt) {}
  ~HybridRootViewController() override;

  // A page opened from a web page goes through the link policy like any
  // link a page holds.
  bool shouldOpenViewControllerWithURL(const std::string& url) override;

  // Stores the address, makes it the container's start page, installs the
  // cookies and loads it when the web view exists.
  void setRequestUrl(const std::string& requestUrl);

  void viewDidLoad() override;

  // Portrait only.
  bool shouldAutorotate() override { return false; }
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  platform::ui::InterfaceOrientation preferredInterfaceOrientationForPresentation() override {
    return platform::ui::InterfaceOrientation::Portrait;
  }

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;

 protected:
  PageViewLabels pageViewLabels() const override;

 private:
  // In front of the web view's delegate: takes the page's "share" addresses.
  std::unique_ptr<hybrid::share::ShareJSBridge> share_bridge_;
};
