// The console's "imsettings" and "alerts" commands: the IM's settings list
// and its new-message alert settings, each shown over the screen in front
// on a navigation stack of its own (the portal's settings page pushes the
// same screens; these open them from any screen), closed by their left item.
#pragma once

namespace app {

void installSettingsCommands();

}  // namespace app
