// The receive handlers of chat messages: the send answer (62) and the
// incoming message (63).
#include "engine/commands/message.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/session_log.h"

namespace session {

void installMessageHandlers() {
  registerCommandHandler(62, [](conn& c, const uint8_t* body) {
    c.processSendMsgAck(bodyAs<_SendMSGAck>(body));
  });
  registerCommandHandler(63, [](conn& c, const uint8_t* body) {
    c.handleIncomingMessage(bodyAs<_MSGNotice>(body));
  });
}

}  // namespace session
