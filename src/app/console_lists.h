// Console commands for lists with pull-to-refresh and load-more: `pull`
// pulls the list in front down past its header and lets go; `more` scrolls
// it to its end and drags on past its footer.
#pragma once

namespace app {

void installListConsoleCommands();

}  // namespace app
