// Connects the network client to the account store and the configuration
// of the shell: the request base parameters, the login record in memory and
// the environment come from here once installed.
#pragma once

namespace shell {
// Installs the shell's context into the network client (done when the
// account manager or the configuration manager is first used).
void installPortalContext();
}  // namespace shell
