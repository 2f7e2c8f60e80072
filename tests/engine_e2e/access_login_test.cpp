// Access answers, connect and login against the test IM server.
#include "e2e_support.h"

namespace e2e {
namespace {

using imserver::AccessReply;
using imserver::AccessStep;

TEST_F(EngineE2E, AccessAnswersDecideWhetherTheClientConnects) {
  // The pump keeps the manual clock moving, so engine waits on it can end. It is declared before
  // the contexts and so outlives them, which keeps time passing during their tear-down.
  ClockPump pump(clock.clock(), 100ms);
  struct Case {
    const char* name;
    AccessStep step;
    int expected;
    bool connects;
  };
  // An offered update does not stop the connect: this answer also carries the IM server's address
  // and port, so the expected result is 0.
  AccessReply update = AccessReply::update(3, "9.1.0", "http://update.example/app", "127.0.0.1", im().port());
  // An overload is reported with the same code as a second connect on a live link. Result 4 has a
  // code of its own, while 12 ends in the code for unknown results. The split answer arrives in
  // pieces with pauses, so the client has to gather it over several reads.
  const Case cases[] = {
      {"assign", AccessStep::answer(servers.assignReply()), 0, true},
      {"overload", AccessStep::answer(AccessReply::overload(30)), engine::kErrAlreadyConnected, false},
      {"result 12", AccessStep::answer(AccessReply::refusal(12)), engine::kErrAccessUnknown, false},
      {"result 4", AccessStep::answer(AccessReply::refusal(4)), engine::code(0xE0030033u), false},
      {"update offered", AccessStep::answer(update), 0, true},
      {"split answer", AccessStep::split(servers.assignReply(), {1, 2, 9}, 2ms), 0, true},
  };
  uint64_t connections = 0;
  for (const Case& c : cases) {
    // The step must be queued before the client asks, because the server answers from this queue.
    servers.access().enqueue(c.step);
    auto ctx = newContext();
    ASSERT_TRUE(ctx);
    EXPECT_EQ(connectByAccess(ctx.get()), c.expected) << c.name;
    EXPECT_EQ(ctx->connected.load(), c.connects) << c.name;
    if (c.connects) {
      ++connections;
      // The server counts connections over the whole test, so the running total is passed, not 1.
      EXPECT_TRUE(im().waitForConnections(connections, kWait)) << c.name;
    }
    tagLOGINACCESSACK ack{};
    // The answer is kept for refusals as well, so a caller can still read the overload wait after
    // a failed connect.
    ASSERT_EQ(CLIENT_GetAccessAck(ctx.get(), &ack), 0);
    const AccessReply& sent = c.step.reply;
    EXPECT_EQ(copyOf(ack.result), sent.result) << c.name;
    EXPECT_EQ(copyOf(ack.overloadWait), sent.overloadWaitSeconds) << c.name;
    EXPECT_EQ(copyOf(ack.updateType), sent.updateType) << c.name;
    // Both addresses are read with their stored length, while the version is read as a terminated
    // string.
    EXPECT_EQ(std::string(ack.serverAddress.text, ack.serverAddress.length), sent.imHost) << c.name;
    EXPECT_EQ(copyOf(ack.serverPort), sent.imPort) << c.name;
    EXPECT_EQ(std::string(ack.newestVersion), sent.newestVersion) << c.name;
    EXPECT_EQ(std::string(ack.updateAddress.text, ack.updateAddress.length), sent.updateAddress) << c.name;
    ctx = CLIENT_UnInit(std::move(ctx));
  }
  // An exact match shows that the refused cases opened no connection.
  EXPECT_EQ(im().connectionCount(), connections);
  auto requests = servers.access().requests();
  // One request for each case: a refusal is not retried.
  ASSERT_EQ(requests.size(), std::size(cases));
  EXPECT_EQ(requests[0].account, "demo");
  EXPECT_EQ(requests[0].clientVersion, "2.0.1");
  EXPECT_EQ(requests[0].clientType, 2);
  EXPECT_TRUE(servers.access().errors().empty());
}

TEST_F(EngineE2E, SilentAccessServerTimesOutAndTheStoredAnswerStays) {
  ClockPump pump(clock.clock(), 100ms);
  servers.access().enqueue(AccessStep::answer(AccessReply::overload(45)));
  servers.access().enqueue(AccessStep::silence());
  auto ctx = newContext();
  EXPECT_EQ(connectByAccess(ctx.get()), engine::kErrAlreadyConnected);
  // The first call did not connect, so the same context may ask again; this time no answer comes
  // within the one-second limit.
  EXPECT_EQ(connectByAccess(ctx.get(), 1), engine::kErrRecvTimeout);
  tagLOGINACCESSACK ack{};
  CLIENT_GetAccessAck(ctx.get(), &ack);
  // Result 2 and the wait of 45 come from the earlier overload answer, which the time-out did not
  // clear.
  EXPECT_EQ(copyOf(ack.result), 2);
  EXPECT_EQ(copyOf(ack.overloadWait), 45);
  ctx = CLIENT_UnInit(std::move(ctx));
}

TEST_F(EngineE2E, ConnectAndLoginHandsTheServerTheSessionKeyAndTheAnswerToTheQueue) {
  ClockPump pump(clock.clock(), 100ms);
  imserver::LoginReply reply;
  reply.aliveInterval = 300;
  reply.maxGroupMembers = 200;
  reply.loginValue = 77;
  reply.message = "welcome";
  im().setLoginReply(reply);
  auto ctx = newContext();
  ASSERT_EQ(connectByAccess(ctx.get()), 0);
  EXPECT_EQ(CLIENT_SendAlive(ctx.get()), engine::kErrNotLoggedIn);  // nothing before the login answer
  ASSERT_EQ(sendLogin(ctx.get()), 0);
  auto item = waitItem(ctx.get(), 22);
  ASSERT_TRUE(item);
  auto ack = item->body<_LoginAck>();
  EXPECT_EQ(copyOf(ack.result), 0);
  EXPECT_EQ(std::string(ack.message.text, ack.message.length), "welcome");
  EXPECT_EQ(std::string(ack.englishName.text, ack.englishName.length), "Demo User");
  EXPECT_EQ(copyOf(ack.userId), 1001u);
  EXPECT_EQ(copyOf(ack.companyId), 1u);
  EXPECT_EQ(copyOf(ack.aliveInterval), 300);
  EXPECT_EQ(copyOf(ack.maxGroupMembers), 200);
  EXPECT_EQ(copyOf(ack.stamps.departments), 100u);
  // Checked as soon as the answer has left the queue, so the engine must update the context before
  // it queues the answer.
  EXPECT_TRUE(ctx->loggedIn);
  EXPECT_EQ(ctx->userId, 1001u);
  EXPECT_EQ(ctx->loginValue, 77u);

  auto login = im().requests().waitFor(21, kWait);
  ASSERT_TRUE(login);
  EXPECT_EQ(login->frameType, 101);
  EXPECT_EQ(login->fields["account"], "demo");
  EXPECT_EQ(login->fields["password"], "demo");
  EXPECT_EQ(login->fields["appType"], "1.01.001");
  EXPECT_EQ(login->fields["clientType"], 2);
  // The hex form of the six device bytes that sendLogin passes: 'm', 'a', 'c' and three zeros.
  EXPECT_EQ(login->fields["device"], "6d6163000000");
  EXPECT_EQ(login->fields["sessionKeyPattern"], true);
  // The server reports the key it took out of the request, so equality shows that both sides hold
  // the same one.
  EXPECT_EQ(login->fields["sessionKey"], engine::currentSessionKey());
  EXPECT_EQ(login->body.size(), 45u + 4);

  // A second login on the same context sends nothing.
  EXPECT_EQ(sendLogin(ctx.get()), 0);
  // A second connect is refused and leaves the link up.
  EXPECT_EQ(connectByAccess(ctx.get()), engine::kErrAlreadyConnected);
  // This round trip proves that the link is still up. It also gives a wrongly sent second login
  // time to reach the server before the logins are counted below.
  EXPECT_EQ(CLIENT_CheckTime(ctx.get(), 4711), 0);
  auto check = waitItem(ctx.get(), 84);
  ASSERT_TRUE(check);
  EXPECT_EQ(copyOf(check->body<engine::CheckTimeAck>().serial), 4711u);
  EXPECT_EQ(im().requests().count(21), 1u);
  // currentSessionKey takes no context, so the value is saved before the next context makes its
  // own key.
  std::string firstKey = engine::currentSessionKey();
  ctx = CLIENT_UnInit(std::move(ctx));

  // Every context makes a new key.
  auto next = newContext();
  ASSERT_TRUE(connectAndLogin(next.get()));
  // The last argument asks for the second login request; the first is still in the server's
  // record.
  auto second = im().requests().waitFor(21, kWait, 2);
  ASSERT_TRUE(second);
  EXPECT_NE(second->fields["sessionKey"], firstKey);
  next = CLIENT_UnInit(std::move(next));
  EXPECT_TRUE(im().requests().errors().empty());
}

TEST_F(EngineE2E, RefusedLoginLeavesTheContextLoggedOut) {
  ClockPump pump(clock.clock(), 100ms);
  im().setCheckPasswords(true);
  auto ctx = newContext();
  // Connect and login are called directly here because the sendLogin helper fixes the password to
  // "demo".
  ASSERT_EQ(CLIENT_ConnectServer(ctx.get(), "127.0.0.1", im().port(), 2), 0);
  static const uint8_t kDevice[6] = {'m', 'a', 'c', 0, 0, 0};
  // 0 means only that the request went out; the refusal arrives later, as result 3 in the queued
  // answer.
  ASSERT_EQ(CLIENT_Login(ctx.get(), "demo", "wrong", 2, "1.01.001", kDevice, ""), 0);
  auto item = waitItem(ctx.get(), 22);
  ASSERT_TRUE(item);
  EXPECT_EQ(copyOf(item->body<_LoginAck>().result), 3);
  EXPECT_FALSE(ctx->loggedIn);
  EXPECT_EQ(CLIENT_SendAlive(ctx.get()), engine::kErrNotLoggedIn);
  ctx = CLIENT_UnInit(std::move(ctx));
  EXPECT_EQ(im().requests().count(23), 0u);  // no logout without a login
}

TEST_F(EngineE2E, UnInitSendsExactlyOneLogout) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  ctx = CLIENT_UnInit(std::move(ctx));
  auto logout = im().requests().waitFor(23, kWait);
  ASSERT_TRUE(logout);
  // The id is the one the login answer assigned, so the tear-down takes it from the context.
  EXPECT_EQ(logout->fields["userId"], 1001);
  EXPECT_EQ(logout->fields["logoutType"], 3);
  EXPECT_EQ(logout->fields["exitType"], 0);
  // Gives a second logout real time to arrive; counting at once could miss it.
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(im().requests().count(23), 1u);
}

TEST_F(EngineE2E, LogoutAnswerClosesTheLink) {
  ClockPump pump(clock.clock(), 100ms);
  auto ctx = newContext();
  ASSERT_TRUE(connectAndLogin(ctx.get()));
  // The call returns once the request is sent, and the link goes down when the server's answer
  // comes in, hence the wait that follows.
  ASSERT_EQ(CLIENT_Logout(ctx.get(), 3, 0), 0);
  EXPECT_EQ(waitLinkGone(ctx.get()), engine::kErrNotConnected);
  ctx = CLIENT_UnInit(std::move(ctx));
  EXPECT_EQ(im().requests().count(23), 1u);  // the tear-down adds none
}

}  // namespace
}  // namespace e2e
