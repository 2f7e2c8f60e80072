// The offline phase of a login. After the directory steps the connection
// asks how many messages wait in the server's offline store (85/86), the
// receive road collects them instead of storing them one by one, and one
// completion per login stores the whole batch in one transaction, tells the
// screens in one notice (command 20), marks the session ready (state 4),
// sends again the own messages still sending, asks for missing group data,
// starts the check-time probe and only then acknowledges the batch (64).
//
// Rules the phase keeps:
// - A batch that did not commit is not acknowledged: the server keeps the
//   messages and sends them again at the next login.
// - Live messages stored during the phase keep their held-back notices;
//   they are announced with the batch in the command-20 list.
// - Every wait is bounded: the count answer (5 s request deadline), the
//   first message (30 s after the count), each next one (5 s after the
//   last handled). A server that announces more than it sends, or never
//   marks the end, is ended by the watchdog, which completes the phase.
// - The completion runs on the serial task queue, after every message
//   already queued there, and at most once per login (a stale trigger of an
//   earlier login does nothing).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/run_loop.h"
#include "session/offline_hooks.h"

class conn;

namespace session {

class OfflineMessages : public OfflineHooks, public std::enable_shared_from_this<OfflineMessages> {
 public:
  // A new phase begins (the count request is about to go out).
  void beginPhase();
  // Arms the watchdog for `seconds` unless every announced message has
  // arrived; then the completion is queued behind them instead.
  void processRcvOfflineMsgTimeout(conn& c, int seconds) override;
  // The count request had no answer in time.
  void offlineCountTimeout(conn& c) override;
  // Queues the completion of the current phase on the task queue.
  void sendRcvOfflineMsgFinishNotify(conn& c) override;
  // The watchdog's action.
  void rcvOfflineMsgTimeout(conn& c, uint64_t phase);
  void cancelOfflineMsgTimer();

 private:
  void complete(conn& c, uint64_t phase);
  bool everythingArrived(const conn& c) const;

  std::atomic<uint64_t> phase_{0};
  std::atomic<uint64_t> completed_phase_{0};
  std::atomic<uint64_t> count_answered_phase_{0};
  std::mutex timer_mutex_;
  std::shared_ptr<platform::Timer> timer_;
};

// Installs the phase as the connection's offline hooks.
std::shared_ptr<OfflineMessages> installOfflineMessages();

}  // namespace session
