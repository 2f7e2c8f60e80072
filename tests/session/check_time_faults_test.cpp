// The check-time probe when things go wrong: a probe the engine cannot
// send, and answers that carry another probe's serial.
#include "engine/engine.h"
#include "imserver/byte_io.h"
#include "imserver/commands.h"
#include "session_fixture.h"

namespace sessiontest {
namespace {

size_t probes(SessionE2E& t) { return t.im().requests().count(83); }

TEST_F(SessionE2E, APeriodicProbeThatCannotBeSentReconnectsAndEndsItsThread) {
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(pumpUntil([&] { return probes(*this) == 1 && !c->awaitsCheckTimeAnswer(); }))
      << "the first probe was not answered";
  // The engine now refuses every request, as on a link it no longer holds.
  c->withContext([](_ConnCB* ctx) {
    ctx->loggedIn = false;
    return 0;
  });
  ASSERT_TRUE(pumpUntil([&] { return manager->checkTimeouts.load() == 1; }, 20s, 100ms))
      << "the refused probe did not reconnect";
  EXPECT_EQ(probes(*this), 1u);              // nothing went out
  EXPECT_FALSE(c->awaitsCheckTimeAnswer());  // and no answer is awaited
  // The reconnection logs in again, and its offline phase starts a new
  // probe thread.
  ASSERT_TRUE(pumpUntil([&] { return im().connectionCount() == 2 && c->connStatus() == 4; }))
      << "no second login";
  ASSERT_TRUE(pumpUntil([&] { return probes(*this) == 2; }, 20s, 100ms)) << "no probe after the second login";
  EXPECT_EQ(manager->checkTimeouts.load(), 1);
}

TEST_F(SessionE2E, AForegroundProbeThatCannotBeSentLeavesState4AndTheNextProbeFree) {
  ASSERT_TRUE(loginToState4());
  const auto end = clock->now() + 5s;
  pumpUntil([&] { return clock->now() >= end; });
  const int32_t before = c->lastSendCheckTimeCmdTime.load();
  c->sendForegroundProbe = [](_ConnCB*, uint32_t) { return static_cast<int>(engine::kErrInvalidArgument); };
  EXPECT_EQ(c->sendConnCheckCmd(), 1);
  EXPECT_EQ(c->connStatus(), 4);
  EXPECT_EQ(c->lastSendCheckTimeCmdTime.load(), before);
  // Not counted as sent: a working probe may follow at once.
  c->sendForegroundProbe = nullptr;
  EXPECT_EQ(c->sendConnCheckCmd(), 0);
  ASSERT_TRUE(pumpUntil([&] { return c->connStatus() == 4; })) << "the working probe was not answered";
}

TEST_F(SessionE2E, AnAnswerWithAnotherProbesSerialLeavesTheWaitingProbeToItsTimeOut) {
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(pumpUntil([&] { return probes(*this) == 1 && !c->awaitsCheckTimeAnswer(); }))
      << "the first probe was not answered";
  const uint32_t first = im().requests().withCommand(83)[0].fields.value("serial", 0u);
  im().silence(83);
  ASSERT_TRUE(pumpUntil([&] { return probes(*this) == 2; }, 20s, 100ms)) << "no second probe";
  const auto sent = clock->now();
  ASSERT_TRUE(c->awaitsCheckTimeAnswer());
  ASSERT_NE(c->checkTimeSerial.load(), first);
  // A late echo of the first probe, and one of no probe at all.
  for (uint32_t serial : {first, first + 12345}) {
    imserver::ByteWriter w;
    w.u32(serial).u32(1700000000);
    ASSERT_TRUE(im().pushPacket(imserver::cmd::kCheckTimeAck, w.take()));
  }
  ASSERT_TRUE(pumpUntil([&] { return manager->checkTimeouts.load() == 1; }, 20s, 100ms))
      << "the waiting probe's time-out never came";
  // `sent` is read once the server has the probe, a few clock steps after
  // the client sent it on a busy machine; a time-out the wrong echoes had
  // set off would come at once, not after most of the fifteen seconds.
  EXPECT_GE(clock->now() - sent, 14s);
  EXPECT_EQ(manager->foregroundProbeAnswers.load(), 0);
  im().silence(83, false);
}

}  // namespace
}  // namespace sessiontest
