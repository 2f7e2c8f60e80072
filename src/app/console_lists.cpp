/*
 * Plays finger drags on the list in front. A command picks a scroll view from the front screen's
 * view tree, sets it to one end of its content and drags it past that end in small steps, then
 * runs the main loop until idle so that work queued by the release is handled before the command
 * returns.
 */
#include "app/console_lists.h"

#include <functional>

#include "Utils/controls/water_refresh_load_more_view.h"
#include "app/console.h"
#include "platform/run_loop.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

namespace app {
namespace {

using platform::ui::ScrollView;
using platform::ui::View;

// How far the finger moves, in steps, for a pull and for a drag past the end.
constexpr double kPullFingerPoints = 300;
constexpr double kMoreFingerPoints = 160;
constexpr int kFingerSteps = 10;

// Looks at direct subviews only; a control nested deeper does not count.
bool hasRefreshControl(const View& v) {
  for (const auto& sub : v.subviews()) {
    if (dynamic_cast<WaterRefreshLoadMoreView*>(sub.get())) return true;
  }
  return false;
}

// The list in front: the visible scroll view that carries a refresh
// control, else the first visible scroll view.
ScrollView* listInFront(platform::ui::ViewController* top) {
  if (!top || !top->view()) return nullptr;
  ScrollView* first = nullptr;
  // Depth first; a hidden or fully transparent view rules out its whole subtree. A list with a
  // refresh control ends the search, while the first plain one is only remembered.
  std::function<ScrollView*(View&)> search = [&](View& v) -> ScrollView* {
    if (v.hidden || v.alpha <= 0) return nullptr;
    if (auto* s = dynamic_cast<ScrollView*>(&v); s && s->scrollEnabled) {
      if (hasRefreshControl(*s)) return s;
      if (!first) first = s;
    }
    for (const auto& sub : v.subviews()) {
      if (ScrollView* s = search(*sub)) return s;
    }
    return nullptr;
  };
  ScrollView* found = search(*top->view());
  return found ? found : first;
}

// Positive dy moves the finger down: 300 points become ten moves of 30, and -160 ten of -16.
void dragFinger(ScrollView& list, double dy) {
  list.beginDragging();
  for (int i = 0; i < kFingerSteps; ++i) list.dragBy(0, dy / kFingerSteps);
  list.endDragging();
  platform::RunLoop::main().runUntilIdle();
}

bool pullCommand(platform::ui::ViewController* top, const std::string&) {
  ScrollView* list = listInFront(top);
  if (!list) return false;
  list->setContentOffset(list->minimumContentOffset());
  dragFinger(*list, kPullFingerPoints);
  return true;
}

bool moreCommand(platform::ui::ViewController* top, const std::string&) {
  ScrollView* list = listInFront(top);
  if (!list) return false;
  list->setContentOffset(list->maximumContentOffset());
  // Work queued by the jump to the end runs before the finger goes down.
  platform::RunLoop::main().runUntilIdle();
  dragFinger(*list, -kMoreFingerPoints);
  return true;
}

}  // namespace

void installListConsoleCommands() {
  Console::addCommand("pull", "pull (pulls the list in front down and lets go: it refreshes)", pullCommand);
  Console::addCommand("more", "more (scrolls the list in front to its end and on: it loads more)", moreCommand);
}

}  // namespace app
