// One IM session from the command line: log in with the given account,
// let the post-login chain store what waits for the user, log out.
#pragma once

#include <atomic>
#include <ostream>

#include "app/options.h"

namespace app {

// 0 after a good login; 3 when the login was refused, 4 when the server
// could not be reached, 5 when no answer came in time, 6 when it was
// incomplete (offline messages left unacknowledged at the logout, or
// stopped before the session was ready), 2 for a bad argument. Each
// failure is one line on standard error. `stop` (Ctrl-C, SIGTERM) ends the
// session early, with the same logout.
int runImOnce(const Options& options, std::ostream& out, const std::atomic<bool>* stop = nullptr);

}  // namespace app
