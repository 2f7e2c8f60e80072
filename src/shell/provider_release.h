// Pages hang off the application's window, which outlives the portal store
// at exit, while a provider must go before the store it reads rows from.
#pragma once

#include <functional>

namespace shell {

// Runs the releaser at exit, before the portal store goes (the keeper of the
// releasers is made after the store was first opened, so it goes first).
void releaseProvidersAtExit(std::function<void()> releaser);

}  // namespace shell
