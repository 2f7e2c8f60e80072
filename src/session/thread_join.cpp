/*
 * Waits for a session thread to end without blocking the deliveries it may need from the main
 * thread.
 */
#include "session/thread_join.h"

#include <chrono>

#include "platform/run_loop.h"

namespace session {

void joinServingMain(std::thread& thread, const std::atomic<bool>& running) {
  if (!thread.joinable()) return;
  // A thread cannot join itself, so it is detached instead.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();  // ends at the top of its next pass
    return;
  }
  if (platform::isMainThread()) {
    while (running.load()) {
      if (platform::RunLoop::main().runUntilIdle() == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  thread.join();
}

}  // namespace session
