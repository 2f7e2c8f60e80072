// The receive handlers of presence: presence list pages (66) and status
// notices in either form (25).
#include "engine/commands/presence.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/session_log.h"

namespace session {

void installPresenceHandlers() {
  registerCommandHandler(66, [](conn& c, const uint8_t* body) {
    c.processGetUserStateList(bodyAs<_GetUserStateListAck>(body));
  });
  registerCommandHandler(25, [](conn& c, const uint8_t* body) {
    c.saveEmpStatusOfTormi(bodyAs<_UserStatusNoticeList>(body));
  });
}

}  // namespace session
