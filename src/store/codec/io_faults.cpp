#include "store/codec/io_faults.h"

#include <atomic>

#include <sqlite3.h>

namespace store::faults {
namespace {

std::atomic<bool> fired{false};
std::atomic<long> remaining{0};
std::atomic<int> armed_op{0};
std::atomic<int> armed_error{0};
std::atomic<bool> armed_sticky{false};

int codeFor(Op op) {
  if (op == Op::Read) return SQLITE_IOERR_READ;
  return static_cast<Error>(armed_error.load()) == Error::Enospc ? SQLITE_FULL : SQLITE_IOERR_WRITE;
}

}  // namespace

namespace detail {
std::atomic<bool> g_armed{false};
}  // namespace detail

using detail::g_armed;

void failAt(Op op, long nth, Error error, bool sticky) {
  g_armed = false;
  armed_op = static_cast<int>(op);
  armed_error = static_cast<int>(error);
  armed_sticky = sticky;
  remaining = nth < 1 ? 1 : nth;
  fired = false;
  g_armed = true;
}

void clear() {
  g_armed = false;
  fired = false;
}

bool triggered() { return fired.load(); }

int detail::checkArmed(Op op) {
  if (!g_armed.load()) return 0;
  auto want = static_cast<Op>(armed_op.load());
  if (want != Op::Any && want != op) return 0;
  if (fired.load()) return armed_sticky.load() ? codeFor(op) : 0;
  if (remaining.fetch_sub(1) == 1) {
    fired = true;
    return codeFor(op);
  }
  return 0;
}

}  // namespace store::faults
