/*
 * Hands out one write turn per connection by ticket, so that threads get it in order of arrival,
 * and counts ended transactions for begins that retry. Each turn lives in a map under one mutex.
 * Its entry appears with the first enter and goes when the last holder leaves with nobody queued,
 * so a missing entry means a free turn. Blocking enters wait on the condition variable; begins
 * that may give up sleep on the clock instead and must be woken separately.
 */
#include "store/transaction_gate.h"

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace store {
namespace {

std::atomic<uint64_t> g_ended{0};

// One connection's turn: its holder, how often it entered, and the tickets
// of the threads that wait, served in order.
struct Turn {
  std::thread::id holder;
  int depth = 0;
  // A turn is free when next equals serving. Example: A draws ticket 0 and enters, B draws 1 and
  // waits (next 2, serving 0); when A leaves, serving becomes 1 and B goes on.
  uint64_t next = 0;
  uint64_t serving = 0;
  // Run once the holder gives the turn back.
  std::vector<std::function<void()>> after;
};

std::mutex g_turns_mutex;
// Begins that wait for a turn on the clock (woken when a turn is freed).
std::atomic<int> g_clock_waiters{0};
std::condition_variable g_turn_changed;
std::map<sqlite3*, Turn> g_turns;

std::mutex g_pause_mutex;
std::atomic<bool> g_pause_set{false};
std::shared_ptr<BatchPause> g_pause;

}  // namespace

uint64_t transactionsEnded() { return g_ended.load(std::memory_order_acquire); }

void noteTransactionEnded() {
  // Counted before the wake, so a woken sleeper's condition already sees the new number.
  g_ended.fetch_add(1, std::memory_order_acq_rel);
  platform::Clock::current().wakeSleepers();
}

void pauseBeforeBeginRetry(uint64_t seen, std::chrono::seconds pause) {
  platform::Clock& clock = platform::Clock::current();
  clock.sleepUntil(clock.now() + pause, [seen] { return transactionsEnded() != seen; });
}

void enterWriteTurn(sqlite3* db) {
  if (!db) return;
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock<std::mutex> lock(g_turns_mutex);
  Turn& turn = g_turns[db];
  if (turn.depth > 0 && turn.holder == me) {
    ++turn.depth;
    return;
  }
  const uint64_t ticket = turn.next++;
  // The map's nodes stay where they are while other entries come and go.
  g_turn_changed.wait(lock, [&] { return turn.serving == ticket; });
  turn.holder = me;
  turn.depth = 1;
}

bool tryEnterWriteTurn(sqlite3* db) {
  if (!db) return true;
  const std::thread::id me = std::this_thread::get_id();
  std::lock_guard<std::mutex> lock(g_turns_mutex);
  Turn& turn = g_turns[db];
  if (turn.depth > 0 && turn.holder == me) {
    ++turn.depth;
    return true;
  }
  // A new entry has both at 0 and passes, so a refusal never leaves an empty entry behind.
  if (turn.next != turn.serving) return false;
  ++turn.next;
  turn.holder = me;
  turn.depth = 1;
  return true;
}

namespace {

void leaveTurn(sqlite3* db, bool any_holder) {
  if (!db) return;
  bool freed = false;
  std::vector<std::function<void()>> after;
  {
    std::lock_guard<std::mutex> lock(g_turns_mutex);
    auto it = g_turns.find(db);
    if (it == g_turns.end() || it->second.depth == 0) return;
    if (!any_holder && it->second.holder != std::this_thread::get_id()) return;
    Turn& turn = it->second;
    if (--turn.depth > 0) return;
    turn.holder = {};
    // Taken out under the lock, before the entry may be erased, but run after it is released: a
    // callback may itself enter a turn, and this mutex is not recursive.
    after.swap(turn.after);
    ++turn.serving;
    if (turn.serving == turn.next) {
      g_turns.erase(it);  // nobody waits: a later connection at this address starts afresh
      freed = true;
    } else {
      // All waiters share one condition variable, so all are woken; those whose ticket is not
      // served sleep again.
      g_turn_changed.notify_all();
    }
  }
  if (freed && g_clock_waiters.load() > 0) platform::Clock::current().wakeSleepers();
  for (auto& fn : after) fn();
}

}  // namespace

void leaveWriteTurn(sqlite3* db) { leaveTurn(db, false); }

void endTransactionTurn(sqlite3* db) { leaveTurn(db, !holdsWriteTurn(db)); }

void pauseForWriteTurn(sqlite3* db, uint64_t seen, std::chrono::seconds pause) {
  platform::Clock& clock = platform::Clock::current();
  // Raised before the condition first reads the map. A leaver erases its entry before it reads
  // this count, so either the sleeper sees the free turn or the leaver sees the sleeper.
  ++g_clock_waiters;
  clock.sleepUntil(clock.now() + pause, [db, seen] {
    if (transactionsEnded() != seen) return true;
    std::lock_guard<std::mutex> lock(g_turns_mutex);
    return g_turns.find(db) == g_turns.end();
  });
  --g_clock_waiters;
}

void afterWriteTurn(std::function<void()> fn) {
  if (!fn) return;
  {
    const std::thread::id me = std::this_thread::get_id();
    std::lock_guard<std::mutex> lock(g_turns_mutex);
    for (auto& [db, turn] : g_turns) {
      if (turn.depth > 0 && turn.holder == me) {
        turn.after.push_back(std::move(fn));
        return;
      }
    }
  }
  fn();
}

bool holdsWriteTurn(sqlite3* db) {
  std::lock_guard<std::mutex> lock(g_turns_mutex);
  auto it = g_turns.find(db);
  return it != g_turns.end() && it->second.depth > 0 && it->second.holder == std::this_thread::get_id();
}

size_t writeTurnWaiters(sqlite3* db) {
  std::lock_guard<std::mutex> lock(g_turns_mutex);
  auto it = g_turns.find(db);
  if (it == g_turns.end()) return 0;
  const Turn& turn = it->second;
  // The holder's own ticket is still counted in the difference: next 3, serving 0 and a holder
  // give 2 waiters. Between a leave and the next thread's waking, depth is 0 and nothing is
  // subtracted.
  return static_cast<size_t>(turn.next - turn.serving - (turn.depth > 0 ? 1 : 0));
}

void setBatchPauseForTesting(BatchPause pause) {
  std::lock_guard<std::mutex> lock(g_pause_mutex);
  g_pause = pause ? std::make_shared<BatchPause>(std::move(pause)) : nullptr;
  g_pause_set.store(g_pause != nullptr);
}

void batchPause(const char* batch, size_t statementsDone) {
  if (!g_pause_set.load(std::memory_order_relaxed)) return;
  std::shared_ptr<BatchPause> pause;
  {
    std::lock_guard<std::mutex> lock(g_pause_mutex);
    // The copy keeps the function alive while it runs outside the mutex, even if another is
    // installed meanwhile.
    pause = g_pause;
  }
  if (pause) (*pause)(batch, statementsDone);
}

}  // namespace store
