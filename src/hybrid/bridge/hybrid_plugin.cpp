/*
 * Gives plug-ins access to the hosting page through viewController; until that is set, the getters
 * return null and answers are dropped.
 */
#include "hybrid/bridge/hybrid_plugin.h"

#include "hybrid/bridge/hybrid_container_view_controller.h"

namespace hybrid {

platform::ui::WebView* HybridPlugin::webView() const {
  return viewController ? viewController->webView.get() : nullptr;
}

platform::ui::NavigationController* HybridPlugin::navigationController() const {
  return viewController ? viewController->navigationController() : nullptr;
}

void HybridPlugin::sendPluginResult(const PluginResult& result, const std::string& callbackId) {
  if (viewController) viewController->sendPluginResult(result, callbackId);
}

std::function<bool()> HybridPlugin::pageAlive() const {
  std::weak_ptr<platform::ui::ViewController> page;
  if (viewController) page = viewController->weak_from_this();
  // Captures a weak reference instead of the plug-in, so the guard can still be called after the
  // plug-in is gone; without a controller it returns false.
  return [page] { return !page.expired(); };
}

}  // namespace hybrid
