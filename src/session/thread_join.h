// Joining a session thread that may be waiting for the main thread (its
// notifications are delivered there): on the main thread the main run loop
// is served until the thread has finished.
#pragma once

#include <atomic>
#include <thread>

namespace session {

// `running` turns false when the thread's body has returned.
void joinServingMain(std::thread& thread, const std::atomic<bool>& running);

}  // namespace session
