// The hybrid web-view container: a page holding a web view whose scripts
// call native plug-ins. The bridge's script half (resources/hybrid/
// bridge.js) runs in every page before the page's own scripts; a call is
// queued there and the container is nudged through a navigation to the
// reserved "hybridbridge:" address, which it never loads. It then takes the
// queue, runs each action on the main run loop and answers by evaluating
// the callback. Only pages whose address passes the link policy's allowed
// web hosts reach the plug-ins; other pages' calls are answered with an
// error and logged.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "hybrid/bridge/hybrid_plugin.h"
#include "shell/sdk_view_controller.h"

class HybridContainerViewController : public SDKViewController {
 public:
  HybridContainerViewController(const std::string& url, const shell::Query& query);
  ~HybridContainerViewController() override;

  std::string startPage;
  std::shared_ptr<platform::ui::WebView> webView;

  // Creates the web view over the page's view and loads the start page.
  void viewDidLoad() override;

  // The container's handlers for the web view's events; a page that is the
  // web view's delegate calls them first.
  bool containerShouldStartLoad(platform::ui::WebView& webView, const std::string& url,
                                platform::ui::WebViewNavigationType type);
  void containerDidStartLoad(platform::ui::WebView& webView);
  void containerDidFinishLoad(platform::ui::WebView& webView);
  void containerDidFailLoad(platform::ui::WebView& webView, int code, const std::string& message);

  bool webViewShouldStartLoadWithRequestNavigationType(platform::ui::WebView& webView, const std::string& url,
                                                       platform::ui::WebViewNavigationType type) override;
  void webViewDidStartLoad(platform::ui::WebView& webView) override;
  void webViewDidFinishLoad(platform::ui::WebView& webView) override;
  void webViewDidFailLoadWithError(platform::ui::WebView& webView, int code, const std::string& message) override;

  // The command delegate: delivers an answer to the page's callbacks.
  void sendPluginResult(const hybrid::PluginResult& result, const std::string& callbackId);
  // The page's plug-in object for a web name, made on first use.
  hybrid::HybridPlugin* getCommandInstance(const std::string& webName);
  // Takes the calls the script has queued and runs them on the run loop.
  void flushCommandQueue();
  // Whether the page now shown may call plug-ins.
  bool pageMayCallPlugins() const;
  // The address of the document whose scripts are running now. While a new
  // load is under way the old document is still shown, and its scripts
  // still run, though the web view already names the new address.
  std::string scriptPageUrl() const;

  static bool isBridgeUrl(const std::string& url);

 private:
  // Runs the command of a script of the page at `pageUrl`.
  void runCommand(const hybrid::InvokedUrlCommand& command, const std::string& pageUrl);
  std::string shown_url_;           // the document last loaded whole
  bool awaiting_document_ = false;  // between a load's start and its end
  std::map<std::string, std::unique_ptr<hybrid::HybridPlugin>> plugins_;  // by class name
};
