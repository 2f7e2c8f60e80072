// What a passed request deadline reports, by kind of request.
#pragma once

#include "session/request_deadlines.h"

class conn;

namespace session {

// The deadline of each kind, in seconds.
int timeoutSecondsOf(RequestKind kind);
// Main thread: reports the time-out of one request of the kind.
//   login         code 5 to the portal, state 0, "LOGIN" command id 3
//   create group  "CONVERSATION_NOTIFICATION" command id 8
//   user info     "GETUSERINFO_NOTIFICATION" command id 27
//   quit group    "QUIT_GROUP_NOTIFICATION" command id 34
//   offline count the offline phase ends as if the count had come (hook)
//   user data     "UPDATE_USER_DATA_NOTIFICATION" command id 202
//   group member, group info and own profile changes
//                 "TIMEOUT_NOTIFICATION" command id 0
void requestTimeout(conn& c, RequestKind kind);

}  // namespace session
