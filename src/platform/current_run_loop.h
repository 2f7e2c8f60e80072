// The run loop of the calling thread: the loop that last ran there (run,
// runUntilIdle or runFor), or the main loop for a thread that never ran
// one. What the platform's sources (a watched folder) report to.
#pragma once

#include "platform/run_loop.h"

namespace platform {

RunLoop& currentRunLoop();

}  // namespace platform
