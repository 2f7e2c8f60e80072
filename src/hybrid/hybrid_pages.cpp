/*
 * Wires the web pages into the portal: it registers the plug-ins, then the page classes under
 * their names, and last installs the page fetcher and the share services.
 */
#include "hybrid/hybrid_pages.h"

#include "hybrid/ar/augmented_view_controller.h"
#include "hybrid/bridge/plugin_registry.h"
#include "hybrid/hybrid_root_view_controller.h"
#include "hybrid/page_fetcher.h"
#include "hybrid/share/share_services.h"
#include "hybrid/web_view_controller.h"
#include "shell/page_registry.h"

namespace hybrid {

void installHybridPages() {
  registerApplicationPlugins();
  // The text is the key the page is made by, so it must stay as it is even if the C++ class is
  // renamed.
  shell::registerPageClass("HybridRootViewController", shell::pageClassOf<HybridRootViewController>());
  shell::registerPageClass("WebViewController", shell::pageClassOf<WebViewController>());
  // Made by class name only: no router address opens the augmented-reality view.
  shell::registerPageClass("AugmentedViewController", shell::pageClassOf<ar::AugmentedViewController>());
  shell::registerPageClass("AugmentedGeoViewController", shell::pageClassOf<ar::AugmentedGeoViewController>());
  installPageFetcher();
  share::installShareServices();
}

}  // namespace hybrid
