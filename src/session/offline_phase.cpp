#include "session/offline_phase.h"

#include "session/conn.h"
#include "session/login_chain.h"
#include "session/session_log.h"

namespace session {

// The count request opens the phase; its answer, the messages and the
// watchdog end it. When the request cannot go out the chain ends at once.
void startOfflinePhase(conn& c) {
  if (c.getOfflineMsgNum()) return;
  logf("%s,离线消息数量请求没有发出", "startOfflinePhase");
  finishLoginChain(c);
}

}  // namespace session
