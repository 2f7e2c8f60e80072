/*
 * Keeps the one installed session manager object and supplies the default connect decisions.
 * sessionManager hands out a shared pointer copied under the mutex, so hooks still in use survive
 * a replacement by setSessionManager.
 */
#include "session/session_manager_hooks.h"

#include <mutex>

#include "session/conn.h"
#include "session/session_log.h"
#include "util/UserDefaults.h"

namespace session {
namespace {

std::mutex& sessionManagerHooksMutex() {
  static std::mutex m;
  return m;
}

// Returns a reference to the shared slot, so callers must hold sessionManagerHooksMutex while they
// use it.
std::shared_ptr<SessionManagerHooks>& installedSessionManager() {
  static std::shared_ptr<SessionManagerHooks> h = std::make_shared<SessionManagerHooks>();
  return h;
}

}  // namespace

bool SessionManagerHooks::needAutoConnect() {
  auto c = conn::getConn();
  // isAppActive and isNetworkOk are virtual: a subclass that overrides just these still changes
  // this answer.
  const bool yes = isAppActive() && !c->isKick.load() && !c->isDisable.load() && !c->isInvalidPassword.load() &&
                   isNetworkOk() && !UserDefaults::isLogout() && !c->forceUpdate.load();
  logf("%s,%s", "-[NetManger needAutoConnect]", yes ? "YES" : "NO");
  return yes;
}

void SessionManagerHooks::connCheckTimeout() {
  logf("%s", "-[NetManger connCheckTimeout]");
  auto c = conn::getConn();
  // Status 1 means an attempt is running; returning here keeps its state from being reset and a
  // second one from starting.
  if (c->connStatus() == 1) {
    logf("%s,isLinking return", "-[NetManger connCheckTimeout]");
    return;
  }
  c->userStatus = 2;
  c->setConnStatus(0);
  c->startConnectAttempt(/*automatic=*/true);
}

std::shared_ptr<SessionManagerHooks> sessionManager() {
  std::lock_guard<std::mutex> lock(sessionManagerHooksMutex());
  return installedSessionManager();
}

void setSessionManager(std::shared_ptr<SessionManagerHooks> hooks) {
  std::lock_guard<std::mutex> lock(sessionManagerHooksMutex());
  installedSessionManager() = hooks ? std::move(hooks) : std::make_shared<SessionManagerHooks>();
}

}  // namespace session
