#include "app/console_contacts.h"

#include <memory>

#include "Conv/chat_opener.h"
#include "app/console.h"
#include "org/new_org_view_controller.h"
#include "platform/notification_center.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"
#include "shell/page_registry.h"
#include "shell/sdk_navigation_controller.h"
#include "shell/sdk_view_controller.h"

namespace app {

using namespace platform::ui;

namespace {

std::weak_ptr<NewOrgViewController> g_contacts;

void showChat(const platform::Notification& n) {
  auto contacts = g_contacts.lock();
  if (!contacts || !contacts->navigationController()) return;
  auto chat = conv::handedOverChat(n);
  if (!chat) return;
  NavigationController* nav = contacts->navigationController();
  // Wait for a picker or card that closes without animation to be gone.
  for (auto& vc : nav->viewControllers()) {
    if (vc.get() == chat.get()) {
      nav->popToViewController(vc.get(), true);
      return;
    }
  }
  nav->popToViewController(contacts.get(), false);
  nav->pushViewController(chat, true);
}

bool openContacts(ViewController* front, const std::string& /*arg*/) {
  if (!front) return false;
  static const int observer = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(&observer);
  center.addObserver(&observer, kBackToContactViewFromNewChoose, showChat);
  // The tab is the root of a navigation stack of its own, as in the tab
  // shell, shown over the screen in front; its left item closes it.
  auto contacts = std::make_shared<NewOrgViewController>();
  g_contacts = contacts;
  auto nav = std::make_shared<NavigationController>(contacts);
  std::weak_ptr<NavigationController> weakNav = nav;
  contacts->navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle("关闭", BarButtonItemStyle::Plain, [weakNav](BarButtonItem&) {
        if (auto n = weakNav.lock()) n->dismissViewControllerAnimated(true);
      })};
  front->presentViewController(nav, true);
  return true;
}

// The older organisation screen, as the portal's router opens it: on the
// navigation stack of the page in front when it has one, else on a stack of
// its own over the screen in front.
bool openOrgPage(ViewController* front, const std::string& /*arg*/) {
  if (!front) return false;
  const std::string url = "vivuruza://OrgViewController";
  ViewController* page = front;
  if (auto* nav = dynamic_cast<NavigationController*>(front); nav && nav->topViewController()) {
    page = nav->topViewController();
  }
  if (auto* sdk = dynamic_cast<SDKViewController*>(page)) {
    if (auto navigator = sdk->navigator()) {
      navigator->openString(url);
      return true;
    }
  }
  const shell::PageClass* cls = shell::pageClassNamed("OrgViewController");
  if (!cls || !cls->make) return false;
  auto screen = cls->make(url, std::nullopt);
  auto nav = std::make_shared<NavigationController>(screen);
  std::weak_ptr<NavigationController> weakNav = nav;
  screen->navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle("关闭", BarButtonItemStyle::Plain, [weakNav](BarButtonItem&) {
        if (auto n = weakNav.lock()) n->dismissViewControllerAnimated(true);
      })};
  front->presentViewController(nav, true);
  return true;
}

}  // namespace

void installContactsCommand() {
  Console::addCommand("orgpage", "orgpage (the older organisation screen, the portal page \"OrgViewController\")",
                      openOrgPage);
  Console::addCommand("contacts", "contacts (the IM's contacts tab: directory, search, profile cards, new chat)",
                      openContacts);
}

}  // namespace app
