// A page hangs off the application's window, which outlives the portal store
// at exit, while a provider must go before the store it reads. A page hands
// here what drops its providers; it runs at exit, before the store goes.
#pragma once

#include <functional>

namespace networks {
void releaseAtExit(std::function<void()> releaser);
}
