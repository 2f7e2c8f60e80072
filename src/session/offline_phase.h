// The last step of the post-login chain: the offline messages. The
// directory steps end by calling startOfflinePhase; the phase itself ends
// with finishLoginChain once every offline message is stored and
// acknowledged (or the phase gave up).
#pragma once

class conn;

namespace session {

void startOfflinePhase(conn& c);

}  // namespace session
