// I/O fault injection for the codec file layer: tests arm a fault so that
// the Nth read or write call (counted over every file the layer has open)
// fails as EIO or ENOSPC would, once or from then on.
#pragma once

#include <atomic>

namespace store::faults {

enum class Op { Read, Write, Any };
enum class Error { Eio, Enospc };

// Arms a fault: the nth matching call from now on (1 = the next one) fails.
// With sticky, every matching call after it fails too, until clear().
void failAt(Op op, long nth, Error error, bool sticky = true);
void clear();
// Whether an armed fault has fired since failAt.
bool triggered();

namespace detail {
extern std::atomic<bool> g_armed;
int checkArmed(Op op);
}  // namespace detail

// Called by the file layer before each read or write: 0 to go on, else the
// SQLite result code to answer. Unarmed, it is one test of a flag.
inline int check(Op op) {
  if (!detail::g_armed.load(std::memory_order_relaxed)) [[likely]] return 0;
  return detail::checkArmed(op);
}

}  // namespace store::faults
