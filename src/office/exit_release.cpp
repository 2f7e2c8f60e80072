/*
 * Passes a page's releaser on to the shell's exit handling.
 */
#include "office/exit_release.h"

#include "shell/provider_release.h"

namespace office {

void releaseAtExit(std::function<void()> releaser) { shell::releaseProvidersAtExit(std::move(releaser)); }

}  // namespace office
