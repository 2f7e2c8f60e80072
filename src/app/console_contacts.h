// The console's "contacts" command: opens the IM's contacts tab over the
// screen in front (the portal's tab shell shows the same tab as one of its
// tabs; this opens it from any screen). While a contacts tab opened this
// way is alive, a chat that the directory screens hand over
// (BACK_TO_CONTACTVIEW_FROM_NEWCHOOSE) is pushed on its navigation stack,
// as the chats tab would show it.
#pragma once

namespace app {

void installContactsCommand();

}  // namespace app
