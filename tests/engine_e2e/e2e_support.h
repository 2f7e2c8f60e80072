// Helpers of the end-to-end suite: the engine against the test IM server on
// loopback, under a manual clock.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

#include "engine/engine.h"
#include "imserver/server_pair.h"
#include "platform/clock.h"
#include "support/bounded_wait.h"
#include "support/test_support.h"

namespace e2e {

using namespace std::chrono_literals;
inline constexpr auto kWait = 3s;

// A packed record's field as a plain value (gtest takes its arguments by
// reference, which a misaligned field cannot bind to).
template <class T>
T copyOf(T value) {
  return value;
}

// One queue item as CLIENT_GetMessage delivers it.
struct Item {
  uint16_t command = 0;
  std::array<uint8_t, engine::kQueueItemBytes> bytes{};
  template <class T>
  T body() const {
    static_assert(sizeof(T) <= engine::kQueueBodyBytes);
    T t;
    std::memcpy(&t, bytes.data() + 2, sizeof t);
    return t;
  }
};

// Threads asleep on the manual clock, directly or through an engine waiter.
inline int clockSleepers(const platform::ManualClock& clock) {
  return clock.sleepers() + engine::Waiter::sleepers();
}

// Advances the manual clock by `step` whenever a thread sleeps on it, at
// most once per `gap` of real time, so the engine's retry waits and
// keep-alive ticks pass about a hundred times faster than real time while
// the server's own real-time pauses still fit into the engine's time-outs.
// A gap of 0 lets the clock run free.
class ClockPump {
 public:
  ClockPump(platform::ManualClock& clock, platform::Clock::Duration step,
            std::chrono::microseconds gap = 1000us)
      : clock_(clock) {
    thread_ = std::thread([this, step, gap] {
      while (!stop_) {
        if (clockSleepers(clock_) == 0) {
          std::this_thread::sleep_for(100us);
          continue;
        }
        clock_.advance(step);
        if (gap.count() > 0) {
          std::this_thread::sleep_for(gap);
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  ~ClockPump() {
    stop_ = true;
    thread_.join();
  }
  ClockPump(const ClockPump&) = delete;
  ClockPump& operator=(const ClockPump&) = delete;

 private:
  platform::ManualClock& clock_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

class EngineE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servers.start());
    ASSERT_TRUE(servers.im().writePublicKeyFile(keyPath()));
    CLIENT_SetKeyFilePath(keyPath().c_str());
  }
  void TearDown() override { servers.stop(); }

  std::filesystem::path keyPath() const { return dir / "rsa_public.key"; }
  imserver::ImServer& im() { return servers.im(); }

  std::unique_ptr<_ConnCB> newContext() {
    auto ctx = CLIENT_Init(0, (dir / "client").c_str());
    if (ctx) ctx->log->setEcho(false);
    return ctx;
  }

  // The engine calls of the test's thread are watched: one that does not
  // return within the limit ends the binary naming it.
  int connectByAccess(_ConnCB* ctx, int answerTimeoutSeconds = 5) {
    testsupport::Watchdog call("CLIENT_ConnectByAccess");
    return CLIENT_ConnectByAccess(ctx, "127.0.0.1", servers.access().port(), "demo", 0, "2.0.1", 2, 2,
                                  answerTimeoutSeconds, "", 0);
  }

  int sendLogin(_ConnCB* ctx, const char* account = "demo") {
    static const uint8_t kDevice[6] = {'m', 'a', 'c', 0, 0, 0};
    testsupport::Watchdog call("CLIENT_Login");
    return CLIENT_Login(ctx, account, "demo", 2, "1.01.001", kDevice, "");
  }

  // Polls the queue (real time) until an item of `command` arrives; items of
  // other commands are passed over. Stops early when the link is gone.
  std::optional<Item> waitItem(_ConnCB* ctx, uint16_t command, std::chrono::milliseconds limit = kWait) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    Item item;
    while (std::chrono::steady_clock::now() < deadline) {
      int r = CLIENT_GetMessage(ctx, item.bytes.data());
      if (r == 0) {
        std::memcpy(&item.command, item.bytes.data(), 2);
        if (item.command == command) return item;
        continue;
      }
      if (r != engine::kNoMessage) return std::nullopt;
      std::this_thread::sleep_for(1ms);
    }
    return std::nullopt;
  }

  // Polls until CLIENT_GetMessage reports the link gone; returns that code
  // (0 when it stayed up for the whole wait).
  int waitLinkGone(_ConnCB* ctx, std::chrono::milliseconds limit = kWait) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    uint8_t buffer[engine::kQueueItemBytes];
    while (std::chrono::steady_clock::now() < deadline) {
      int r = CLIENT_GetMessage(ctx, buffer);
      if (r < 0) return r;
      if (r == engine::kNoMessage) std::this_thread::sleep_for(1ms);
    }
    return 0;
  }

  // Connects straight to the IM port and logs in; the login answer.
  std::optional<_LoginAck> connectAndLogin(_ConnCB* ctx) {
    {
      testsupport::Watchdog call("CLIENT_ConnectServer");
      if (CLIENT_ConnectServer(ctx, "127.0.0.1", im().port(), 2) != 0) return std::nullopt;
    }
    if (sendLogin(ctx) != 0) return std::nullopt;
    auto item = waitItem(ctx, 22);
    if (!item) return std::nullopt;
    return item->body<_LoginAck>();
  }

  platform::ScopedManualClock clock;
  testsupport::TempDir dir;
  imserver::ServerPair servers;
};

}  // namespace e2e
