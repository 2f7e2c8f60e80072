// Request deadlines: each waiting request times out on its own.
#include "engine/engine.h"
#include "session/command_handlers.h"
#include "session/command_registry.h"
#include "session_fixture.h"

#include "imserver/commands.h"
#include "store/records/emp.h"

namespace sessiontest {
namespace {

using session::RequestKind;

// Two requests wait at once, one answered and one silenced. Were their deadlines shared, the quit
// answer would also end the profile request, or the profile time-out would also report the quit.
TEST_F(SessionE2E, AnAnswerEndsOnlyItsOwnRequestsDeadline) {
  ASSERT_TRUE(loginToState4());
  // The quit-group answer ends the quit request's deadline. The handlers are
  // installed once per process: the group handlers come back however this
  // test ends, for the tests that run after it.
  struct RestoreGroupHandlers {
    ~RestoreGroupHandlers() { session::installGroupHandlers(); }
  } restore;
  // Replaces the handler for command 90 with one that does nothing but end the QuitGroup wait, so
  // whatever else follows in this test cannot come from the usual handling of that answer.
  session::registerCommandHandler(90, [](conn& k, const uint8_t*) { k.stopTimeoutTimer(RequestKind::QuitGroup); });
  im().silence(45);  // the profile request gets no answer
  ASSERT_TRUE(c->sendRequest("user info", RequestKind::GetUserInfo,
                             [](_ConnCB* ctx) { return CLIENT_GetUserInfo(ctx, 1002, 1); }));
  ASSERT_TRUE(c->sendRequest("quit group", RequestKind::QuitGroup,
                             [](_ConnCB* ctx) { return CLIENT_QuitGroup(ctx, "g-1"); }));
  // GetUserInfo alone is checked here. The quit answer may already have been handled by now, so
  // asking whether QuitGroup still waits would depend on the speed of the machine.
  EXPECT_TRUE(c->isWaiting(RequestKind::GetUserInfo));
  ASSERT_TRUE(pumpUntil([&] { return !c->isWaiting(RequestKind::QuitGroup); }));
  EXPECT_TRUE(c->isWaiting(RequestKind::GetUserInfo));

  // The silenced request ends through its own deadline. Steps of 200 ms carry the manual clock
  // there within the 20 seconds allowed.
  ASSERT_TRUE(pumpUntil([&] { return countNamed("GETUSERINFO_NOTIFICATION") == 1; }, 20s, 200ms));
  EXPECT_EQ(seenNamed("GETUSERINFO_NOTIFICATION")[0].cmdId, 27);
  EXPECT_FALSE(c->isWaiting(RequestKind::GetUserInfo));
  // Forty more seconds on the manual clock would bring out a quit deadline that was still armed,
  // or a second report for the profile request that has already timed out.
  const auto end = clock->now() + 40s;
  pumpUntil([&] { return clock->now() >= end; }, 20s, 500ms);
  EXPECT_EQ(countNamed("QUIT_GROUP_NOTIFICATION"), 0u);
  EXPECT_EQ(countNamed("GETUSERINFO_NOTIFICATION"), 1u);
}

TEST_F(SessionE2E, AnAnswerHandledBeforeItsSendReturnsEndsItsDeadline) {
  ASSERT_TRUE(loginToState4());
  // The group is created on the server and its answer handled by the
  // message thread before the send returns.
  auto created = [this] {
    // In this test cmdId 6 marks the finished creation, and the last loop takes cmdId 8 for the
    // time-out. Both arrive under the same notification name, so the name alone would not tell
    // them apart.
    for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) {
      if (s.cmdId == 6) return true;
    }
    return false;
  };
  std::atomic<int> sent{-1};
  // The send blocks until the answer has been handled, and the message thread polls on the manual
  // clock. It therefore needs a thread of its own while this one keeps pumping that clock.
  testsupport::TestThread sender("sends the group creation", [&] {
    const bool ok = c->sendRequest("create group", RequestKind::CreateGroup, [&](_ConnCB* ctx) {
      const uint32_t members[] = {1001, 1002, 1003};
      const int ret = CLIENT_CreateGroup(ctx, "g-early", "early", 5, members, 3, 1700000000);
      // The limit is in real time, because the pumping thread can move the manual clock through
      // five seconds almost at once. If no answer comes, the send still returns and the test fails
      // instead of hanging.
      const auto limit = std::chrono::steady_clock::now() + 5s;
      while (!created() && std::chrono::steady_clock::now() < limit) std::this_thread::sleep_for(1ms);
      return ret;
    });
    // -1 means the send has not returned, 0 that it was refused and 1 that it was accepted.
    sent = ok ? 1 : 0;
  });
  const bool returned = pumpUntil([&] { return sent.load() != -1; });
  // The join comes before the assertion. A failed ASSERT leaves the test body at once, and the
  // thread still uses `sent` and `created` by reference.
  sender.join();
  ASSERT_TRUE(returned);
  EXPECT_EQ(sent.load(), 1);
  EXPECT_TRUE(created());
  // This fails if the deadline is armed after the send returns without regard to the answer
  // already handled: nothing would be left to end it.
  EXPECT_FALSE(c->isWaiting(RequestKind::CreateGroup));
  // No "timed out" after the creation.
  const auto end = clock->now() + 40s;
  pumpUntil([&] { return clock->now() >= end; }, 20s, 500ms);
  for (const Seen& s : seenNamed("CONVERSATION_NOTIFICATION")) EXPECT_NE(s.cmdId, 8);
}

TEST_F(SessionE2E, RequestsNeedAnOnlineUserAndAnAcceptedSend) {
  // Offline: nothing is sent and nothing waits.
  EXPECT_FALSE(c->sendRequest("quit group", RequestKind::QuitGroup,
                              [](_ConnCB* ctx) { return CLIENT_QuitGroup(ctx, "g-1"); }));
  EXPECT_FALSE(c->isWaiting(RequestKind::QuitGroup));
  ASSERT_TRUE(loginToState4());
  // Refused by the engine: no deadline either.
  EXPECT_FALSE(c->sendRequest("too long", RequestKind::CreateGroup,
                              [](_ConnCB*) { return static_cast<int>(engine::kErrTooLong); }));
  EXPECT_FALSE(c->isWaiting(RequestKind::CreateGroup));
}

TEST_F(SessionE2E, ProfileAndGroupChangesNeedAnOnlineUserWhileGroupCreationAndGroupDataDoNot) {
  ASSERT_TRUE(loginToState4());
  auto member = std::make_shared<Emp>();
  member->setEmpId(1002);
  const std::vector<std::shared_ptr<Emp>> members{member};
  struct Case {
    const char* what;
    uint16_t command;
    RequestKind kind;
    std::function<bool()> send;
  };
  const std::vector<Case> refused{
      {"user info", imserver::cmd::kUserInfo, RequestKind::GetUserInfo, [&] { return c->getUserInfo(1002); }},
      {"quit group", imserver::cmd::kQuitGroup, RequestKind::QuitGroup, [&] { return c->quitGroup("g-1"); }},
      {"members", imserver::cmd::kModifyMember, RequestKind::ModifyGroupMember,
       [&] { return c->modifyGroupMemberAndEmpsAndOperType("g-1", members, 0); }},
      {"group name", imserver::cmd::kModifyGroup, RequestKind::ModifyGroupInfo,
       [&] { return c->modifyGroupInfoAndValueAndValueType("g-1", "name", 0); }},
      {"own field", imserver::cmd::kModifyInfo, RequestKind::ModifyUserInfo,
       [&] { return c->modifyUserInfoAndNewValue(8, "sig"); }},
  };
  // Let the login's own requests settle before counting.
  pumpUntil([] { return false; }, 200ms);
  // The login may have sent some of these commands itself, so the check further down compares with
  // these counts and not with zero.
  std::vector<size_t> before;
  for (const Case& k : refused) before.push_back(im().requests().count(k.command));
  const size_t createdBefore = im().requests().count(imserver::cmd::kCreateGroup);
  const size_t groupInfoBefore = im().requests().count(imserver::cmd::kGroupInfo);

  // Logged in on the link, but the user's own status is not online.
  c->userStatus = 1;
  for (const Case& k : refused) {
    EXPECT_FALSE(k.send()) << k.what;
    EXPECT_FALSE(c->isWaiting(k.kind)) << k.what;
  }
  EXPECT_TRUE(c->createConversationAndNameAndEmps("g-offline", "offline", members));
  EXPECT_TRUE(c->getGroupInfo("g-1"));
  // The refused calls were made before these two. Once both of these have reached the server, a
  // request wrongly sent by an earlier call has had its chance to be counted.
  EXPECT_TRUE(pumpUntil([&] {
    return im().requests().count(imserver::cmd::kCreateGroup) == createdBefore + 1 &&
           im().requests().count(imserver::cmd::kGroupInfo) == groupInfoBefore + 1;
  }));
  for (size_t i = 0; i < refused.size(); ++i) {
    EXPECT_EQ(im().requests().count(refused[i].command), before[i]) << refused[i].what;
  }
  c->userStatus = 0;
}

TEST_F(SessionE2E, UnansweredLoginTimesOutAfterThirtySeconds) {
  im().silence(21);
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return c->isWaiting(RequestKind::Login); }));
  // The time is taken once the login request waits, not when the connection attempt starts, so
  // connecting does not count towards the thirty seconds. Steps of 200 ms keep the overshoot well
  // under the one second allowed.
  const auto sent = clock->now();
  ASSERT_TRUE(pumpUntil([&] { return countNamed("LOGIN") == 1; }, 20s, 200ms));
  EXPECT_GE(clock->now() - sent, 30s);
  EXPECT_LT(clock->now() - sent, 31s);
  EXPECT_EQ(seenNamed("LOGIN")[0].cmdId, 3);
  // The last login notice is the one that carries the failure. The default of 0 makes a missing
  // code fail the comparison with 5.
  EXPECT_EQ(seenNamed("com_tormi_orvix_im_login").back().userInfo.value("login_ret_code", 0), 5);
  EXPECT_EQ(c->connStatus(), 0);
  EXPECT_FALSE(c->isWaiting(RequestKind::Login));
}

}  // namespace
}  // namespace sessiontest
