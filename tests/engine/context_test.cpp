// The context's lifecycle: creation, polling before a link, reconnecting a
// context whose link broke, and the queue's back-pressure.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine_test_util.h"

using namespace enginetest;
using namespace std::chrono_literals;

// Takes a context through its life: created by CLIENT_Init, given a link, polled with
// CLIENT_GetMessage, and ended by CLIENT_UnInit, which takes ownership and returns null. The tests
// also break a link and connect the same context again, and fill its queue to see how the
// dispatcher waits. The queue tests run on a manual clock, so a second thread has to move time
// while the dispatcher sleeps. What was dropped is then read from the log files in the context's
// directory.
TEST(ContextTest, FreshContextReportsNotConnected) {
  testsupport::TempDir dir;
  writeKeyFile(dir / "k");
  CLIENT_SetKeyFilePath((dir / "k").c_str());
  auto ctx = CLIENT_Init(0, (dir / "client").c_str());
  ASSERT_TRUE(ctx);
  ctx->log->setEcho(false);
  uint8_t item[2504];
  EXPECT_EQ(CLIENT_GetMessage(ctx.get(), item), engine::kErrNotConnected);
  EXPECT_EQ(CLIENT_GetMessage(nullptr, item), engine::kErrInvalidArgument);
  EXPECT_EQ(CLIENT_GetMessage(ctx.get(), nullptr), engine::kErrInvalidArgument);
  EXPECT_EQ(ctx->aliveInterval, 30);
  EXPECT_EQ(ctx->created, 1);
  EXPECT_EQ(CLIENT_SetAliveInterval(ctx.get(), 300), 0);
  EXPECT_EQ(ctx->aliveInterval, 300);
  tagLOGINACCESSACK ack;
  // A value other than 0, so that the check below shows the record was overwritten and not just
  // left alone.
  ack.result = 9;
  EXPECT_EQ(CLIENT_GetAccessAck(ctx.get(), &ack), 0);
  EXPECT_EQ(ack.result, 0);  // all zeros before any answer
  ctx = CLIENT_UnInit(std::move(ctx));
  EXPECT_EQ(ctx, nullptr);
  EXPECT_EQ(CLIENT_UnInit(nullptr), nullptr);
}

TEST(ContextTest, EmptyPrefixLogsToLogAndTheDate) {
  testsupport::TempDir dir;
  char old[4096];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // With an empty prefix the log's name is relative, so the working directory decides where the
  // file goes; it is moved into the temporary directory for that time.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  auto ctx = CLIENT_Init(0, "");
  ctx->log->setEcho(false);
  // Copied out now because the context, and its log with it, is given up on the next line.
  const std::string name = ctx->log->dailyFileName();
  ctx = CLIENT_UnInit(std::move(ctx));
  // Restored before the checks, so that later tests do not run inside a directory that is about to
  // go.
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(name.substr(0, 3), "log");
  EXPECT_EQ(name.size(), std::string("log2026-01-01.log").size());
  EXPECT_NE(testsupport::readFile(dir / name).find("CLIENT_UnInit Disconnect ok"), std::string::npos);
}

TEST(ContextTest, MissingKeyFileRefusesTheLogin) {
  testsupport::TempDir dir;
  // The path is just recorded here; CLIENT_Init still gives a context, and the login is what
  // fails.
  CLIENT_SetKeyFilePath((dir / "absent.key").c_str());
  auto ctx = CLIENT_Init(0, (dir / "client").c_str());
  ctx->log->setEcho(false);
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  // The context takes over fds[0] and closes it in CLIENT_UnInit. The test keeps fds[1] and closes
  // that one itself.
  engine::adoptLink(ctx.get(), fds[0], false);
  EXPECT_EQ(CLIENT_Login(ctx.get(), "abc", "pw", 2, "1", nullptr, ""), engine::kErrNoRsaKey);
  uint8_t b[1];
  // MSG_DONTWAIT keeps an empty socket from blocking the test. A result of -1 also tells that the
  // link is still open, as a closed peer would give 0.
  EXPECT_EQ(recv(fds[1], b, 1, MSG_DONTWAIT), -1);  // nothing was sent
  ctx = CLIENT_UnInit(std::move(ctx));
  close(fds[1]);
}

TEST(ContextTest, BrokenLinkThenConnectServerStartsAFreshLink) {
  LinkedContext link(true, true);
  link.send(hex("64 00000001"));  // a bad frame breaks the link
  uint8_t item[2504];
  // The bad frame is noticed some time after it was sent, so the context is polled for up to 3
  // seconds.
  auto end = std::chrono::steady_clock::now() + 3s;
  while (CLIENT_GetMessage(link.ctx(), item) != engine::kErrNotConnected && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  ASSERT_FALSE(link.ctx()->connected);
  Listener server;
  server.serve([](int fd) {
    Bytes ack = frame(105, packet(86, hex("00000004")));
    send(fd, ack.data(), ack.size(), 0);
    uint8_t b[1];
    // Blocks until the client closes, which keeps the connection open while the test reads the
    // answer.
    recv(fd, b, 1, 0);
  });
  ASSERT_EQ(CLIENT_ConnectServer(link.ctx(), "127.0.0.1", server.port(), 2), 0);
  // The login belonged to the broken link; a new link starts without one.
  EXPECT_FALSE(link.ctx()->loggedIn);
  // Small frames leave at once, never held for the peer's delayed
  // acknowledgement of the one before.
  int noDelay = 0;
  socklen_t size = sizeof noDelay;
  ASSERT_EQ(getsockopt(link.ctx()->socket.load(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &size), 0);
  EXPECT_EQ(noDelay, 1);
  end = std::chrono::steady_clock::now() + 3s;
  int r;
  // kNoMessage means that the answer has not arrived yet; any other result, error or message, ends
  // the loop.
  while ((r = CLIENT_GetMessage(link.ctx(), item)) == engine::kNoMessage && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(1ms);
  ASSERT_EQ(r, 0);
  EXPECT_EQ(item[0], 86);
  // Must come before the join: the server thread sits in recv until this end is closed.
  link.owned() = CLIENT_UnInit(std::move(link.owned()));  // closes the link: the server's recv ends
  server.join();
  // Gives the fixture a context again in place of the one moved out, with a log prefix of its own.
  link.owned() = CLIENT_Init(0, (link.dir() / "again").c_str());
  link.owned()->log->setEcho(false);
}

// A presence list that finds the queue full waits 100 ms once, then is
// dropped with both log lines: the receive thread goes on.
TEST(ContextTest, APresenceListWaitsForAFullQueueOnce) {
  platform::ScopedManualClock clock;
  LinkedContext link;
  // With room for one item, the packet dispatched first fills the queue.
  link.ctx()->queue->capacity = 1;
  const Bytes first = packet(86, hex("00000001"));
  Bytes bitmap(1400, 0);
  bitmap[0] = 0x1B;
  // The bitmap yields entries for a few ids between 1000 and 1009, so one presence list has to be
  // queued.
  const Bytes presence = packet(183, cat({be32(1000), be32(1009), bitmap}));
  int count = 0;
  ASSERT_EQ(CLIENT_DispatchPacket(link.ctx(), first.data(), first.size(), &count), 1);
  const auto start = clock->now();
  {
    std::atomic<bool> done{false};
    testsupport::TestThread advance("moves the clock for the dispatcher", [&] {
      while (!done) {
        if (engine::Waiter::sleepers() > 0) {
          clock->advance(100ms);
          // Once for each sleep: a busy machine may not wake the dispatcher
          // before the next look, and two moves would count as two waits.
          while (!done && engine::Waiter::sleepers() > 0) std::this_thread::sleep_for(1ms);
        }
        std::this_thread::sleep_for(1ms);
      }
    });
    {
      testsupport::Watchdog call("the presence list into a full queue");
      // The dispatcher answers 1 although the list is dropped: a full queue is no reason to end
      // the link.
      EXPECT_EQ(CLIENT_DispatchPacket(link.ctx(), presence.data(), presence.size(), &count), 1);
    }
    // Ends both loops of the clock thread; without it the join would never return.
    done = true;
    advance.join();
  }
  EXPECT_GE(clock->now() - start, 100ms);
  // Time moves 100 ms for each sleep, so twenty waits would show as 2000 ms.
  EXPECT_LT(clock->now() - start, 500ms);  // not twenty waits
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(link.dir().path()))
    if (e.path().extension() == ".log") log += testsupport::readFile(e.path());
  EXPECT_NE(log.find("status:input mq_push queue fail:"), std::string::npos);
  EXPECT_NE(log.find("2 times status:input mq_push queue fail:"), std::string::npos);
}

TEST(ContextTest, QueueThatStaysFullDropsAndLogsTheCommand) {
  platform::ScopedManualClock clock;
  LinkedContext link;
  link.ctx()->queue->capacity = 1;
  const Bytes first = packet(86, hex("00000001"));
  const Bytes second = packet(94, hex("0001"));
  int count = 0;
  ASSERT_EQ(CLIENT_DispatchPacket(link.ctx(), first.data(), first.size(), &count), 1);
  {
    // The dispatcher waits in the context's waiter: move the clock for it.
    std::atomic<bool> done{false};
    testsupport::TestThread advance("moves the clock for the dispatcher", [&] {
      while (!done) {
        // Moves the clock at every look, even twice for one sleep. That is fine here because the
        // test puts no upper bound on the time passed.
        if (engine::Waiter::sleepers() > 0) clock->advance(100ms);
        std::this_thread::sleep_for(100us);
      }
    });
    {
      testsupport::Watchdog call("the dispatch into a full queue");
      EXPECT_EQ(CLIENT_DispatchPacket(link.ctx(), second.data(), second.size(), &count), 1);
    }
    done = true;
    advance.join();
  }
  // The count alone shows that the second packet neither joined the queue nor pushed out the
  // first.
  EXPECT_EQ(link.ctx()->queue->count, 1);  // the first item is still there
  std::string log;
  for (const auto& e : std::filesystem::directory_iterator(link.dir().path()))
    if (e.path().extension() == ".log") log += testsupport::readFile(e.path());
  EXPECT_NE(log.find("1:input queue fail:"), std::string::npos);
  EXPECT_NE(log.find("packet dropped: cmd=94"), std::string::npos);
}
