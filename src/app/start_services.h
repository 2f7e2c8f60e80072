// The services of the platform that every start of the application (the
// console, the headless session, the plain run) puts in place before
// anything else runs: what the device does with an address the application
// opens (the phone for "tel:", the browser, the other applications).
#pragma once

namespace app {

void installStartServices();

}  // namespace app
