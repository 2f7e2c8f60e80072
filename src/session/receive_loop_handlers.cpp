// The codes the receive loop answers itself, and the answers it only logs.
#include "engine/engine.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session/messages/app_platform_push.h"
#include "session/messages/public_service_push.h"
#include "session/conn.h"
#include "session/offline_hooks.h"
#include "session/session_log.h"
#include "session/session_manager_hooks.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "platform/run_loop.h"
#include "util/LogUtil.h"
#include "util/UserDefaults.h"

namespace session {
namespace {

// A zero-terminated text at the start of a body (at most the body).
std::string bodyText(const uint8_t* body) {
  const char* text = reinterpret_cast<const char*>(body);
  return std::string(text, strnlen(text, engine::kQueueBodyBytes));
}

// The handler keeps only the pointer, so the line must outlive the registration; string literals
// do.
void logOnly(uint16_t command, const char* line) {
  registerCommandHandler(command, [line](conn&, const uint8_t*) { LogUtil::debug(line); });
}

// The format must hold exactly one %d, and like the line above it is kept by pointer. The first
// four bytes of the body are logged as a signed number.
void logValue(uint16_t command, const char* format) {
  registerCommandHandler(command, [format](conn&, const uint8_t* body) {
    logf(format, static_cast<int>(bodyAs<uint32_t>(body)));
  });
}

// Two kinds of check can be waiting, each with its own serial. An answer to the timed check stops
// its timer; an answer to the foreground check proves that the link still works. A late answer
// that matches neither serial is only logged.
void onCheckTimeAnswer(conn& c, const uint8_t* body) {
  const auto ack = bodyAs<engine::CheckTimeAck>(body);
  const uint32_t serial = ack.serial;
  logf("收到checktime应答,%d", static_cast<int>(serial));
  if (serial == c.checkTimeSerial.load()) {
    c.stopCheckTimeTimer();
  } else if (serial == c.activeCheckTimeSerial.load()) {
    // 4 is the state StatusConn::getStatus asks for before it sends, so presence queries can go
    // out again from here.
    c.setConnStatus(4);
    LogUtil::debug("由后台进入前台，通过checkTime检测网络");
    c.getUserStateList(true);
    sessionManager()->stopConnCheckTimer();
  }
}

// The answer opens the offline phase. With messages to come, the wait for the first one is set up
// on the main thread, and the message thread blocks until that is done. With a count of 0 no
// message would ever end the phase, so it is finished at once.
void onOfflineCount(conn& c, const uint8_t* body) {
  const uint32_t count = bodyAs<engine::OfflineCountAck>(body).count;
  c.stopTimeoutTimer(RequestKind::GetOfflineMsgNum);
  logf("收到离线消息总数,%d", static_cast<int>(count));
  // Stored before either hook runs, so that the hooks find the new total.
  c.offlineMsgTotal = static_cast<int32_t>(count);
  auto hooks = offlineHooks();
  if (count != 0) {
    platform::performOnMain([&c, hooks] { hooks->processRcvOfflineMsgTimeout(c, kOfflineFirstMessageSeconds); }, /*wait=*/true);
  } else {
    hooks->sendRcvOfflineMsgFinishNotify(c);
  }
}

void onReceiveFlagAnswer(conn&, const uint8_t* body) {
  const auto ack = bodyAs<engine::ConvRecvFlagAck>(body);
  // The length is bounded by the field, because an id that fills it has no terminating zero.
  const std::string convId(ack.conversationId, strnlen(ack.conversationId, sizeof ack.conversationId));
  const int32_t result = ack.result;
  postNotification("SET_CONV_RCV_MSG_FLAG_NOTIFICATION", {{"conv_id", convId}, {"result_code", std::to_string(result)}});
}

void onCleanOrgPush(conn&, const uint8_t* body) {
  const int32_t stamp = static_cast<int32_t>(bodyAs<engine::CleanOrgNotice>(body).timestamp);
  logf("收到了全量更新通讯录的通知,对应的时间戳是%d", stamp);
  // The notification goes out only when the stamp was saved; a push that was already handled ends
  // in the log line below.
  if (UserDefaults::saveCleanOrgTimestamp(stamp)) {
    logf("保存通讯录全量更新时间戳%d 并发出处理通知", stamp);
    postNotification("CLEAN_ORG_NOTIFICATION", {{"clean_org_timestamp", stamp}});
  } else {
    LogUtil::debug("已经处理过此通知，不再重复处理");
  }
}

}  // namespace

void installReceiveLoopHandlers() {
  // Only sets the flag: this handler runs on the message thread, which can't join itself. The loop
  // sees the flag at its next pass and ends.
  registerCommandHandler(24, [](conn& c, const uint8_t*) { c.cancelMessageThread(); });
  // An empty handler still counts as one, so dispatchReceived treats the code as handled instead
  // of dropping it as unknown.
  registerCommandHandler(28, [](conn&, const uint8_t*) {});
  registerCommandHandler(84, onCheckTimeAnswer);
  registerCommandHandler(86, onOfflineCount);
  registerCommandHandler(114, onReceiveFlagAnswer);
  registerCommandHandler(192, onCleanOrgPush);
  registerCommandHandler(104, [](conn& c, const uint8_t* body) {
    logf("日程提醒应答  aszScheduleID- %d", static_cast<int>(bodyAs<uint32_t>(body)));
    // Must be set before notifyMessage, which sends under whatever name the connection holds at
    // that moment.
    c.notificationName = "HELPER_MESSAGE_NOTIFICATION";
    c.notifyMessage(nullptr);
  });
  // Pushes whose text is logged; public-service messages, the app list and
  // app notices are stored.
  // The texts are made on the thread; storing them waits its turn on the
  // task queue behind the chat messages received before them.
  registerCommandHandler(98, [](conn& c, const uint8_t* body) {
    // The body points into the receive loop's buffer, which the next record overwrites, so a
    // queued task needs its own copy of the text.
    std::string text = bodyText(body);
    logf("public service is %zu bytes", text.size());
    c.addTaskToQueue([text = std::move(text)] { savePublicServicePush(text); });
  });
  registerCommandHandler(100, [](conn&, const uint8_t*) {});
  registerCommandHandler(101, [](conn&, const uint8_t* body) { logf("ps msg is %zu bytes", bodyText(body).size()); });
  registerCommandHandler(171, [](conn& c, const uint8_t* body) {
    std::string text = bodyText(body);
    logf("收到开放平台下发同步应用 %zu bytes", text.size());
    c.addTaskToQueue([text = std::move(text)] { saveAppListPush(text); });
  });
  // The token itself stays out of the log.
  registerCommandHandler(173, [](conn&, const uint8_t* body) {
    logf("收到开放平台的token通知 %zu bytes", bodyText(body).size());
  });
  // An app's notice follows its app list on the same queue.
  registerCommandHandler(174, [](conn& c, const uint8_t* body) {
    std::string text = bodyText(body);
    // Logged before the task is queued, because the move leaves text without its content.
    logf("收到开放平台推送通知 %zu bytes", text.size());
    c.addTaskToQueue([text = std::move(text)] { saveAppNoticePush(text); });
  });
  logOnly(94, "头像变更后发给最近联系人应答");
  logValue(103, "创建日程提醒应答  %d");
  logValue(110, "删除日程应答  %d");
  logValue(111, "删除日程发起人  %d");
  registerCommandHandler(116, [](conn&, const uint8_t* body) {
    // Read as a signed byte, so that 0xFF is logged as -1 and not as 255.
    logf("收到设置未读消息数应答,%d", static_cast<int>(static_cast<int8_t>(body[0])));
  });
  // Special-list pushes: the permission store's step takes them over.
  registerCommandHandler(131, [](conn&, const uint8_t*) {});
  registerCommandHandler(132, [](conn&, const uint8_t*) {});
}

}  // namespace session
