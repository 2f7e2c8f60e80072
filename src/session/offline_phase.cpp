#include "session/offline_phase.h"

#include "session/login_chain.h"

namespace session {

// Until the offline road is in place, the chain ends here.
void startOfflinePhase(conn& c) { finishLoginChain(c); }

}  // namespace session
