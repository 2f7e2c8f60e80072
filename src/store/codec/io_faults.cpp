/*
 * Counts down matching I/O calls and answers an SQLite error code when the count runs out. failAt
 * lowers every flag, fills the shared atomics, then raises the global flag and each enlisted
 * file's copy. A caller tests one of those flags first and goes on to checkArmed, which filters by
 * operation and takes one off the count. The list of flags is changed and walked under a single
 * mutex.
 */
#include "store/codec/io_faults.h"

#include <atomic>
#include <mutex>

#include <sqlite3.h>

namespace store::faults {
namespace {

std::atomic<bool> fired{false};
std::atomic<long> remaining{0};
std::atomic<int> armed_op{0};
std::atomic<int> armed_error{0};
std::atomic<bool> armed_sticky{false};

// The armed error matters for writes alone: a failing read answers SQLITE_IOERR_READ even when
// Enospc was armed.
int codeFor(Op op) {
  if (op == Op::Read) return SQLITE_IOERR_READ;
  return static_cast<Error>(armed_error.load()) == Error::Enospc ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

std::atomic<bool> g_armed{false};

}  // namespace

// The enlisted flags of the open files, and the state they copy.
struct ArmedFlags {
  // Never destroyed: a file may still close while the program exits.
  static std::mutex& mutex() {
    static std::mutex* m = new std::mutex;
    return *m;
  }
  static ArmedFlag*& head() {
    static ArmedFlag* first = nullptr;
    return first;
  }
  // Sets the global state and every file's copy of it.
  static void set(bool armed) {
    std::lock_guard<std::mutex> lock(mutex());
    g_armed = armed;
    for (ArmedFlag* f = head(); f; f = f->next_) f->armed_.store(armed, std::memory_order_relaxed);
  }
};

ArmedFlag::ArmedFlag() {
  // Copying the state and joining the list under one lock means a concurrent set either has its
  // value copied here or finds this flag in its walk.
  std::lock_guard<std::mutex> lock(ArmedFlags::mutex());
  armed_.store(g_armed.load(), std::memory_order_relaxed);
  next_ = ArmedFlags::head();
  if (next_) next_->previous_ = this;
  ArmedFlags::head() = this;
}

ArmedFlag::~ArmedFlag() {
  std::lock_guard<std::mutex> lock(ArmedFlags::mutex());
  if (previous_) {
    previous_->next_ = next_;
  } else {
    ArmedFlags::head() = next_;
  }
  if (next_) next_->previous_ = previous_;
}

void failAt(Op op, long nth, Error error, bool sticky) {
  ArmedFlags::set(false);
  armed_op = static_cast<int>(op);
  armed_error = static_cast<int>(error);
  armed_sticky = sticky;
  remaining = nth < 1 ? 1 : nth;
  fired = false;
  ArmedFlags::set(true);
}

void clear() {
  ArmedFlags::set(false);
  fired = false;
}

bool triggered() { return fired.load(); }

int check(Op op) {
  if (!g_armed.load(std::memory_order_relaxed)) return 0;
  return detail::checkArmed(op);
}

int detail::checkArmed(Op op) {
  if (!g_armed.load()) return 0;
  auto want = static_cast<Op>(armed_op.load());
  if (want != Op::Any && want != op) return 0;
  if (fired.load()) return armed_sticky.load() ? codeFor(op) : 0;
  // fetch_sub answers the value before the subtraction: armed with 3, the calls see 3, 2 and 1,
  // and the third fails.
  if (remaining.fetch_sub(1) == 1) {
    fired = true;
    return codeFor(op);
  }
  return 0;
}

}  // namespace store::faults
