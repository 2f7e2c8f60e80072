// conn: the receive acknowledgements of the offline phase. They go out
// after the completion has stored the batch, on a thread of their own, so
// that the task queue stores live messages meanwhile; a logout, a kick or
// a dropped link ends them, and the server sends the rest again.
#include "engine/engine.h"
#include "engine/waiter.h"
#include "session/conn.h"
#include "session/session_log.h"
#include "session/session_tunables.h"
#include "session/thread_join.h"

using session::logf;

void conn::addOfflinePhaseAck(int64_t msgId, int32_t netId) {
  std::lock_guard<std::mutex> lock(offline_mutex_);
  offline_phase_acks_.emplace_back(msgId, netId);
}

std::vector<std::pair<int64_t, int32_t>> conn::takeOfflinePhaseAcks() {
  std::lock_guard<std::mutex> lock(offline_mutex_);
  return std::exchange(offline_phase_acks_, {});
}

void conn::startOfflineAcks(std::vector<std::pair<int64_t, int32_t>> acks) {
  if (acks.empty()) return;
  std::lock_guard<std::mutex> lock(threads_mutex_);
  if (offline_ack_thread_.joinable()) {
    // The sender of an earlier batch: it ends on its own (its link is
    // gone, or it is about to finish).
    if (offline_ack_thread_.get_id() == std::this_thread::get_id()) {
      offline_ack_thread_.detach();
    } else {
      offline_ack_thread_.join();
    }
  }
  {
    std::lock_guard<std::mutex> acksLock(offline_ack_mutex_);
    offline_acks_ = std::move(acks);
  }
  offline_acks_sent_ = 0;
  offline_ack_waiter_ = std::make_unique<engine::Waiter>();
  offline_ack_running_ = true;
  offline_ack_thread_ = std::thread([this] { offlineAckLoop(); });
}

conn::OfflineAckProgress conn::offlineAckProgress() const {
  OfflineAckProgress p;
  {
    std::lock_guard<std::mutex> lock(offline_ack_mutex_);
    p.total = offline_acks_.size();
  }
  p.sent = offline_acks_sent_.load();
  p.running = offline_ack_running_.load();
  return p;
}

void conn::stopOfflineAcks() {
  std::thread t;
  {
    std::lock_guard<std::mutex> lock(threads_mutex_);
    if (offline_ack_waiter_) offline_ack_waiter_->stop();
    t = std::move(offline_ack_thread_);
  }
  session::joinServingMain(t, offline_ack_running_);
}

void conn::offlineAckLoop() {
  std::vector<std::pair<int64_t, int32_t>> acks;
  {
    std::lock_guard<std::mutex> lock(offline_ack_mutex_);
    acks = offline_acks_;
  }
  logf("离线消息应答开始发送");
  size_t sent = 0;
  for (const auto& [msgId, netId] : acks) {
    // A closed link ends the sender: nothing runs on after a logout.
    if (offline_ack_waiter_->stopped() || userStatus.load() != 0 || getOnLineState() != 0) break;
    if (!sendRcvMsgAckWithMsgIdAndNetId(msgId, netId)) break;
    offline_acks_sent_ = ++sent;
    if (sent < acks.size() && !offline_ack_waiter_->sleepFor(session::kOfflineAckPause)) break;
  }
  if (sent == acks.size()) {
    logf("离线消息应答已经发送完毕");
  } else {
    logf("链接已断开，%zu条离线消息应答没有发送，服务器下次登录时会重发", acks.size() - sent);
  }
  offline_ack_running_ = false;
}
