// Whose database the screens find when they hear of a login, the own
// employee record, and an acceptance that arrives cut short.
#include <optional>

#include "engine/commands/session.h"
#include "session_fixture.h"

namespace sessiontest {
namespace {

class LoginUser : public SessionE2E {
 protected:
  // What the screens would find at each login and directory notice: whose
  // database is open, and whose record curUser holds.
  struct Moment {
    std::string name;
    int cmdId;
    std::string openFor;
    int32_t curUserId;  // 0: none
  };
  void SetUp() override {
    SessionE2E::SetUp();
    for (const char* name : {"LOGIN", "ORG_NOTIFICATION"}) {
      platform::NotificationCenter::defaultCenter().addObserver(&moments, name, [this](const platform::Notification& n) {
        auto object = session::imNotificationOf(n.object);
        auto me = c ? c->curUser.get() : nullptr;
        std::lock_guard<std::mutex> lock(moments_mutex);
        moments.push_back(Moment{n.name, object ? object->cmdId : -1, OrvixDAO::getDatabase()->lastUserId(),
                                 me ? me->emp_id() : 0});
      });
    }
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(&moments);
    SessionE2E::TearDown();
  }
  // The moments from the n-th "LOGIN" 1 on (n counts from 0).
  std::vector<Moment> fromLogin(size_t n) {
    std::lock_guard<std::mutex> lock(moments_mutex);
    std::vector<Moment> out;
    size_t seenLogins = 0;
    for (const Moment& m : moments) {
      if (m.name == "LOGIN" && m.cmdId == 1 && seenLogins++ == n) out.clear();
      if (seenLogins > n) out.push_back(m);
    }
    return out;
  }
  std::optional<Moment> firstRefresh(const std::vector<Moment>& list) {
    for (const Moment& m : list) {
      if (m.name == "ORG_NOTIFICATION" && m.cmdId == 28) return m;
    }
    return std::nullopt;
  }

  std::mutex moments_mutex;
  std::vector<Moment> moments;
};

TEST_F(LoginUser, AnotherUsersLoginIsAnnouncedOnceThePreviousDatabaseIsClosed) {
  ASSERT_TRUE(loginToState4());
  {
    auto first = fromLogin(0);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first[0].openFor, "");  // nothing was open yet
    // The directory screens reload as soon as the user's database is open,
    // before the own record is read.
    auto refresh = firstRefresh(first);
    ASSERT_TRUE(refresh) << "no directory notice after the first login";
    EXPECT_EQ(refresh->openFor, "1001");
    EXPECT_EQ(refresh->curUserId, 0);
  }
  ASSERT_TRUE(c->curUser.get());
  EXPECT_EQ(c->curUser.get()->emp_id(), 1001);

  // The same device, another user.
  imserver::LoginReply reply;
  reply.userId = 1002;
  im().setLoginReply(reply);
  manager->connCheckTimeout();
  ASSERT_TRUE(pumpUntil([&] { return fromLogin(1).size() > 0 && c->connStatus() == 4; }))
      << "no second login reached state 4";
  auto second = fromLogin(1);
  EXPECT_EQ(second[0].openFor, "") << "the previous user's database was still open when the login was announced";
  auto refresh = firstRefresh(second);
  ASSERT_TRUE(refresh) << "no directory notice after the second login";
  EXPECT_EQ(refresh->openFor, "1002");
  EXPECT_EQ(refresh->curUserId, 1001);  // the new record is read after it
  ASSERT_TRUE(c->curUser.get());
  EXPECT_EQ(c->curUser.get()->emp_id(), 1002);
  EXPECT_EQ(OrvixDAO::getDatabase()->lastUserId(), "1002");
}

TEST_F(LoginUser, TheOwnProfileAnswerRenewsTheOwnRecord) {
  ASSERT_TRUE(loginToState4());
  ASSERT_TRUE(c->curUser.get());
  const std::string before = c->curUser.get()->emp_name();
  im().changeDirectory([](imserver::Directory& d) {
    for (auto& e : d.emps) {
      if (e.id == 1001) e.name = "演示新名";
    }
  });
  ASSERT_TRUE(c->getUserInfo(1001));
  ASSERT_TRUE(pumpUntil([&] {
    auto me = c->curUser.get();
    return me && me->emp_name() == "演示新名";
  })) << "curUser kept the name " << before;
  EXPECT_EQ(c->userName.get(), "演示新名");
}

TEST_F(LoginUser, AnAcceptanceCutShortIsReportedAsARefusal) {
  imserver::LoginReply reply;
  reply.userName = "Demo";
  reply.userEnglishName = "Demo";
  reply.cutAfter = 13 + 200;  // the result and four texts, then part of the fixed block
  im().setLoginReply(reply);
  ASSERT_TRUE(c->startConnectAttempt(false));
  ASSERT_TRUE(pumpUntil([&] { return countNamed("LOGIN") > 0; })) << "no login answer reported";
  const Seen answer = seenNamed("LOGIN").back();
  EXPECT_EQ(answer.cmdId, 2);
  EXPECT_EQ(ConnResult::fromJson(answer.info["RESULT"]).resultCode(), engine::kLoginAnswerIncomplete);
  EXPECT_EQ(c->userStatus.load(), 2);
  EXPECT_EQ(c->connStatus(), 0);
  EXPECT_NE(c->userId.get(), "0");
  EXPECT_EQ(OrvixDAO::getDatabase()->lastUserId(), "");
  c->waitForConnectAttempt();
}

}  // namespace
}  // namespace sessiontest
