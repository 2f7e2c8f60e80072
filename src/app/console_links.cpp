/*
 * Hands a link typed at the console to the navigator of the page in front, and answers false when
 * no page there has one.
 */
#include "app/console_links.h"

#include "app/console.h"
#include "platform/ui/navigation_controller.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_view_controller.h"

namespace app {

namespace {

using platform::ui::NavigationController;
using platform::ui::ViewController;

bool openLink(ViewController* front, const std::string& link) {
  if (!front || link.empty()) return false;
  ViewController* page = front;
  // A navigation stack stands for its top page; an empty stack stays the candidate itself.
  if (auto* nav = dynamic_cast<NavigationController*>(front); nav && nav->topViewController()) {
    page = nav->topViewController();
  }
  auto* sdk = dynamic_cast<SDKViewController*>(page);
  auto navigator = sdk ? sdk->navigator() : nullptr;
  if (!navigator) return false;  // not a portal page: no router to ask
  navigator->openString(link);
  // True says the link was handed over, not that a page opened.
  return true;
}

}  // namespace

void installLinkCommand() {
  Console::addCommand("link", "link LINK (opens a link through the router of the portal page in front)", openLink);
}

}  // namespace app
