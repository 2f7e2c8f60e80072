// The receive and keep-alive threads on a live socket pair.
#include <gtest/gtest.h>
#include <poll.h>

#include <optional>

#include "engine/keep_alive.h"
#include "engine_test_util.h"

using namespace enginetest;
using namespace std::chrono_literals;

TEST(KeepAliveScheduleTest, HeartbeatEveryMaxOf90AndTheAliveInterval) {
  // An interval under 90 is raised to 90, while one of 1810 or 2000 falls back to 90 instead of
  // being capped: 1809 still gives 1809, but 1810 gives 90.
  struct Case { int alive; int every; } cases[] = {{30, 90}, {300, 300}, {2000, 90}, {40, 90},
                                                    {1809, 1809}, {1810, 90}, {39, 90}, {120, 120}};
  for (auto c : cases) {
    engine::KeepAliveSchedule schedule;
    int ticks = 0, first = 0, second = 0;
    // The longest case needs 2 × 1809 = 3618 ticks for its two heartbeats, so 5000 leaves room and
    // still ends the loop if a schedule stops firing.
    while (second == 0 && ticks < 5000) {
      ++ticks;
      // The conditional picks the variable to assign: the first true tick goes to `first`, the
      // next one to `second`, which ends the loop.
      if (schedule.tick(c.alive)) (first == 0 ? first : second) = ticks;
    }
    EXPECT_EQ(first, c.every) << c.alive;
    EXPECT_EQ(second - first, c.every) << c.alive;
  }
}

namespace {

// Waits in real time (bounded) until `done` holds.
template <class Fn>
bool eventually(Fn done, std::chrono::milliseconds limit = 3000ms) {
  // The limit runs on the real steady clock, so the wait still ends while a test holds the manual
  // clock still.
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

bool peerReadable(int fd, int ms) {
  pollfd p{fd, POLLIN, 0};
  // poll also reports the end of the stream as readable, so 1 means either data or a closed link;
  // a time-out gives 0 and an error -1.
  return poll(&p, 1, ms) == 1;
}

}  // namespace

TEST(LinkThreadsTest, FirstHeartbeatAfterNinetySecondsOfManualTime) {
  platform::ScopedManualClock clock;
  LinkedContext link(true, true);
  // The clock may move only once the keep-alive thread sleeps; an earlier advance could pass
  // before its wait has begun.
  ASSERT_TRUE(eventually([] { return engine::Waiter::sleepers() >= 1; }));
  clock->advance(89s);
  EXPECT_FALSE(peerReadable(link.peer(), 50));
  clock->advance(1s);
  ASSERT_TRUE(peerReadable(link.peer(), 3000));
  Bytes p = link.nextPacket();
  EXPECT_EQ(+link.lastType(), 103);
  EXPECT_EQ(toHex(p.data() + 2, 2), "001b");  // command 27
  EXPECT_EQ(toHex(p.data() + 8, 4), "00000005");
}

TEST(LinkThreadsTest, ReceivedFramesAreQueuedForGetMessage) {
  LinkedContext link(true, true);
  link.send(frame(102, sealPayload(link.key(), packet(62, hex("00000000 0000000000000063")))));
  uint8_t item[2504];
  // The predicate has a side effect: the call that returns 0 has also taken the message off the
  // queue and filled `item`.
  ASSERT_TRUE(eventually([&] { return CLIENT_GetMessage(link.ctx(), item) == 0; }));
  _SendMSGAck ack;
  // The record starts after the two-byte command, whose low byte comes first in `item[0]` on a
  // little-endian host.
  std::memcpy(&ack, item + 2, sizeof ack);
  EXPECT_EQ(item[0], 62);
  EXPECT_EQ(+ack.messageId, 0x63u);
}

TEST(LinkThreadsTest, BadFramesCloseTheLink) {
  // One type byte and a four-byte big-endian length that counts these five header bytes too: 0xbb9
  // is 3001, and 3 cannot even cover the header.
  const char* frames[] = {
      "64 00000bb9",  // longer than the receive buffer
      "64 00000003",  // shorter than its own header
  };
  for (const char* f : frames) {
    LinkedContext link(true, true);
    link.send(hex(f));
    uint8_t item[2504];
    ASSERT_TRUE(eventually([&] { return CLIENT_GetMessage(link.ctx(), item) == engine::kErrNotConnected; })) << f;
    // A closed link is marked by socket 0, not -1.
    EXPECT_EQ(+link.ctx()->socket, 0);
    EXPECT_EQ(+link.ctx()->running, 0);
  }
}

TEST(LinkThreadsTest, PacketOver2500BytesClosesTheLink) {
  LinkedContext link(true, true);
  Bytes p = packet(71, Bytes(2493, 0));  // 2,501 bytes
  link.send(frame(105, p));
  uint8_t item[2504];
  ASSERT_TRUE(eventually([&] { return CLIENT_GetMessage(link.ctx(), item) == engine::kErrNotConnected; }));
  // The error code is the one the bad frames give as well, so the log text is what ties this close
  // to the packet size.
  EXPECT_NE(link.engineLog().find("data too big ,now close!"), std::string::npos) << link.engineLog();
}

TEST(LinkThreadsTest, NewServerKeyEndsTheConnection) {
  LinkedContext link(true, true);
  Bytes key(20);
  // Two right-aligned fields of ten characters; copying exactly 20 bytes leaves out the string's
  // terminator.
  memcpy(key.data(), "      3233        17", 20);
  link.send(frame(99, key));
  uint8_t item[2504];
  ASSERT_TRUE(eventually([&] { return CLIENT_GetMessage(link.ctx(), item) == engine::kErrNotConnected; }));
  // Read once the link is reported gone, so the engine must have stored the key, byte for byte,
  // before that.
  EXPECT_EQ(testsupport::readFile(link.dir() / "rsa_public.key"), "      3233        17");
}

TEST(LinkThreadsTest, UnInitSendsExactlyOneLogoutThenCloses) {
  platform::ScopedManualClock clock;  // tear-down must not wait on time
  LinkedContext link(true, true);
  auto ctx = std::move(link.owned());
  ctx = CLIENT_UnInit(std::move(ctx));
  EXPECT_EQ(ctx, nullptr);
  ReadFrame f;
  ASSERT_TRUE(readFrame(link.peer(), &f));
  Bytes p = packetOf(f, link.key());
  EXPECT_EQ(toHex(p.data() + 2, 2), "0017");  // command 23
  EXPECT_EQ(toHex(p.data() + 8, 7), "00000005030000");
  EXPECT_FALSE(readFrame(link.peer(), &f));  // then the link is closed
  // The move above left `link` without a context, so a fresh one takes its place before `link` is
  // destroyed.
  link.owned() = CLIENT_Init(0, (link.dir() / "again").c_str());
  link.owned()->log->setEcho(false);
}

TEST(LinkThreadsTest, TearDownWhileTheKeepAliveThreadSleeps) {
  platform::ScopedManualClock clock;  // never moved: the sleep would last
  for (int i = 0; i < 20; ++i) {
    // Held in an optional so that reset() runs the tear-down at a chosen point, inside the
    // watchdog's scope.
    std::optional<LinkedContext> link(std::in_place, true, true);
    ASSERT_TRUE(eventually([] { return engine::Waiter::sleepers() >= 1; })) << "the keep-alive thread did not sleep";
    // A context that is not logged in sends no logout, so the peer should see nothing but the
    // close.
    link->ctx()->loggedIn = false;
    // The duplicate keeps the peer's end open after the link is destroyed, so the close can still
    // be observed.
    const int peer = dup(link->peer());
    {
      testsupport::Watchdog stuck("the tear-down of a link whose keep-alive thread sleeps");
      link.reset();
    }
    // The link's threads ended, and it was closed without a word.
    EXPECT_EQ(engine::Waiter::sleepers() + clock->sleepers(), 0) << i;
    uint8_t b = 0;
    EXPECT_TRUE(peerReadable(peer, 3000)) << i;
    // recv gives 0 for an orderly end of stream; a leftover byte would give 1.
    EXPECT_EQ(recv(peer, &b, 1, MSG_DONTWAIT), 0) << i;
    close(peer);
  }
}

TEST(LinkThreadsTest, AliveIntervalOf300SecondsSetsTheCadence) {
  platform::ScopedManualClock clock;
  LinkedContext link(true, true);
  CLIENT_SetAliveInterval(link.ctx(), 300);
  ASSERT_TRUE(eventually([] { return engine::Waiter::sleepers() >= 1; }));
  clock->advance(299s);
  EXPECT_FALSE(peerReadable(link.peer(), 50));  // not at 90 s, nor at 299 s
  clock->advance(1s);
  ASSERT_TRUE(peerReadable(link.peer(), 3000));
  EXPECT_EQ(toHex(link.nextPacket().data() + 2, 2), "001b");
  // The second interval counts from the first heartbeat, at 300 s, so the next one is due at 600
  // s.
  clock->advance(299s);
  EXPECT_FALSE(peerReadable(link.peer(), 50));
  clock->advance(1s);
  ASSERT_TRUE(peerReadable(link.peer(), 3000));
  EXPECT_EQ(toHex(link.nextPacket().data() + 2, 2), "001b");
}
