// The portal as the console's start screen: the portal's base URLs and the
// IM access server taken from the command line, the IM session behind the
// portal's IM entry, and the portal shell's window root opened first.
#pragma once

#include <ostream>

#include "app/options.h"

namespace app {

// Applies --portal and --access to the deployment settings in force.
void applyPortalSettings(const Options& options);
// Installs the portal (with the IM session behind its IM entry) as the
// console's root screen.
void installPortal(const Options& options);
// Ends what the portal's IM started (its connection's threads and link).
void closePortal(std::ostream& out);
// Gives the portal's tab shell its IM tabs: the conversation list (tab 1)
// and the directory (tab 2).
void installImTabs();
// Lets the web views load http(s) pages (and local files).
void installWebLoader();

}  // namespace app
