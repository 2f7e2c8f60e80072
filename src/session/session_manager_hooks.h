// What the connection object asks of the session manager: whether the
// network is up and of which kind, whether the application is active,
// whether it may connect on its own, and the reconnect after a failed
// connection check. The session manager installs its own subclass; until
// then the defaults below answer (network up on Wi-Fi, application active)
// and a failed check reconnects through conn's own connection attempt.
#pragma once

#include <memory>

namespace session {

class SessionManagerHooks {
 public:
  virtual ~SessionManagerHooks() = default;

  virtual bool isNetworkOk() const { return true; }
  // 0 Wi-Fi, 1 mobile data.
  virtual int netType() const { return 0; }
  virtual bool isAppActive() const { return true; }
  // True only while the application is active, the network is up, the
  // stored logout flag is clear, and the user was neither pushed off,
  // disabled nor refused for a wrong password, and no forced upgrade waits.
  virtual bool needAutoConnect();
  // The connection check failed: unless an attempt is running, the user
  // goes offline (state 0) and an automatic login starts on its own thread.
  virtual void connCheckTimeout();
  // The foreground probe was answered.
  virtual void stopConnCheckTimer() {}
  // The access answer demanded an upgrade (called on the attempt's thread).
  virtual void forceUpdateDemanded() {}
};

std::shared_ptr<SessionManagerHooks> sessionManager();
// nullptr restores the defaults.
void setSessionManager(std::shared_ptr<SessionManagerHooks> hooks);

}  // namespace session
