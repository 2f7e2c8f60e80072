// The console's "imsettings" and "alerts" commands: the IM's settings list
// and its new-message alert settings, each shown over the screen in front
// on a navigation stack of its own (until the portal's settings page pushes
// them), closed by their left item.
#pragma once

namespace app {

void installSettingsCommands();

}  // namespace app
