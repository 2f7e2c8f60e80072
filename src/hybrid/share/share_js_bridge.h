// The share bridge: sits in front of a web view's delegate and turns the
// page's "share://sharelink?..." and "share://sharepic?..." navigations into
// the share sheet; every other navigation passes on unchanged. And the
// reader of the pasteboard the application shares with the firm's other
// application.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/web_view.h"

namespace platform::ui {
class ViewController;
}

namespace hybrid::share {

// The parameters after the first "?": the text split at "&", a piece kept
// only when it is a key and a value around one "=" (a value holding a bare
// "=" is lost); keys and values percent-decoded.
std::map<std::string, std::string> shareParameters(const std::string& url);

class ShareJSBridge : public platform::ui::WebViewDelegate {
 public:
  // The page is held weakly: it owns the bridge.
  ShareJSBridge(platform::ui::WebView& webView, std::weak_ptr<platform::ui::ViewController> page);
  ~ShareJSBridge() override;
  ShareJSBridge(const ShareJSBridge&) = delete;
  ShareJSBridge& operator=(const ShareJSBridge&) = delete;

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& w, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& w) override;
  void webViewDidFinishLoad(platform::ui::WebView& w) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& w, int code, const std::string& message) override;

  bool captureRequestWebView(const std::string& url, platform::ui::WebView& w);

  platform::ui::WebViewDelegate* innerDelegate = nullptr;  // not owned

 private:
  platform::ui::WebView* web_view_;
  std::weak_ptr<platform::ui::ViewController> page_;
};

// A named pasteboard shared with the firm's other application; the name and
// the item type are settings ("shared_pasteboard_name",
// "shared_pasteboard_type").
class UIPasteboardManager {
 public:
  static UIPasteboardManager& sharedInstance();
  std::optional<std::string> getValueFromPasteboard() const;
  void setValueToPasteboard(const std::string& /*value*/) {}  // does nothing, as the other application writes it

  // The system side of the named pasteboards (what the other application
  // wrote), for tests and the console.
  static void setNamedPasteboardItem(const std::string& name, const std::string& type, const std::string& value);
  static void clearNamedPasteboards();
  std::string name;
  std::string type;
  bool persistent = false;

 private:
  UIPasteboardManager();
};

}  // namespace hybrid::share
