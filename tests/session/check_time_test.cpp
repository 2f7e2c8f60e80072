// The check-time probe: its rhythm, a missing answer, the foreground probe.
#include "engine/engine.h"
#include "session_fixture.h"

namespace sessiontest {
namespace {

TEST_F(SessionE2E, ProbesAlternateThirtyAndSixtySecondsAndASilentServerMeansReconnect) {
  ASSERT_TRUE(loginToState4());
  std::vector<platform::Clock::TimePoint> sentAt;
  auto probes = [&] { return im().requests().count(83); };
  // The clock creeps (the message thread polls on it) while an answer is on
  // its way over the real socket, so that a slow machine never turns it
  // into a missing answer.
  auto answered = [&] { return pumpUntil([&] { return !c->awaitsCheckTimeAnswer(); }, 20s, 1ms); };
  ASSERT_TRUE(pumpUntil([&] { return probes() >= 1; }));
  sentAt.push_back(clock->now());
  ASSERT_TRUE(answered());
  const std::chrono::seconds expected[] = {30s, 60s, 30s};
  for (size_t n = 2; n <= 4; ++n) {
    // Quickly to two seconds before the probe is due, then in small steps,
    // so that the moment the server sees it stays close to when it went
    // out also when the server's thread is slow to run.
    const auto near = sentAt.back() + expected[n - 2] - 2s;
    pumpUntil([&] { return clock->now() >= near || probes() >= n; }, 20s, 100ms);
    ASSERT_TRUE(pumpUntil([&] { return probes() >= n; }, 20s, 5ms)) << n;
    sentAt.push_back(clock->now());
    ASSERT_TRUE(answered()) << n;
  }
  for (size_t i = 0; i < 3; ++i) {
    const auto gap = sentAt[i + 1] - sentAt[i];
    EXPECT_GT(gap, expected[i] - 1s) << i;
    EXPECT_LT(gap, expected[i] + 1s) << i;
  }
  EXPECT_EQ(im().connectionCount(), 1u);
  EXPECT_EQ(manager->checkTimeouts.load(), 0);

  // The next probe gets no answer: 15 seconds later the session reconnects
  // and logs in again.
  im().silence(83);
  const size_t before = probes();
  ASSERT_TRUE(pumpUntil([&] { return probes() > before; }, 20s, 100ms));
  const auto unanswered = clock->now();
  ASSERT_TRUE(pumpUntil([&] { return manager->checkTimeouts.load() == 1; }, 20s, 100ms));
  // The probe may be seen at the server some pump steps after it went out
  // (more on a busy machine), so the time measured from then is a little
  // short of the fifteen seconds.
  EXPECT_GE(clock->now() - unanswered, 14s);
  EXPECT_LT(clock->now() - unanswered, 16s);
  im().silence(83, false);
  ASSERT_TRUE(pumpUntil([&] { return im().connectionCount() == 2 && c->connStatus() == 4; }));
  EXPECT_EQ(im().requests().count(21), 2u);
}

TEST_F(SessionE2E, NoProbeWhileInTheBackgroundButTheSleepsGoOn) {
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(pumpUntil([&] { return im().requests().count(83) == 1; }));
  manager->active = false;
  const auto end = clock->now() + 200s;
  ASSERT_TRUE(pumpUntil([&] { return clock->now() >= end; }, 20s, 500ms))
      << "the manual clock did not reach the end of the wait";
  EXPECT_EQ(im().requests().count(83), 1u);
  EXPECT_NE(c->checkTimeInterval.load(), 0);
  manager->active = true;
  ASSERT_TRUE(pumpUntil([&] { return im().requests().count(83) == 2; }, 20s, 500ms));
}

TEST_F(SessionE2E, ForegroundProbeWaitsFourSecondsAndItsAnswerRestoresState4) {
  // The login in small steps of the clock: the login's probe must still be
  // less than four seconds of clock time ago once it is done, however slowly
  // the machine runs it.
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4 && c->offlineCompletionDone.load(); }, 20s, 1ms));
  EXPECT_EQ(c->sendConnCheckCmd(), 2);  // the login counts as a probe
  const auto end = clock->now() + 5s;
  ASSERT_TRUE(pumpUntil([&] { return clock->now() >= end; }))
      << "the manual clock did not reach the end of the wait";
  // The probe is held at its send until state 3 has been looked at: on a
  // fast socket its answer could otherwise bring back state 4 first.
  std::atomic<bool> release{false};
  c->sendForegroundProbe = [&release](_ConnCB* ctx, uint32_t serial) {
    const auto limit = std::chrono::steady_clock::now() + 20s;
    while (!release.load() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
    return CLIENT_CheckTime(ctx, serial);
  };
  std::atomic<int> result{-1};
  testsupport::TestThread prober("sends the foreground probe", [&] { result = c->sendConnCheckCmd(); });
  const bool inState3 = pumpUntil([&] { return c->connStatus() == 3; });
  EXPECT_TRUE(inState3);
  EXPECT_EQ(c->sendConnCheckCmd(), 2);  // not in state 4
  release = true;
  prober.join();
  c->sendForegroundProbe = nullptr;
  EXPECT_EQ(result.load(), 0);
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4; }));
}

TEST_F(SessionE2E, AForegroundProbeAnsweredBeforeItsSendReturnsLeavesState4) {
  ASSERT_TRUE(loginToState4());
  const auto end = clock->now() + 5s;
  ASSERT_TRUE(pumpUntil([&] { return clock->now() >= end; }))
      << "the manual clock did not reach the end of the wait";
  // The send returns only after the message thread handled the answer.
  c->sendForegroundProbe = [this](_ConnCB* ctx, uint32_t serial) {
    const int ret = CLIENT_CheckTime(ctx, serial);
    const auto limit = std::chrono::steady_clock::now() + 5s;
    while (manager->foregroundProbeAnswers.load() == 0 && std::chrono::steady_clock::now() < limit) {
      std::this_thread::sleep_for(1ms);
    }
    return ret;
  };
  std::atomic<int> result{-1};
  testsupport::TestThread prober("sends the foreground probe", [&] { result = c->sendConnCheckCmd(); });
  const bool returned = pumpUntil([&] { return result.load() != -1; });
  prober.join();
  c->sendForegroundProbe = nullptr;
  ASSERT_TRUE(returned);
  EXPECT_EQ(result.load(), 0);
  EXPECT_EQ(manager->foregroundProbeAnswers.load(), 1);
  EXPECT_EQ(c->connStatus(), 4);
}

}  // namespace
}  // namespace sessiontest
