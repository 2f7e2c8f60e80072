// The keep-alive cadence, driven one second at a time by the manual clock.
#include "e2e_support.h"

namespace e2e {
namespace {

// A keep-alive thread that wakes late can lose a tick and so delay a
// heartbeat, never bring one forward; the windows allow a few such ticks.
constexpr int kSlackTicks = 5;

class HeartbeatCadence : public EngineE2E {
 protected:
  // One keep-alive tick: once the thread sleeps, move the clock a second on
  // and give it a moment to wake.
  void tick() {
    auto limit = std::chrono::steady_clock::now() + kWait;
    while (engine::Waiter::sleepers() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    clock->advance(1s);
    auto woke = std::chrono::steady_clock::now() + 2ms;
    while (engine::Waiter::sleepers() > 0 && std::chrono::steady_clock::now() < woke) std::this_thread::yield();
    ++ticks_;
  }
  void tickUntil(int tick) {
    while (ticks_ < tick) this->tick();
  }
  // Heartbeats the server has seen so far: a check-time probe sent now is
  // read after every frame sent before it, so once the server has it, it has
  // them too.
  size_t heartbeatsSeen(_ConnCB* ctx) {
    auto limit = std::chrono::steady_clock::now() + kWait;
    while (engine::Waiter::sleepers() == 0 && std::chrono::steady_clock::now() < limit) std::this_thread::yield();
    EXPECT_EQ(CLIENT_CheckTime(ctx, static_cast<uint32_t>(++probes_)), 0);
    EXPECT_TRUE(im().requests().waitFor(83, kWait, probes_));
    return im().requests().count(27);
  }

  int ticks_ = 0;
  size_t probes_ = 0;
};

TEST_F(HeartbeatCadence, EveryNinetySecondsOrTheAliveIntervalWhenItIsLonger) {
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  // The initial interval of 30 seconds gives way to the 90-second minimum.
  tickUntil(89);
  EXPECT_EQ(heartbeatsSeen(ctx.get()), 0u);
  tickUntil(90 + kSlackTicks);
  EXPECT_EQ(heartbeatsSeen(ctx.get()), 1u);
  auto beat = im().requests().waitFor(27, kWait);
  ASSERT_TRUE(beat);
  EXPECT_EQ(beat->fields["userId"], 1001);
  EXPECT_EQ(beat->body.size() + 8, 12u);

  // An alive interval of 300 seconds stretches the next gap to 300.
  ASSERT_EQ(CLIENT_SetAliveInterval(ctx.get(), 300), 0);
  tickUntil(389);
  EXPECT_EQ(heartbeatsSeen(ctx.get()), 1u);
  tickUntil(390 + kSlackTicks);
  EXPECT_EQ(heartbeatsSeen(ctx.get()), 2u);

  // Answers of 0 are neither queued nor change the link.
  EXPECT_TRUE(ctx->connected);
  EXPECT_TRUE(ctx->loggedIn);
  auto item = waitItem(ctx.get(), 28, 50ms);
  EXPECT_FALSE(item);
  ctx = CLIENT_UnInit(std::move(ctx));
}

TEST_F(HeartbeatCadence, AnAliveIntervalOutOfRangeKeepsNinetySeconds) {
  auto ctx = newContext();
  ASSERT_EQ(CLIENT_SetAliveInterval(ctx.get(), 2000), 0);
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  tickUntil(89);
  EXPECT_EQ(heartbeatsSeen(ctx.get()), 0u);
  tickUntil(90 + kSlackTicks);
  EXPECT_EQ(heartbeatsSeen(ctx.get()), 1u);
  ctx = CLIENT_UnInit(std::move(ctx));
}

}  // namespace
}  // namespace e2e
