/*
 * Holds the process's single application delegate in a static slot and launches it when the root
 * is first asked for.
 */
#include "shell/portal_root.h"

#include "shell/app_delegate.h"

namespace shell {
namespace {
std::unique_ptr<AppDelegate>& delegateSlot() {
  static std::unique_ptr<AppDelegate> d;
  return d;
}
}  // namespace

std::shared_ptr<platform::ui::ViewController> makePortalRoot() {
  if (!delegateSlot()) {
    // The slot is filled before the launch calls, so portalAppDelegate answers during them.
    delegateSlot() = std::make_unique<AppDelegate>();
    delegateSlot()->applicationDidFinishLaunchingWithOptions(nlohmann::json::object());
    delegateSlot()->applicationDidBecomeActive();
  }
  return delegateSlot()->sdkNav();
}

AppDelegate* portalAppDelegate() { return delegateSlot().get(); }

}  // namespace shell
