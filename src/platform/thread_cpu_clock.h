// A clock of the processor time the calling thread has used. A page's
// parse and its scripts are given up after so much work, measured here
// rather than on the wall: the same page then loads, or is stopped, alike on
// an idle device and on one busy with other work, and a hostile one is
// still stopped after the same amount of computing.
#pragma once

#include <time.h>

#include <chrono>

namespace platform {

struct ThreadCpuClock {
  using duration = std::chrono::nanoseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<ThreadCpuClock>;
  static constexpr bool is_steady = true;

  static time_point now() noexcept {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return time_point(std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec));
  }
};

}  // namespace platform
