// The portal as the application's start screen: one application delegate
// for the process, launched on first use; the root controller of its window
// is what a front end shows.
//
//   app::setConsoleRootFactory([] { return shell::makePortalRoot(); });
#pragma once

#include <memory>

#include "platform/ui/view_controller.h"

class AppDelegate;

namespace shell {

// Launches the application delegate (once) and answers its window's root
// controller, the portal navigation controller on the home page.
std::shared_ptr<platform::ui::ViewController> makePortalRoot();
// The delegate makePortalRoot launched (nullptr before).
AppDelegate* portalAppDelegate();

}  // namespace shell
