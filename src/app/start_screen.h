// The screen the console starts on when no portal is installed (with a
// portal, the portal shell's root takes its place): a navigation stack
// whose first screen lists the parts of the application and opens a screen
// for each, with the IM's back button, alerts and server check.
#pragma once

#include <memory>

namespace platform::ui {
class ViewController;
}

namespace app {

std::shared_ptr<platform::ui::ViewController> makeStartScreen();

}  // namespace app
