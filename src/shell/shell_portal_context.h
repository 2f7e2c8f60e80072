// Connects the network client to the account store and the configuration
// of the shell: the request base parameters, the login record in memory and
// the environment come from here once installed, and so do the receivers
// the portal's data providers hand their results to.
#pragma once

namespace shell {
// Installs the shell's context into the network client (done when the
// account manager or the configuration manager is first used).
void installPortalContext();
// The receivers of the office counts and the account profile and the
// meeting-room client's context, backed by the office data keeper, the
// account and the portal options (installPortalContext installs them too;
// the local logout installs fresh ones).
void installPortalReceivers();
// Back to the plain in-memory versions.
void uninstallPortalReceivers();
}  // namespace shell
