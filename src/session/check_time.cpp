// The check-time probe: a thread that sends command 83 every 30 and 60
// seconds in turn while the application is active and the state is 4, and
// reconnects through the session manager when a probe cannot be sent or its
// answer does not come within 15 seconds; the foreground probe; and the
// unread total sent when the application goes to the background.
#include <chrono>

#include "engine/engine.h"
#include "platform/clock.h"
#include "platform/run_loop.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_tunables.h"
#include "session/thread_join.h"
#include "util/LogUtil.h"

using session::logf;

namespace {

uint32_t deviceSeconds() { return static_cast<uint32_t>(platform::Clock::current().wallMillis() / 1000); }

}  // namespace

void conn::startCheckTimeThread() {
  std::lock_guard<std::mutex> lock(threads_mutex_);
  if (shut_down_ || check_time_running_.load()) return;
  if (check_time_thread_.joinable()) {
    if (check_time_thread_.get_id() == std::this_thread::get_id()) {
      check_time_thread_.detach();
    } else {
      check_time_thread_.join();  // its body has returned
    }
  }
  check_time_cancelled_ = false;
  check_time_waiter_ = std::make_unique<engine::Waiter>();
  check_time_running_ = true;
  check_time_thread_ = std::thread([this] { sendCheckTime(); });
}

void conn::stopCheckTimeThread() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    check_time_cancelled_ = true;
    if (check_time_waiter_) check_time_waiter_->stop();
    t = std::move(check_time_thread_);
  }
  session::joinServingMain(t, check_time_running_);
}

void conn::sendCheckTime() {
  while (!check_time_cancelled_.load()) {
    if (session::sessionManager()->isAppActive()) {
      if (connStatus() == 4) {
        const uint32_t serial = deviceSeconds();
        checkTimeSerial = serial;
        logf("%s 线程检查和服务器的连接是否正常", "-[conn sendCheckTime]");
        // Armed before the probe goes out: an answer that comes back at
        // once must find the timer to stop, not be followed by it.
        armCheckTimeTimer();
        const int ret = withContext([serial](_ConnCB* ctx) {
          return ctx ? CLIENT_CheckTime(ctx, serial) : engine::kErrInvalidArgument;
        });
        if (ret != 0) {
          stopCheckTimeTimer();
          auto hooks = session::sessionManager();
          if (hooks->needAutoConnect()) {
            logf("%s,发checktime指令失败，退出线程，并自动重连", "-[conn sendCheckTime]");
            hooks->connCheckTimeout();
          }
          break;
        }
      } else {
        LogUtil::debug("IM还没有就绪，不发检测指令");
      }
    }
    checkTimeInterval = checkTimeInterval.load() == session::kCheckTimeFirstIntervalSeconds
                            ? session::kCheckTimeSecondIntervalSeconds
                            : session::kCheckTimeFirstIntervalSeconds;
    check_time_waiter_->sleepFor(std::chrono::seconds(checkTimeInterval.load()));
  }
  check_time_running_ = false;
}

void conn::armCheckTimeTimer() {
  auto timer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(session::kCheckTimeAnswerTimeoutSeconds),
                                                       false, [this] { checkTimeTimeout(); });
  std::lock_guard<std::mutex> lock(check_timer_mutex_);
  if (check_time_timer_) check_time_timer_->invalidate();
  check_time_timer_ = std::move(timer);
}

bool conn::awaitsCheckTimeAnswer() const {
  std::lock_guard<std::mutex> lock(check_timer_mutex_);
  return check_time_timer_ != nullptr;
}

void conn::stopCheckTimeTimer() {
  std::lock_guard<std::mutex> lock(check_timer_mutex_);
  if (check_time_timer_) check_time_timer_->invalidate();
  check_time_timer_.reset();
}

void conn::checkTimeTimeout() {
  {
    std::lock_guard<std::mutex> lock(check_timer_mutex_);
    check_time_timer_.reset();
  }
  auto hooks = session::sessionManager();
  if (hooks->needAutoConnect()) {
    logf("%s,check time 失败，自动重连", "-[conn checkTimeTimeout]");
    hooks->connCheckTimeout();
  }
}

int conn::sendConnCheckCmd() {
  if (connStatus() != 4) return 2;
  const int32_t now = getCurrentTime();
  if (now - lastSendCheckTimeCmdTime.load() < session::kForegroundProbeMinGapSeconds) return 2;
  const uint32_t serial = deviceSeconds();
  activeCheckTimeSerial = serial;
  // State 3 before the probe goes out, as the periodic probe arms its
  // timer first: an answer handled before the send returns must find it
  // and bring back state 4, not be followed by it.
  const int32_t previousProbe = lastSendCheckTimeCmdTime.exchange(now);
  setConnStatus(3);
  const int ret = withContext([this, serial](_ConnCB* ctx) {
    if (!ctx) return engine::kErrInvalidArgument;
    return sendForegroundProbe ? sendForegroundProbe(ctx, serial) : CLIENT_CheckTime(ctx, serial);
  });
  if (ret != 0) {
    // Not sent: nothing changed (the caller reconnects).
    lastSendCheckTimeCmdTime = previousProbe;
    if (connStatus() == 3) setConnStatus(4);
    return 1;
  }
  return 0;
}

bool conn::putUnreadMsgCountToServer() {
  const int count = unreadCountSource ? unreadCountSource() : 0;
  const int ret = withContext([count](_ConnCB* ctx) {
    return ctx ? CLIENT_SendUnreadCount(ctx, static_cast<uint32_t>(count)) : engine::kErrInvalidArgument;
  });
  if (ret != 0) return false;
  logf("%s,unread msg count is %d", "-[conn putUnreadMsgCountToServer]", count);
  return true;
}
