/*
 * Holds one timer at a time, invalidating the old one before starting another.
 */
#include "org/search_delay.h"

#include <chrono>

namespace org {

void SearchDelay::schedule(platform::ui::ViewController& screen, std::function<void()> search) {
  cancel();
  // The weak reference lets the screen be destroyed while a search is still waiting.
  std::weak_ptr<platform::ui::ViewController> weak = screen.weak_from_this();
  timer_ = platform::RunLoop::main().scheduleTimer(
      std::chrono::milliseconds(static_cast<int>(seconds_ * 1000)), false, [weak, search = std::move(search)] {
        if (weak.lock()) search();
      });
}

void SearchDelay::cancel() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

}  // namespace org
