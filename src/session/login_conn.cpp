/*
 * Handles the login answer of the server and decides whether the session goes on. The handler for
 * command 22 measures the connect time and passes the record to processLoginAck, which either
 * reports a refusal and resets the connection status, or records the user and calls the accepted
 * handler. The handler is shared between threads under a mutex. The previous user's database has
 * to be closed before "LOGIN" 1 is posted.
 */
#include "session/login_conn.h"

#include <cstdlib>
#include <cstring>

#include "platform/checked_numbers.h"
#include "platform/clock.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/conn_result.h"
#include "session/directory/directory_memory.h"
#include "session/offline_hooks.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "store/conv/orvix_dao.h"
#include "util/LogUtil.h"
#include "util/UserDefaults.h"

using session::logf;

namespace session {

namespace {

// Another user than the last one on this device: the previous user's
// database is closed before the screens hear of the new login, so none of
// them reads the old user's data as the new user's.
void closeDatabaseOfAnotherUser(uint32_t userId) {
  auto last = UserDefaults::getLastUserId();
  auto db = OrvixDAO::getDatabase();
  // Ids are compared as 64-bit numbers, so a 32-bit unsigned id above the signed range still
  // compares correctly. With no recorded user, or the same one, there is nothing to close.
  if (!last || last->empty() || platform::leadingInteger<long long>(*last, 0LL) == static_cast<long long>(userId)) return;
  // Closes only a database that is open for the recorded last user; an empty id, or that of
  // someone else, is left alone.
  if (db->lastUserId().empty() || db->lastUserId() != *last) return;
  logf("更换了用户，关闭之前用户的数据库");
  db->closeSqliteDatabase();
  // The empty id makes the post-login chain see a different user and open the new database.
  db->setLastUserId("");
  connDirectory()->reset();
}

}  // namespace

std::string loginAckText(const tagLV255& text) { return std::string(text.text, strnlen(text.text, sizeof text.text)); }

void installLoginHandlers() {
  registerCommandHandler(22, [](conn& c, const uint8_t* body) {
    const int64_t now = platform::Clock::current().wallMillis() / 1000;
    // The difference has to be logged before connStartTime is overwritten; from here on that field
    // holds the time of the answer, in seconds.
    logf("连接成功，收到登录应答，时间：%d", static_cast<int>(now - c.connStartTime.load()));
    c.connStartTime = now;
    LogUtil::debug("登录返回");
    c.isOfflineMsgFinish = false;
    const auto ack = bodyAs<_LoginAck>(body);
    LoginConn::getConn()->processLoginAck(c, ack);
  });
}

}  // namespace session

std::shared_ptr<LoginConn> LoginConn::getConn() {
  static std::shared_ptr<LoginConn> shared = std::make_shared<LoginConn>();
  return shared;
}

void LoginConn::setAcceptedHandler(AcceptedHandler handler) {
  std::lock_guard<std::mutex> lock(mutex_);
  accepted_ = std::move(handler);
}

void LoginConn::processLoginAck(conn& c, const _LoginAck& ack) {
  c.stopTimeoutTimer(session::RequestKind::Login);
  c.isInvalidPassword = false;
  const int result = ack.result;
  c.sendTormiLoginNotification(result);
  if (result != 0) {
    if (result == 12) c.isDisable = true;
    // Cleared above for each answer, so the flag describes the latest login only.
    if (result == 3) c.isInvalidPassword = true;
    logf("登录返回失败，停止收消息线程 %d", result);
    c.setConnStatus(0);
    const ConnResult refusal(result, session::loginAckText(ack.message));
    session::postImNotification("LOGIN", 2, {{"RESULT", refusal.toJson()}});
    return;
  }
  UserDefaults::setLogoutFlag(false);
  const uint32_t user = ack.userId;
  logf("%s user id is %d", "-[LoginConn processLoginAck:]", static_cast<int>(user));
  c.userId = std::to_string(user);
  // The server clock first: everything after the login is stamped with it.
  c.saveServerTime(ack.stamps.serverTime);
  session::closeDatabaseOfAnotherUser(user);
  session::postImNotification("LOGIN", 1);
  c.lastGetUserStateListTime = c.getCurrentTime();
  c.lastSendCheckTimeCmdTime = c.getCurrentTime();
  // Set before the handler runs, because the chain reads userStatus after a failed download to
  // tell whether it should go on.
  c.userStatus = 0;
  AcceptedHandler handler;
  {
    // The handler is copied under the lock and called after its release. It runs the whole chain,
    // and a call to setAcceptedHandler from inside it would otherwise deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    handler = accepted_;
  }
  if (handler) {
    handler(c, ack);
  } else {
    session::offlineHooks()->sendRcvOfflineMsgFinishNotify(c);
  }
}
