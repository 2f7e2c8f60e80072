// The plain web page: a web view over the page with a toolbar of back,
// forward, refresh and stop. A page URL that is a web address is shown
// itself; any other page URL shows the address in its "url" parameter.
// Only web addresses the link policy allows are loaded; the page stays
// empty for anything else. Neither class is a router page: whoever needs
// one makes it and pushes it.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/bars.h"
#include "platform/ui/web_view.h"
#include "shell/sdk_view_controller.h"

class SDKWebViewController : public SDKViewController {
 public:
  SDKWebViewController(const std::string& url, const shell::Query& query) : SDKViewController(url, query) {}
  explicit SDKWebViewController(const std::string& url) : SDKWebViewController(url, std::nullopt) {}
  ~SDKWebViewController() override;

  void viewDidLoad() override;
  void initToolBar();
  void loadRequest();
  void reloadToolBar();
  void goBack();
  void goForward();
  void refresh();
  // Stops a running load; with nothing loading the page goes back.
  void stop();

  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;

  std::shared_ptr<platform::ui::WebView> webView;
  std::shared_ptr<platform::ui::Toolbar> toolbar;
  // The toolbar's items, in their order on the bar.
  platform::ui::BarButtonItemPtr backItem, forwardItem, refreshItem, stopItem;

 private:
  void reloadToolBar(bool finished);
};

class QZWebViewController : public SDKWebViewController {
 public:
  using SDKWebViewController::SDKWebViewController;
};
