// The console's commands for what the phone's system does to the
// application: a push that arrives or that the user opens from the
// notification centre, the passages to the background and back, a push
// token handed over, and a URL another application opens.
#pragma once

namespace app {

void installAppEventCommands();

}  // namespace app
