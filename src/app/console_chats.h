// The console's "chats" command: opens the IM's chats tab over the screen in
// front, until the portal's tab shell shows it as a tab.
#pragma once

namespace app {

void installChatsCommand();

}  // namespace app
