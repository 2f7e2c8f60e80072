// The console's own start: a key window with the application's start
// screen, driven from a line reader.
#include <memory>
#include <mutex>

#include "app/console.h"
#include "app/start_screen.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/view_controller.h"
#include "platform/ui/window.h"

namespace app {

using namespace platform::ui;

namespace {
std::mutex g_mutex;
RootFactory g_factory;
}  // namespace

void setConsoleRootFactory(RootFactory factory) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_factory = std::move(factory);
}

bool hasConsoleRootFactory() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return static_cast<bool>(g_factory);
}

int runConsole(LineReader& in, std::ostream& out, bool echo) {
  RootFactory factory;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    factory = g_factory;
  }
  auto root = factory ? factory() : nullptr;
  if (!root) root = makeStartScreen();
  // A start screen that already has its window (the portal's application
  // delegate makes one, and presents over it) is driven in that window.
  if (Window* own = root->isViewLoaded() ? root->view()->window() : nullptr) {
    own->makeKeyAndVisible();
    Console console(*own, out);
    console.setEchoCommands(echo);
    int status = console.run(in);
    ModalPanel::dismissAllWithoutCalls();
    return status;
  }
  auto window = std::make_shared<Window>();
  window->setRootViewController(root);
  window->makeKeyAndVisible();
  Console console(*window, out);
  console.setEchoCommands(echo);
  int status = console.run(in);
  ModalPanel::dismissAllWithoutCalls();
  window->setRootViewController(nullptr);
  return status;
}

}  // namespace app
