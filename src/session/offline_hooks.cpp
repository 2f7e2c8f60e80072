/*
 * Keeps the one installed hook object of the offline phase behind a mutex and supplies the default
 * behaviour, which ends the phase at once. Callers get their own shared pointer, so a hook
 * replaced during a call lives until that call returns. The default completion marks the phase
 * finished and loads the directory before it sets state 4.
 */
#include "session/offline_hooks.h"

#include <mutex>

#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_services.h"

namespace session {
namespace {

std::mutex& offlineHooksMutex() {
  static std::mutex m;
  return m;
}

// Callers hold offlineHooksMutex() while they use the returned reference, because setOfflineHooks
// replaces the pointer behind it.
std::shared_ptr<OfflineHooks>& installedOfflineHooks() {
  static std::shared_ptr<OfflineHooks> h = std::make_shared<OfflineHooks>();
  return h;
}

}  // namespace

void loadDirectoryIntoMemory() {
  auto dir = directoryConn();
  dir->getAllDeptId();
  dir->getAllEmpArray();
}

void OfflineHooks::processRcvOfflineMsgTimeout(conn&, int seconds) {
  logf("-[conn processRcvOfflineMsgTimeout:] %d", seconds);
}

void OfflineHooks::sendRcvOfflineMsgFinishNotify(conn& c) {
  logf("%s", "-[conn sendRcvOfflineMsgFinishNotify]");
  c.isOfflineMsgFinish = true;
  loadDirectoryIntoMemory();
  c.setConnStatus(4);
  c.startCheckTimeThread();
  c.reSendUnsentMessages();
  c.offlineCompletionDone = true;
}

std::shared_ptr<OfflineHooks> offlineHooks() {
  std::lock_guard<std::mutex> lock(offlineHooksMutex());
  return installedOfflineHooks();
}

void setOfflineHooks(std::shared_ptr<OfflineHooks> hooks) {
  std::lock_guard<std::mutex> lock(offlineHooksMutex());
  installedOfflineHooks() = hooks ? std::move(hooks) : std::make_shared<OfflineHooks>();
}

}  // namespace session
