/*
 * Registers two console commands that each show a settings screen over the screen in front. Both
 * go through one helper, which builds a fresh navigation stack with a close item on its bottom
 * page, presents it and then pushes the screen made by the command's factory. The helper's result
 * is the command's result.
 */
#include "app/console_settings.h"

#include <functional>
#include <memory>

#include "app/console.h"
#include "org/im_setting_view_controller.h"
#include "org/notifications_view_controller.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"

namespace app {

using namespace platform::ui;

namespace {

bool present(ViewController* front, const std::function<std::shared_ptr<ViewController>()>& make) {
  // With no screen in front there is nothing to present over; the factory is then not called.
  if (!front) return false;
  auto root = std::make_shared<ViewController>();
  auto nav = std::make_shared<NavigationController>(root);
  // The close item belongs to a page inside the stack, so a strong pointer in its handler would
  // keep the stack alive through itself.
  std::weak_ptr<NavigationController> weakNav = nav;
  root->navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle("关闭", BarButtonItemStyle::Plain, [weakNav](BarButtonItem&) {
        if (auto n = weakNav.lock()) n->dismissViewControllerAnimated(true);
      })};
  front->presentViewController(nav, true);
  // Pushed over an empty page, as the portal's settings page pushes it: its
  // back item leads there, and that page's item closes the stack.
  nav->pushViewController(make(), false);
  return true;
}

}  // namespace

void installSettingsCommands() {
  Console::addCommand("imsettings", "imsettings (the IM's settings: handset mode, font size, sync, directory refresh)",
                      [](ViewController* front, const std::string&) {
                        return present(front, [] { return std::make_shared<IMSettingViewController>(); });
                      });
  Console::addCommand("alerts", "alerts (the new-message alert settings: sound, vibration)",
                      [](ViewController* front, const std::string&) {
                        return present(front, [] { return std::make_shared<NotificationsViewController>(); });
                      });
}

}  // namespace app
