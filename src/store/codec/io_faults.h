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

// Whether a fault is armed, as one open file of the layer sees it: each file
// keeps its own copy inside its state, so the test on every read and write
// touches the file rather than a global (on this machine every page of
// memory first touched after a system call costs a walk of the address
// tables). failAt and clear set every enlisted copy.
class ArmedFlag {
 public:
  ArmedFlag();   // enlisted, with the state in force
  ~ArmedFlag();  // delisted
  ArmedFlag(const ArmedFlag&) = delete;
  ArmedFlag& operator=(const ArmedFlag&) = delete;

  bool armed() const { return armed_.load(std::memory_order_relaxed); }

 private:
  friend struct ArmedFlags;
  std::atomic<bool> armed_{false};
  ArmedFlag* previous_ = nullptr;
  ArmedFlag* next_ = nullptr;
};

namespace detail {
int checkArmed(Op op);
}  // namespace detail

// Called before a read or write that is not an open file's (the key change
// writes the real files): 0 to go on, else the SQLite result code to answer.
int check(Op op);

// Called by the file layer before each read or write: 0 to go on, else the
// SQLite result code to answer. Unarmed, it is one test of the file's flag.
inline int check(const ArmedFlag& flag, Op op) {
  if (!flag.armed()) [[likely]] return 0;
  return detail::checkArmed(op);
}

}  // namespace store::faults
