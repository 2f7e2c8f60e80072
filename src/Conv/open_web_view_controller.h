// The IM's web page screen for addresses tapped in messages and broadcasts:
// one page with a back button, the page's own title, a tip text while a
// page loads and the network activity indicator. Only http and https
// addresses are loaded; anything else starts no load and leaves the page
// empty, with no tip.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/web_view.h"

class openWebViewController : public platform::ui::ViewController, public platform::ui::WebViewDelegate {
 public:
  openWebViewController() = default;
  ~openWebViewController() override;

  void setUrlstr(const std::string& url) { urlstr_ = url; }
  const std::string& urlstr() const { return urlstr_; }
  int32_t navigationType() const { return navigation_type_; }
  void setNavigationType(int32_t type) { navigation_type_ = type; }

  void viewDidLoad() override;
  void backButtonPressed();

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;

  // The address with blanks, non-ASCII bytes and characters no URL may
  // hold written as %XX of their UTF-8 bytes.
  static std::string percentEscaped(const std::string& url);

  std::shared_ptr<platform::ui::WebView> webview;
  std::shared_ptr<platform::ui::Label> tipLabel;

 private:
  std::string urlstr_;
  bool is_first_load_ = false;
  int32_t navigation_type_ = 0;
};
