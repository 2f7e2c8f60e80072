/*
 * Keeps the one installed presence hook object behind a mutex, with defaults that only write a log
 * line, so presence can start its steps before their owners are installed. Callers get their own
 * shared pointer, which keeps a replaced hook alive until their call ends.
 */
#include "session/presence/presence_hooks.h"

#include <mutex>

#include "session/session_log.h"

namespace session {
namespace {

std::mutex& presenceHooksMutex() {
  static std::mutex m;
  return m;
}

std::shared_ptr<PresenceHooks>& installedPresenceHooks() {
  static std::shared_ptr<PresenceHooks> h = std::make_shared<PresenceHooks>();
  return h;
}

}  // namespace

void PresenceHooks::getRankInfo(conn&) { logf("%s", "-[conn getRankInfo] not installed"); }
void PresenceHooks::getEmployeeInfo(conn&) { logf("%s", "-[conn getEmployeeInfo:] not installed"); }
void PresenceHooks::syncEmpLogo(conn&) { logf("%s", "-[EmpLogoConn syncEmpLogo] not installed"); }
void PresenceHooks::sendUserDataSync(conn&, int dataType) {
  logf("-[UserDataConn sendUserDataSync:] %d not installed", dataType);
}

std::shared_ptr<PresenceHooks> presenceHooks() {
  std::lock_guard<std::mutex> lock(presenceHooksMutex());
  return installedPresenceHooks();
}

// A null argument installs a fresh default object, so presenceHooks() never returns null and
// callers use it unchecked.
void setPresenceHooks(std::shared_ptr<PresenceHooks> hooks) {
  std::lock_guard<std::mutex> lock(presenceHooksMutex());
  installedPresenceHooks() = hooks ? std::move(hooks) : std::make_shared<PresenceHooks>();
}

}  // namespace session
