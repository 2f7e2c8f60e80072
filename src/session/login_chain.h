// The chain after an accepted login: the user's database, brief record,
// company, system parameters, authority and update stamps, the own profile
// and avatar checks, and then the synchronisation steps, each started by
// the answer that ends the step before it.
//
// Where the chain stops for now: the directory step and the later ones
// (departments, links, system groups, robots, offline messages) are
// LoginChainHooks::startDirectorySync, which ends with startOfflinePhase
// (offline_phase.h). Until they are installed it ends the offline phase at
// once (offline finished, state 4, the check-time probe)
// and sends again the user's own messages still sending. A step that later
// takes over must end with finishLoginChain(c).
#pragma once

#include <functional>
#include <memory>

class conn;

namespace session {

class LoginChainHooks {
 public:
  virtual ~LoginChainHooks() = default;
  // The first synchronisation step (departments); the default goes
  // straight to the offline messages.
  virtual void startDirectorySync(conn& c);
  // The own avatar changed or is unknown: start its download.
  virtual void downloadOwnAvatar();
};

std::shared_ptr<LoginChainHooks> loginChainHooks();
// nullptr restores the defaults.
void setLoginChainHooks(std::shared_ptr<LoginChainHooks> hooks);

// Makes the chain LoginConn's accepted-login handler.
void installLoginChain();

// The end of the chain after the offline messages: the offline phase's
// completion (offline hooks), which also sends again the own messages still
// sending.
void finishLoginChain(conn& c);

}  // namespace session
