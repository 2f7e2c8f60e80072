// The chain after an accepted login: the user's database, brief record,
// company, system parameters, authority and update stamps, the own profile
// and avatar checks, and then the synchronisation steps, each started by
// the answer that ends the step before it.
//
// At the first login of a user on the device (no directory stamps stored)
// the whole directory comes first as a database from the file service
// (OrgConn::downloadOrgDb); a failed download leaves the stored data alone
// and the directory comes by pages. The directory step and the later ones
// (departments, links, system groups, robots, offline messages) are
// LoginChainHooks::startDirectorySync, by default OrgConn's directory sync
// (session/directory/org_conn.h), which ends with startOfflinePhase
// (offline_phase.h).
#pragma once

#include <functional>
#include <memory>

class conn;

namespace session {

class LoginChainHooks {
 public:
  virtual ~LoginChainHooks() = default;
  // The first synchronisation step (departments); the default is the
  // directory sync, then system groups, robots and offline messages.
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
