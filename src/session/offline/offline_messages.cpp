#include "session/offline/offline_messages.h"

#include <any>
#include <chrono>
#include <cstdlib>

#include "engine/commands/session.h"
#include "platform/clock.h"
#include "session/command_handlers.h"
#include "session/conn.h"
#include "session/receipts/msg_conn.h"
#include "session/session_log.h"
#include "session/session_notifications.h"
#include "session/session_tunables.h"
#include "store/conv/orvix_dao.h"
#include "util/NotificationUtil.h"
#include "platform/checked_numbers.h"

namespace session {
namespace {

int64_t offlineNowSeconds() { return platform::Clock::current().wallMillis() / 1000; }

int64_t int64Of(const nlohmann::json& d, const char* key) {
  auto it = d.find(key);
  if (it == d.end()) return 0;
  if (it->is_number()) return platform::jsonInteger<int64_t>(*it, 0);
  if (it->is_string()) return platform::leadingInteger<long long>(it->get<std::string>(), 0LL);
  return 0;
}

// The acknowledgements of a committed batch, once per message (a message
// of several parts has one record per part), in the batch's order.
void addBatchAcks(const nlohmann::json& batch, std::vector<std::pair<int64_t, int32_t>>& acks) {
  for (const nlohmann::json& d : batch) {
    const int64_t msgId = int64Of(d, "rcv_msg_id");
    const auto netId = static_cast<int32_t>(int64Of(d, "rcv_net_id"));
    if (!acks.empty() && acks.back().first == msgId && acks.back().second == netId) continue;
    acks.emplace_back(msgId, netId);
  }
}

// The read-state syncs collected during the phase, applied once.
void applyCollectedReadSync(OrvixDAO& db) {
  const nlohmann::json entries = MsgConn::getConn()->takeMsgReadArray();
  if (entries.is_array() && !entries.empty()) db.updateMsgReadFlag(entries);
}

}  // namespace

void OfflineMessages::beginPhase() {
  cancelOfflineMsgTimer();
  ++phase_;
}

bool OfflineMessages::everythingArrived(const conn& c) const {
  const int32_t total = c.offlineMsgTotal.load();
  return total > 0 && c.curRcvOfflineMsgCount.load() >= total;
}

void OfflineMessages::processRcvOfflineMsgTimeout(conn& c, int seconds) {
  const uint64_t phase = phase_.load();
  count_answered_phase_ = phase;
  cancelOfflineMsgTimer();
  if (c.isOfflineMsgFinish.load() || completed_phase_.load() == phase) return;
  if (everythingArrived(c)) {
    // Every announced message is on the task queue: the completion goes
    // behind them (the last one normally completes first; then this does
    // nothing).
    sendRcvOfflineMsgFinishNotify(c);
    return;
  }
  if (seconds <= 0) seconds = kOfflineNextMessageSeconds;
  logf("-[conn processRcvOfflineMsgTimeout:] %d", seconds);
  std::weak_ptr<OfflineMessages> weak = weak_from_this();
  conn* target = &c;
  auto timer = platform::RunLoop::main().scheduleTimer(std::chrono::seconds(seconds), false, [weak, target, phase] {
    if (auto self = weak.lock()) self->rcvOfflineMsgTimeout(*target, phase);
  });
  std::lock_guard<std::mutex> lock(timer_mutex_);
  timer_ = std::move(timer);
}

void OfflineMessages::rcvOfflineMsgTimeout(conn& c, uint64_t phase) {
  if (phase != phase_.load()) return;
  if (!c.isOfflineMsgFinish.load() && !everythingArrived(c)) logf("%s,收取离线消息超时", "-[conn rcvOfflineMsgTimeout]");
  sendRcvOfflineMsgFinishNotify(c);
  cancelOfflineMsgTimer();
}

void OfflineMessages::cancelOfflineMsgTimer() {
  std::lock_guard<std::mutex> lock(timer_mutex_);
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void OfflineMessages::offlineCountTimeout(conn& c) {
  // A count that came just before its deadline fired started the phase's
  // own watchdog: this late deadline must not cut the delivery short.
  if (count_answered_phase_.load() == phase_.load()) return;
  logf("%s,离线消息数量请求超时", "-[conn requestTimeout]");
  sendRcvOfflineMsgFinishNotify(c);
}

void OfflineMessages::sendRcvOfflineMsgFinishNotify(conn& c) {
  const uint64_t phase = phase_.load();
  std::weak_ptr<OfflineMessages> weak = weak_from_this();
  conn* target = &c;
  c.addTaskToQueue([weak, target, phase] {
    if (auto self = weak.lock()) self->complete(*target, phase);
  });
}

void OfflineMessages::complete(conn& c, uint64_t phase) {
  if (phase != phase_.load() || c.isOfflineMsgFinish.load()) return;
  uint64_t expected = completed_phase_.load();
  if (expected == phase || !completed_phase_.compare_exchange_strong(expected, phase)) return;
  cancelOfflineMsgTimer();
  logf("%s", "-[conn sendRcvOfflineMsgFinishNotify]");
  auto db = OrvixDAO::getDatabase();

  if (c.userStatus.load() == 2) {
    // Offline before anything was stored: nothing is kept and nothing
    // acknowledged, so the server sends it all again.
    c.takeOfflineMsgArray();
    c.takeOffLineMsgs();
    c.takeOfflinePhaseAcks();
    applyCollectedReadSync(*db);
    c.isOfflineMsgFinish = true;
    loadDirectoryIntoMemory();
    c.setConnStatus(0);
    logf("保存离线消息完毕的时候，发现用户已经离线了，这时把离线消息清空");
    return;
  }

  const nlohmann::json batch = c.takeOfflineMsgArray();
  // The held-back notices of live messages come first in the list; the
  // store adds the records of the batch that it wrote.
  nlohmann::json notices = c.takeOffLineMsgs();
  bool committed = false;
  if (!batch.empty()) {
    committed = db->saveOfflineMsgs(batch);
    if (!committed) logf("离线消息保存失败(%zu条记录)，不发送应答，下次登录服务器会重发", batch.size());
  }
  // The store applies the read-state syncs of the phase with a batch it
  // wrote; without one they are applied here, so that no phase leaves
  // them unapplied.
  if (!committed) applyCollectedReadSync(*db);
  const nlohmann::json stored = c.takeOffLineMsgs();
  c.offlineMsgStoredCount = static_cast<int32_t>(stored.size());
  for (const auto& row : stored) notices.push_back(row);
  if (!notices.empty()) {
    logf("需要处理未发出通知的消息");
    auto object = std::make_shared<OrvixNotification>();
    object->cmdId = 20;
    NotificationUtil::getUtil().sendNotificationWithNameAndObjectAndUserInfo("CONVERSATION_NOTIFICATION",
                                                                            std::any(object), {{"offline_msgs", notices}});
  }
  logf("收取离线消息完毕，时间：%d", static_cast<int>(offlineNowSeconds() - c.connStartTime.load()));
  c.isOfflineMsgFinish = true;
  loadDirectoryIntoMemory();

  if (c.userStatus.load() == 2) {
    // Stored, but not acknowledged: the messages come again at the next
    // login, where the store refuses the copies and they are acknowledged.
    c.takeOfflinePhaseAcks();
    c.setConnStatus(0);
    postImNotification("RCV_OFFLINE_MSG_NOTIFICATION", 31);
    db->sendUnreadMsgNumNotification();
    logf("准备发送离线消息收取完成的通知时，发现用户已经离线了，这时修改状态为未连接");
    return;
  }

  // The own records still sending are taken before the session is ready:
  // one the user sends once it is ready must not go out twice.
  const auto sending = db->getAllSendingRecords();
  // Ready first, then the announcements, the resends and the requests.
  c.setConnStatus(4);
  postImNotification("RCV_OFFLINE_MSG_NOTIFICATION", 31);
  db->sendUnreadMsgNumNotification();
  int resent = 0;
  for (const auto& record : sending) {
    if (record && c.reSendMsg(*record)) ++resent;
  }
  logf("-[conn reSendUnsentMessages] %d sent again", resent);
  for (const std::string& groupId : db->selectConvNeedGetGroupInfo()) c.getGroupInfo(groupId);
  c.executeAfterSaveUserStatus();
  c.startCheckTimeThread();
  // Acknowledged last, and only what is stored: the copies of messages
  // stored before, then the batch once it committed.
  std::vector<std::pair<int64_t, int32_t>> acks = c.takeOfflinePhaseAcks();
  if (committed) addBatchAcks(batch, acks);
  c.startOfflineAcks(std::move(acks));
  c.offlineCompletionDone = true;
}

std::shared_ptr<OfflineMessages> installOfflineMessages() {
  auto phase = std::make_shared<OfflineMessages>();
  setOfflineHooks(phase);
  return phase;
}

}  // namespace session

namespace session {

void installOfflineHandlers() { installOfflineMessages(); }

}  // namespace session
