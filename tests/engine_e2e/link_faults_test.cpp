// What the server can do to the link: kick, forbid, heartbeat refusals, a new
// key, frames that are too long or too short, and a close in mid-frame.
#include "e2e_support.h"

namespace e2e {
namespace {

TEST_F(EngineE2E, KickAndForbidNoticesForTheOwnUserEndTheSession) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  // A notice about someone else is only queued.
  ASSERT_TRUE(im().pushKick(1002));
  auto other = waitItem(ctx.get(), 184);
  ASSERT_TRUE(other);
  EXPECT_EQ(copyOf(other->body<engine::KickNotice>().userId), 1002u);
  EXPECT_FALSE(ctx->kicked);

  ASSERT_TRUE(im().pushForbid(1001));
  EXPECT_EQ(waitLinkGone(ctx.get()), engine::kErrForbidden);
  ASSERT_TRUE(im().pushKick(1001));
  // Kicked is reported before forbidden, and before any queued packet.
  auto deadline = std::chrono::steady_clock::now() + kWait;
  uint8_t buffer[engine::kQueueItemBytes];
  while (CLIENT_GetMessage(ctx.get(), buffer) != engine::kErrKicked && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(CLIENT_GetMessage(ctx.get(), buffer), engine::kErrKicked);
  ctx = CLIENT_UnInit(std::move(ctx));
}

TEST_F(EngineE2E, HeartbeatAnswersTwoAndTwelveCloseTheLinkAsKickedOrForbidden) {
  ClockPump pump(clock.clock(), 1s, 0us);
  struct Case {
    int32_t answer;
    int expected;
  };
  for (Case c : {Case{2, engine::kErrKicked}, Case{12, engine::kErrForbidden}}) {
    // The free clock sends heartbeats faster than they are answered: the
    // previous link's last ones must be read by the server before this
    // case's answers are queued, or they would take them.
    const auto drained = std::chrono::steady_clock::now() + kWait;
    while (im().openConnections() > 0 && std::chrono::steady_clock::now() < drained) {
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(im().openConnections(), 0u);
    im().queueHeartbeatResult(0);
    im().queueHeartbeatResult(c.answer);
    auto ctx = newContext();
    // The clock runs free, so the heartbeats may end the link before the
    // login answer is taken from the queue: look for the end alone.
    ASSERT_EQ(CLIENT_ConnectServer(ctx.get(), "127.0.0.1", im().port(), 2), 0);
    ASSERT_EQ(sendLogin(ctx.get()), 0);
    EXPECT_EQ(waitLinkGone(ctx.get(), 10s), c.expected) << c.answer;
    // The flags may be cleared a moment after the kicked or forbidden flag is set.
    auto deadline = std::chrono::steady_clock::now() + kWait;
    while ((ctx->connected || ctx->loggedIn) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(ctx->connected);
    EXPECT_FALSE(ctx->loggedIn);
    ctx = CLIENT_UnInit(std::move(ctx));
  }
  EXPECT_GE(im().requests().count(27), 4u);
  EXPECT_EQ(im().requests().count(23), 0u);  // a closed link sends no logout
}

TEST_F(EngineE2E, NewServerKeyReplacesTheKeyFileAndTheNextLoginUsesIt) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  ASSERT_TRUE(im().sendNewKey());
  EXPECT_EQ(waitLinkGone(ctx.get()), engine::kErrNotConnected);
  ctx = CLIENT_UnInit(std::move(ctx));
  EXPECT_EQ(testsupport::readFile(keyPath()), imserver::keyFileContents(im().keyPair()));

  auto next = newContext();
  auto ack = connectAndLogin(next.get());
  ASSERT_TRUE(ack);
  EXPECT_EQ(ack->result, 0);
  next = CLIENT_UnInit(std::move(next));
  EXPECT_TRUE(im().requests().errors().empty());
}

// Each fault must close the link with a code instead of stalling it or
// reading past what arrived; the next context connects as before. (A close
// in mid-frame is noticed only when a heartbeat fails, hence the free clock.)
TEST_F(EngineE2E, MalformedFramesCloseTheLinkAndTheNextSessionWorks) {
  ClockPump pump(clock.clock(), 1s, 0us);
  struct Case {
    const char* name;
    std::function<bool(imserver::ImServer&)> fault;
  };
  const Case cases[] = {
      {"frame longer than the peek buffer", [](imserver::ImServer& s) { return s.sendOversizedFrame(3500); }},
      {"packet of 2,501 bytes", [](imserver::ImServer& s) {
         return s.sendPacketWithHeaderLength(63, 2501, imserver::Bytes(2493, 1));
       }},
      {"header longer than the packet", [](imserver::ImServer& s) {
         return s.sendPacketWithHeaderLength(63, 2000, imserver::Bytes(100, 1));
       }},
      {"header shorter than itself", [](imserver::ImServer& s) {
         return s.sendPacketWithHeaderLength(63, 4, imserver::Bytes(100, 1));
       }},
      {"length field 0", [](imserver::ImServer& s) { return s.sendFrameWithLengthField(100, 0, {}); }},
      {"length field 4", [](imserver::ImServer& s) { return s.sendFrameWithLengthField(100, 4, {}); }},
      {"close in mid-frame", [](imserver::ImServer& s) { return s.closeMidFrame(); }},
      {"close after the frame header", [](imserver::ImServer& s) { return s.closeMidFrame(5); }},
      {"AES payload of broken blocks", [](imserver::ImServer& s) {
         return s.sendFrameWithLengthField(100, 5 + 10, imserver::Bytes(10, 3));
       }},
  };
  for (const Case& c : cases) {
    auto ctx = newContext();
    ASSERT_TRUE(connectAndLogin(ctx.get())) << c.name;
    ASSERT_TRUE(c.fault(im())) << c.name;
    EXPECT_EQ(waitLinkGone(ctx.get(), 10s), engine::kErrNotConnected) << c.name;
    ctx = CLIENT_UnInit(std::move(ctx));
  }
  auto last = newContext();
  ASSERT_TRUE(connectAndLogin(last.get()));
  last = CLIENT_UnInit(std::move(last));
}

}  // namespace
}  // namespace e2e
