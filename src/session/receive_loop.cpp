// The message thread: the only reader of the engine's packet queue. It
// takes waiting records back to back, waits up to 50 ms for the next one
// when the queue is empty (and takes it as soon as it is queued), reports
// a lost link once and then polls once a second while the user is
// offline, and hands every record to the handler of its code.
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
      // A record queued during the wait is taken at once: a fixed pause
      // here would hold every message's acknowledgement up to 50 ms. A
      // stop (the thread's cancel) is seen at the end of the wait.
      withContext([](_ConnCB* ctx) {
        return CLIENT_WaitMessage(ctx, static_cast<int>(session::kReceiveIdleWait.count()));
      });
      continue;
    }
    uint16_t command = 0;
    std::memcpy(&command, buffer.data(), sizeof command);
    dispatch(command, buffer.data() + sizeof command);
  }
  msg_thread_running_ = false;
}

namespace session {

// The line the loop writes before it hands a record of these codes to its
// handler; the other handlers write their own, or none.
const char* receiveLoopLine(uint16_t command) {
  switch (command) {
    case 30: return "修改用户资料返回";
    case 34: return "取公司资料返回";
    case 46: return "获取员工资料返回";
    case 48: return "创建分组返回";
    case 49: return "创建分组通知";
    case 52: return "修改分组名称返回";
    case 53: return "分组名称修改通知";
    case 56: return "获取分组信息返回";
    case 58: return "添加分组成员返回";
    case 59: return "分组成员变化通知";
    case 62: return "发送消息返回";
    case 66: return "返回所有用户状态返回";
    case 71: return "广播通知";
    case 75: return "收到消息已读通知";
    case 90: return "收到主动退出群组应答";
    case 91: return "收到主动退出群组通知";
    case 95: return "收到用户资料修改通知";
    case 118: return "收到了用户级别同步应答";
    case 120: return "收到了用户业务同步应答";
    case 122: return "收到了用户地域同步应答";
    case 187: return "收到了消息已读通知";
    case 191: return "收到了机器人资料同步应答";
    default: return nullptr;
  }
}

bool dispatchReceived(conn& c, uint16_t command, const uint8_t* body) {
  // A code without a handler is dropped without a trace.
  if (!hasCommandHandler(command)) return false;
  if (const char* line = receiveLoopLine(command)) LogUtil::debug(line);
  return dispatchCommand(c, command, body);
}

}  // namespace session

void conn::dispatch(uint16_t command, const uint8_t* body) { session::dispatchReceived(*this, command, body); }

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
