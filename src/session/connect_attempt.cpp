// One connection attempt on a thread of its own: initConn, then the login
// request. At most one attempt runs: the check for state 1 and the move to
// state 1 are one step.
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/thread_join.h"
#include "util/LogUtil.h"

bool conn::startConnectAttempt(bool automatic) {
  auto manager = session::sessionManager();
  if (automatic) {
    LogUtil::debug("-[NetManger autoLogin]，自动登录");
    if (!manager->needAutoConnect()) return false;
  } else if (!manager->isNetworkOk()) {
    return false;
  }
  if (connStatus() == 4 || userStatus.load() == 0) {
    LogUtil::debug("用户在线,return");
    sendTormiLoginNotification(0);
    return false;
  }
  session::postNotification("CONNECTING_NOTIFICATION");
  // A failed exchange reloads current, so the test for 1 runs again on the fresh value: of two
  // callers that both read 0, one stores 1 and the other then sees 1 and returns.
  int current = conn_status_.load();
  do {
    if (current == 1) {
      LogUtil::debug("current is connecting ,return");
      return false;
    }
  } while (!conn_status_.compare_exchange_weak(current, 1));
  setConnStatus(1);
  std::thread previous;
  {
    // The old thread is moved out under the lock but joined after releasing it. It has to be
    // joined, since assigning over a joinable std::thread terminates the program.
    std::lock_guard<std::mutex> lock(threads_mutex_);
    previous = std::move(attempt_thread_);
  }
  session::joinServingMain(previous, attempt_running_);  // a finished attempt
  std::lock_guard<std::mutex> lock(threads_mutex_);
  // Set before the thread starts; set afterwards, it could overwrite the false that a quickly
  // finished attempt has already written.
  attempt_running_ = true;
  attempt_thread_ = std::thread([this] {
    runConnectAttempt();
    attempt_running_ = false;
  });
  return true;
}

void conn::runConnectAttempt() {
  if (!initConn()) {
    setConnStatus(0);
    session::postNotification("NO_CONNECT_NOTIFICATION");
    return;
  }
  if (forceUpdate.load()) {
    setConnStatus(0);
    session::postNotification("NO_CONNECT_NOTIFICATION");
    session::sessionManager()->forceUpdateDemanded();
    return;
  }
  // When loginAndPasswd succeeds, the state is left as it is; only the failing paths put it back
  // to 0 here.
  if (!loginAndPasswd()) {
    setConnStatus(0);
    session::postNotification("NO_CONNECT_NOTIFICATION");
  }
}

void conn::waitForConnectAttempt() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    t = std::move(attempt_thread_);
  }
  session::joinServingMain(t, attempt_running_);
}
