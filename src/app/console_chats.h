// The console's "chats" command: opens the IM's chats tab over the screen in
// front, on a navigation stack of its own (the portal's tab shell shows the
// same tab as one of its tabs; this opens it from any screen).
#pragma once

namespace app {

void installChatsCommand();

}  // namespace app
