// Start-up and the main loop of the application.
#pragma once

#include "app/options.h"

namespace app {

// Loads the deployment settings, opens the home folder and runs the main
// loop until Ctrl-C (or, with --once, until nothing is left to do).
// Answers the process exit status: 0, or 2 for unusable settings.
int runApplication(const Options& options);

}  // namespace app
