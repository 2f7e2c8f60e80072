// The base of the application's plug-ins. The container makes one object
// per plug-in class per hosting page, on first use; what a plug-in keeps
// (a stored command) lives as long as that page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "hybrid/bridge/plugin_result.h"

namespace platform::ui {
class WebView;
class NavigationController;
}  // namespace platform::ui

class HybridContainerViewController;

namespace hybrid {

class HybridPlugin {
 public:
  virtual ~HybridPlugin() = default;

  // Runs the action named by the command; false when the plug-in has none.
  virtual bool execute(const InvokedUrlCommand& command) = 0;

  // The page that shows the calling page (set by the container).
  HybridContainerViewController* viewController = nullptr;
  platform::ui::WebView* webView() const;
  platform::ui::NavigationController* navigationController() const;
  // The command delegate's send-result: the answer reaches the script.
  void sendPluginResult(const PluginResult& result, const std::string& callbackId);
  // A guard for completions that arrive later: false once the page is gone.
  std::function<bool()> pageAlive() const;
};

}  // namespace hybrid
