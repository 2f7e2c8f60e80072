// A page hangs off the application's window, which outlives the portal store
// at exit, while a provider must go before the store it reads. A page hands
// here what drops its providers; it runs at exit, before the store goes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace networks {
// The releaser is kept while its page lives: a page that is gone has let its
// providers go already, so its entry is dropped (at the next page's call).
void releaseAtExit(std::weak_ptr<const void> page, std::function<void()> releaser);
// How many releasers are kept.
size_t releasersKept();
}  // namespace networks
