// A page hangs off the window, which outlives the portal store at exit; a
// page's providers (which hold fetches of the store) are dropped before
// the store goes, through the releaser the page hands here.
#pragma once

#include <functional>

namespace office {
void releaseAtExit(std::function<void()> releaser);
}
