/*
 * Maps a request kind to the seconds it may wait and, once that time has passed, to the report
 * that is due. Both functions are plain switches over the kind and keep no state. Most reports are
 * posted as a notification name with a command id, while a login also changes the connection and
 * the offline count goes through a hook.
 */
#include "session/request_timeouts.h"

#include "session/conn.h"
#include "session/offline_hooks.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"

namespace session {

int timeoutSecondsOf(RequestKind kind) {
  switch (kind) {
    case RequestKind::Login: return kLoginTimeoutSeconds;
    case RequestKind::CreateGroup: return kCreateGroupTimeoutSeconds;
    case RequestKind::GetUserInfo: return kGetUserInfoTimeoutSeconds;
    case RequestKind::QuitGroup: return kQuitGroupTimeoutSeconds;
    case RequestKind::GetOfflineMsgNum: return kOfflineMsgNumTimeoutSeconds;
    case RequestKind::UpdateUserData: return kUpdateUserDataTimeoutSeconds;
    // These kinds have no limit of their own and leave the switch for the common value below.
    case RequestKind::None:
    case RequestKind::ModifyGroupMember:
    case RequestKind::ModifyGroupInfo:
    case RequestKind::ModifyUserInfo: break;
  }
  return kOtherRequestTimeoutSeconds;
}

void requestTimeout(conn& c, RequestKind kind) {
  logf("-[conn requestTimeout] %s", requestKindName(kind));
  switch (kind) {
    case RequestKind::Login:
      c.sendTormiLoginNotification(5);
      c.setConnStatus(0);
      logf("%s,登录超时", "-[conn requestTimeout]");
      postImNotification("LOGIN", 3);
      break;
    case RequestKind::CreateGroup: postImNotification("CONVERSATION_NOTIFICATION", 8); break;
    case RequestKind::GetUserInfo: postImNotification("GETUSERINFO_NOTIFICATION", 27); break;
    case RequestKind::QuitGroup: postImNotification("QUIT_GROUP_NOTIFICATION", 34); break;
    // No notification is posted here; the hook alone carries the offline phase on.
    case RequestKind::GetOfflineMsgNum: offlineHooks()->offlineCountTimeout(c); break;
    case RequestKind::UpdateUserData: postImNotification("UPDATE_USER_DATA_NOTIFICATION", 202); break;
    case RequestKind::ModifyGroupMember:
    case RequestKind::ModifyGroupInfo:
    // The three changes share one report, so a listener cannot tell from it which of them timed
    // out.
    case RequestKind::ModifyUserInfo: postImNotification("TIMEOUT_NOTIFICATION", 0); break;
    case RequestKind::None: break;
  }
}

}  // namespace session
