// The chat opener of the employee card and the chats tab found among the
// shell's tabs.
#include "util/ui/UIAdapterUtil.h"

#include "platform/ui/tab_bar_controller.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;

void UIAdapterUtil::openConversationAndEmp(ViewController& screen, int empId, const std::string& empName) {
  auto services = util::ui::screenServices();
  auto chat = services->prepareSingleChat(empId, empName);
  NavigationController* nav = screen.navigationController();
  if (!chat || !nav) return;
  // Back to the chat screen when it is already on the stack, instead of a
  // second copy.
  for (auto& vc : nav->viewControllers()) {
    if (services->isChatScreen(*vc, *chat)) {
      nav->popToViewController(vc.get(), true);
      return;
    }
  }
  nav->pushViewController(chat, true);
}

ViewController* UIAdapterUtil::getContactViewController(ViewController& screen) {
  // The chats tab is found by its screen: the shell's tabs need not put it
  // first.
  TabBarController* tabs = screen.tabBarController();
  if (!tabs) return nullptr;
  auto services = util::ui::screenServices();
  for (const auto& tab : tabs->viewControllers()) {
    if (!tab) continue;
    ViewController* root = tab.get();
    if (auto* nav = dynamic_cast<NavigationController*>(root)) {
      root = nav->viewControllers().empty() ? nullptr : nav->viewControllers().front().get();
    }
    if (root && services->isChatsTab(*root)) return root;
  }
  return nullptr;
}
