// When the keep-alive thread sends a heartbeat. It ticks once a second; the
// heartbeat goes every max(90 s, alive interval) when the alive interval
// lies from 40 to 1,809 seconds, otherwise every 90 s. The first heartbeat
// comes one full interval after the connect.
#pragma once

#include <cstdint>

#include "engine/engine_config.h"

namespace engine {

class KeepAliveSchedule {
 public:
  // One tick; true when a heartbeat is due (the count then starts again).
  bool tick(int32_t alive_interval_s) {
    if (alive_interval_s / 10 >= kAliveIntervalMinSeconds / 10 &&
        alive_interval_s / 10 <= kAliveIntervalMaxSeconds / 10)
      interval_s_ = alive_interval_s;
    ++ticks_;
    if (ticks_ < interval_s_ || ticks_ < kHeartbeatMinSeconds) return false;
    ticks_ = 0;
    return true;
  }

 private:
  int32_t interval_s_ = kKeepAliveFirstIntervalSeconds;
  uint16_t ticks_ = 0;
};

}  // namespace engine
