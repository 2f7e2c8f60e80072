// The message thread: the only reader of the engine's packet queue. It
// takes waiting records back to back, sleeps 50 ms when the queue is
// empty, reports a lost link once and then polls once a second while the
// user is offline, and hands every record to the handler of its code.
#include <array>

#include "engine/engine.h"
#include "session/command_registry.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "session/thread_join.h"
#include "util/LogUtil.h"
#include "util/NotificationUtil.h"

using session::logf;

void conn::getMessage() {
  LogUtil::debug("-[conn getMessage]");
  std::array<uint8_t, engine::kQueueItemBytes> buffer{};
  while (true) {
    if (msg_thread_cancelled_.load()) {
      LogUtil::debug("退出收消息线程");
      break;
    }
    const int ret = withContext([&](_ConnCB* ctx) {
      // CLIENT_GetMessage answers "missing argument" without a context.
      return CLIENT_GetMessage(ctx, buffer.data());
    });
    if (ret == engine::kErrNotConnected && logout_sent_.load()) {
      LogUtil::debug("退出收消息线程");
      break;
    }
    if (ret < 0) {
      if (userStatus.load() == 2) {
        msg_waiter_->sleepFor(session::kReceiveOfflineWait);
        continue;
      }
      reportReceiveError(ret);
      continue;
    }
    if (ret == engine::kNoMessage) {
      msg_waiter_->sleepFor(session::kReceiveIdleWait);
      continue;
    }
    uint16_t command = 0;
    std::memcpy(&command, buffer.data(), sizeof command);
    dispatch(command, buffer.data() + sizeof command);
  }
  msg_thread_running_ = false;
}

void conn::dispatch(uint16_t command, const uint8_t* body) {
  if (!session::dispatchCommand(*this, command, body)) {
    logf("-[conn getMessage] cmd %u has no handler, dropped", static_cast<unsigned>(command));
  }
}

void conn::reportReceiveError(int result) {
  isKick = false;
  isDisable = false;
  const char* name = "NO_CONNECT_NOTIFICATION";
  switch (result) {
    case engine::kErrInvalidArgument: LogUtil::debug("-1，链接未初始化，显示手动链接按钮"); break;
    case engine::kErrNotConnected: LogUtil::debug("-2，链接断开，显示手动链接按钮"); break;
    case engine::kErrKicked:
      LogUtil::debug("-3，提示用户被离线");
      isKick = true;
      name = "noctiveOFFLINE";
      break;
    case engine::kErrForbidden:
      LogUtil::debug("-4，提示用户被禁用");
      isDisable = true;
      name = "USER_DISABLE_NOTIFICATION";
      break;
    default: logf("其它错误nRet is %d,显示手动链接按钮", result); break;
  }
  // Offline before the observers run, so that they see the new state.
  userStatus = 2;
  if (updateOwnStatus) updateOwnStatus(userId.get(), 2);
  setConnStatus(0);
  session::postNotification(name);
}

void conn::cancelMessageThread() { msg_thread_cancelled_ = true; }

void conn::stopMessageThread() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    msg_thread_cancelled_ = true;
    if (msg_waiter_) msg_waiter_->stop();
    t = std::move(msg_thread_);
  }
  session::joinServingMain(t, msg_thread_running_);
}

void conn::notifyMessage(const nlohmann::json& userInfo) {
  NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo(notificationName,
                                                                           std::any(notificationObject), userInfo);
}
