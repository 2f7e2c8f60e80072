#include "app/console_chats.h"

#include <memory>

#include "Conv/list/chat_record_view_controller.h"
#include "Conv/list/contact_view_controller.h"
#include "app/console.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/navigation_controller.h"

namespace app {

using namespace platform::ui;

namespace {

bool openChats(ViewController* front, const std::string& /*arg*/) {
  if (!front) return false;
  // The tab is the root of a navigation stack of its own, as in the tab
  // shell, shown over the screen in front; its left item closes it.
  auto chats = std::make_shared<contactViewController>();
  auto nav = std::make_shared<NavigationController>(chats);
  std::weak_ptr<NavigationController> weakNav = nav;
  chats->navigationItem().leftBarButtonItems = {
      BarButtonItem::withTitle("关闭", BarButtonItemStyle::Plain, [weakNav](BarButtonItem&) {
        if (auto n = weakNav.lock()) n->dismissViewControllerAnimated(true);
      })};
  front->presentViewController(nav, true);
  return true;
}

bool openChatRecords(ViewController* front, const std::string& /*arg*/) {
  if (!front) return false;
  // As the IM settings push it: on a navigation stack whose left item
  // closes it.
  auto records = std::make_shared<chatRecordViewController>();
  auto nav = std::make_shared<NavigationController>(records);
  front->presentViewController(nav, true);
  return true;
}

}  // namespace

void installChatsCommand() {
  Console::addCommand("chats", "chats (the IM's chats tab: conversations, search, broadcasts)", openChats);
  Console::addCommand("records", "records (the IM settings' chat records: every stored conversation, 20 a page)",
                      openChatRecords);
}

}  // namespace app
