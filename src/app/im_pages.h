// The IM screens that the portal's page router opens by class name: a page
// of the router that holds the IM screen as its child, shows its view and
// its bar items, and lets it push on the router's navigation stack.
#pragma once

namespace app {

// Registers "OrgViewController" with the router (after the shell's own
// classes, which put a stand-in under that name; this one replaces it).
void registerImPageClasses();

}  // namespace app
