// The login provider on its own: what a successful answer leaves behind (the
// login record, the account, a switch of user) and how the answer's user is
// matched against the typed name.
#include <string>

#include "platform/notification_center.h"
#include "platform/secure_random.h"
#include "shell/login_providers.h"
#include "shell_test_support.h"

namespace {

using portalserver::Behavior;

class LoginProvider : public shelltest::ShellFixture, public DataProviderDelegate {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    provider_ = DataProvider::initWithDelegate<MobileLoginDataProvider>(this);
    platform::NotificationCenter::defaultCenter().addObserver(
        this, "NN_SwitchUserAccount", [this](const platform::Notification&) { ++switches_; });
  }
  void TearDown() override {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    provider_->delegate = nullptr;
    ShellFixture::TearDown();
  }
  void querySuccessed(DataProvider*) override { ++successes_; }
  void netRequestFailed(DataProvider*) override { ++failures_; }
  // One login answered with the given body; true when it succeeded.
  bool logIn(const std::string& name, const std::string& password, nlohmann::json answer) {
    server_.setBehavior("ssoLogin.html", Behavior::make(Behavior::Kind::Json, std::move(answer)));
    const int before = successes_ + failures_;
    const int succeeded = successes_;
    provider_->setParamListWithUserNamePassword(name, password);
    provider_->refresh();
    EXPECT_TRUE(pumpUntil([&] { return successes_ + failures_ > before; }));
    return successes_ > succeeded;
  }

  std::shared_ptr<MobileLoginDataProvider> provider_;
  int successes_ = 0;
  int failures_ = 0;
  int switches_ = 0;
};

TEST_F(LoginProvider, RecordHoldsTheAnswerWithoutStatusPlusTheDevice) {
  ASSERT_TRUE(logIn("Zhangsan", "pw", {{"status", 0}, {"msg", "ok"}, {"userId", "zhangsan"}, {"vid", "v-1"},
                                       {"AuthUser_AuthToken", "t-1"}}));
  const nlohmann::json record = ServerQZInfo::sharedInstance().userDicCookies();
  ASSERT_EQ(record.size(), 1u);
  EXPECT_FALSE(record[0].contains("msg"));
  EXPECT_FALSE(record[0].contains("status"));
  EXPECT_EQ(record[0].value("AuthUser_AuthToken", ""), "t-1");
  EXPECT_EQ(record[0].value("deviceId", ""), AppConfig::sharedInstance().imei());
  EXPECT_EQ(record[0].value("appVersion", ""), AppConfig::sharedInstance().stringClientVersion());
  EXPECT_EQ(account().vid, "v-1");
  EXPECT_EQ(account().userid, "zhangsan");
  EXPECT_EQ(account().loginName, "Zhangsan");
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kDone);
}

// A generator that cannot give the login's random "m" fails the attempt:
// nothing is sent with a predictable value.
TEST_F(LoginProvider, AFailingRandomSourceFailsTheLoginWithoutSendingIt) {
  platform::setRandomSourceForTesting([](unsigned char*, int) { return 0; });
  server_.setBehavior("ssoLogin.html", Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"userId", "zhangsan"}}));
  provider_->setParamListWithUserNamePassword("zhangsan", "pw");
  provider_->refresh();
  platform::setRandomSourceForTesting(nullptr);
  EXPECT_TRUE(pumpUntil([&] { return failures_ > 0; }));
  EXPECT_EQ(successes_, 0);
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kFailed);
  EXPECT_TRUE(server_.requests().empty());

  EXPECT_TRUE(logIn("zhangsan", "pw", {{"status", 0}, {"userId", "zhangsan"}}));
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0].params.count("m"), 1u);
}

TEST_F(LoginProvider, TheAnswersUserMustBeTheTypedNameInLowerCase) {
  struct Case {
    const char* typed;
    nlohmann::json userId;
    bool accepted;
  } cases[] = {{"10001", 10001, true},         // a number is compared as its decimal text
               {"ÉRIC", "éric", true},         // lower case beyond ASCII too
               {"zhangsan", "ZhangSan", false},  // only the typed name is lower-cased
               {"zhangsan", "lisi", false},
               {"", nullptr, false}};            // a null names nobody, not even the empty name
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(logIn(c.typed, "pw", {{"status", 0}, {"userId", c.userId}}), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(provider_->dic.value("status", 0), 7000);
      EXPECT_EQ(provider_->dic.value("msg", ""), "请求服务器失败，请更换其它网络尝试");
      EXPECT_EQ(provider_->currentStatus(), DataProvider::kFailed);
    }
  }
}

// An answer whose sent login carries no name cannot be matched against the
// typed one: it fails, and the account stays as it was.
TEST_F(LoginProvider, AnAnswerToALoginWithoutANameFails) {
  provider_->setParamListWithUserNamePassword("zhangsan", "pw");
  // The update check's request: sent parameters with no "username".
  std::shared_ptr<PortalApi> nameless = PortalApi::make("ServerCheckupateApi");
  ASSERT_NE(nameless, nullptr);
  ASSERT_TRUE(nameless->setParamList("setParamListWithUserid:", {std::string("zhangsan")}));
  ASSERT_FALSE(nameless->textParam("username").has_value());
  struct Case {
    const char* name;
    ServerApi* sent;
  } cases[] = {{"no request", nullptr}, {"a request without the name", nameless.get()}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failures_ = successes_ = 0;
    provider_->serverApi_FinishedSuccessed(c.sent, ServerResult(nlohmann::json{{"status", 0}, {"userId", "zhangsan"}}));
    EXPECT_EQ(successes_, 0);
    EXPECT_EQ(failures_, 1);
    EXPECT_EQ(provider_->dic.value("status", 0), 7000);
    EXPECT_FALSE(account().isLogin());
    EXPECT_FALSE(account().userid.has_value() && !account().userid->empty());
    EXPECT_TRUE(ServerQZInfo::sharedInstance().userDicCookies().empty());
  }
  // An empty name is no user either: an answer that names nobody does not
  // match it.
  failures_ = successes_ = 0;
  EXPECT_FALSE(logIn("", "pw", {{"status", 0}}));
  EXPECT_EQ(failures_, 1);
  EXPECT_EQ(provider_->dic.value("status", 0), 7000);
  EXPECT_FALSE(account().isLogin());
}

TEST_F(LoginProvider, AnotherUserClearsTheAccountAndIsAnnouncedOnlyForFormAndGesture) {
  struct Case {
    int32_t source;
    int announced;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    LoginManager::sharedInstance().loginSourceType = c.source;
    ASSERT_TRUE(logIn("alice", "pw-a", {{"status", 0}, {"userId", "alice"}, {"vid", "v-a"}}));
    account().name = "Alice";
    switches_ = 0;

    // The same user again keeps what the account held.
    ASSERT_TRUE(logIn("alice", "pw-a", {{"status", 0}, {"userId", "alice"}, {"vid", "v-a"}}));
    EXPECT_EQ(account().name, "Alice");
    EXPECT_EQ(switches_, 0);

    // Another user starts from a clean account.
    ASSERT_TRUE(logIn("bob", "pw-b", {{"status", 0}, {"userId", "bob"}, {"vid", "v-b"}}));
    EXPECT_EQ(account().name.value_or(""), "");
    EXPECT_EQ(account().userid, "bob");
    EXPECT_EQ(account().password, "pw-b");
    EXPECT_EQ(switches_, c.announced);
  }
}

}  // namespace
