// The application's main job: a headless IM client that stays online.
//
// It starts the IM as the application's launch does and logs the user in
// as the portal's login does, through the session manager: the login that
// succeeds clears the stored logout flag, so from then on the manager's
// automatic connection, its connection checks and its reconnects run by
// themselves. What arrives is stored and acknowledged by the session's own
// receive road. Ctrl-C or SIGTERM logs out once and ends the run.
//
// Standard output holds one line per event a person running it wants to
// see: logged in, the offline messages stored and acknowledged, each link
// lost and regained, a count of the messages stored every so often, logged
// out. Trace lines go to the log.
#pragma once

#include <atomic>
#include <ostream>

#include "app/options.h"

namespace app {

// Runs until `stop` is set (the signal watcher sets it), then logs out.
// 0 after a logout of its own; 2 for a bad argument; 3 when the first login
// was refused, 4 when the server could not be reached, 5 when the first
// login had no answer in time; 7 when the server ended the session for good
// (the account logged in elsewhere, or disabled). Each failure is one line
// on standard error. Without an account it starts the IM with nobody
// logged in, says so, and waits for `stop`.
int runImOnline(const Options& options, std::ostream& out, const std::atomic<bool>& stop);

}  // namespace app
