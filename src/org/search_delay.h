// The directory screens' search-as-you-type: the search runs once the
// typing has paused for a moment, and each new keystroke replaces the
// search still waiting.
#pragma once

#include <functional>
#include <memory>

#include "platform/run_loop.h"
#include "platform/ui/view_controller.h"

namespace org {

class SearchDelay {
 public:
  explicit SearchDelay(double seconds) : seconds_(seconds) {}
  ~SearchDelay() { cancel(); }
  SearchDelay(const SearchDelay&) = delete;
  SearchDelay& operator=(const SearchDelay&) = delete;

  // Runs `search` on the main loop after the delay, in place of the one
  // waiting, unless `screen` is gone by then or cancel() comes first.
  void schedule(platform::ui::ViewController& screen, std::function<void()> search);
  void cancel();

 private:
  double seconds_;
  std::shared_ptr<platform::Timer> timer_;
};

}  // namespace org
