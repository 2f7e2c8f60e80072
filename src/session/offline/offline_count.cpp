// conn: the offline count request that opens the offline phase.
#include "engine/commands/session.h"
#include "session/conn.h"
#include "session/offline/offline_messages.h"
#include "session/receipts/msg_conn.h"
#include "session/session_log.h"
#include "session/session_tunables.h"

bool conn::getOfflineMsgNum() {
  setConnStatus(3);
  session::logf("%s", "-[conn getOfflineMsgNum]");
  // The counters start over before the request: its answer may come on the
  // message thread before this returns. Held-back notices of live messages
  // stay; the completion announces them.
  offlineMsgCurCount = 0;
  offlineMsgStoredCount = 0;
  offlineMsgTotal = 0;
  curRcvOfflineMsgCount = 0;
  takeOfflineMsgArray();
  takeOfflinePhaseAcks();
  // Read-state syncs collected in an earlier phase belong to it, not to
  // this one.
  MsgConn::getConn()->setMsgReadArray(nlohmann::json::array());
  // A new login acknowledges afresh: the last acknowledgement of an earlier
  // link may never have reached the server.
  lastRcvMsgId = 0;
  lastRcvNetId = 0;
  isOfflineMsgFinish = false;
  offlineCompletionDone = false;
  if (auto phase = std::dynamic_pointer_cast<session::OfflineMessages>(session::offlineHooks())) phase->beginPhase();
  return sendRequest("-[conn getOfflineMsgNum]", session::RequestKind::GetOfflineMsgNum,
                     [](_ConnCB* ctx) { return CLIENT_GetOfflineMsgNum(ctx, session::kClientType); });
}
