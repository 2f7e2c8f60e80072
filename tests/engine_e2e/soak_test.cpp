// Forced disconnects at random points while messages are being sent: after
// each reconnect the session works again, and the engine never sends the
// server a broken frame.
#include <random>

#include "e2e_support.h"

namespace e2e {
namespace {

constexpr int kCycles = 200;

TEST_F(EngineE2E, SessionsResumeAfterTwoHundredForcedDisconnects) {
  // Free-running clock: nothing here waits on the server in real time, and a
  // link broken in mid-frame is only noticed by a failing heartbeat.
  ClockPump pump(clock.clock(), 1s, 50us);
  std::mt19937 random(20260101);
  const std::vector<uint8_t> content = [] {
    std::vector<uint8_t> c(10 + 5, 0);
    std::memcpy(c.data() + 10, "hello", 5);
    return c;
  }();
  uint32_t now = 1375100001;
  int kinds[5] = {0, 0, 0, 0, 0};
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    auto ctx = newContext();
    ASSERT_TRUE(ctx);
    auto ack = connectAndLogin(ctx.get());
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->result, 0);
    // The session is back: a message goes through and is acknowledged.
    uint64_t id = CLIENT_NewMsgId(1001, 2, now);
    ASSERT_EQ(CLIENT_SendSMSEx(ctx.get(), 1002, 0, content.data(), static_cast<uint16_t>(content.size()), id, now,
                               0, 0, 0, 0, 0),
              0);
    auto sent = waitItem(ctx.get(), 62);
    ASSERT_TRUE(sent);
    EXPECT_EQ(copyOf(sent->body<_SendMSGAck>().messageId), id);

    // Keep sending while the server breaks the link at a random point.
    std::atomic<bool> stop{false};
    testsupport::TestThread sender("keeps sending while the link breaks", [&] {
      for (int i = 0; i < 50 && !stop; ++i) {
        CLIENT_SendSMSEx(ctx.get(), 1002, 0, content.data(), static_cast<uint16_t>(content.size()),
                         CLIENT_NewMsgId(1001, 2, now), now, 0, 0, 0, 0, 0);
      }
    });
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 300));
    int kind = static_cast<int>(random() % 5);
    ++kinds[kind];
    switch (kind) {
      case 0: im().disconnect(); break;
      case 1: im().closeMidFrame(1 + random() % 60); break;
      case 2: im().sendOversizedFrame(3001 + random() % 1000); break;
      case 3: im().sendPacketWithHeaderLength(63, static_cast<uint16_t>(200 + random() % 3000), {1, 2, 3}); break;
      case 4: im().sendFrameWithLengthField(102, random() % 5, {}); break;
    }
    int gone = waitLinkGone(ctx.get(), 10s);
    stop = true;
    sender.join();
    EXPECT_EQ(gone, engine::kErrNotConnected) << "fault kind " << kind;
    // Requests on a broken link are refused, not sent.
    EXPECT_LT(CLIENT_SendSMSEx(ctx.get(), 1002, 0, content.data(), static_cast<uint16_t>(content.size()), id, now,
                               0, 0, 0, 0, 0),
              0);
    ctx = CLIENT_UnInit(std::move(ctx));
    im().disconnectAll();
    if (HasFatalFailure()) return;
  }
  for (int k : kinds) EXPECT_GT(k, 0);
  EXPECT_EQ(im().requests().count(21), static_cast<size_t>(kCycles));
  EXPECT_GE(im().requests().count(61), static_cast<size_t>(kCycles));
  EXPECT_TRUE(im().requests().errors().empty()) << im().requests().errors().front();
}

}  // namespace
}  // namespace e2e
