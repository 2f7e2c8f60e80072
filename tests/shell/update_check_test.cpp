// The update check: what it sends, how it reads the answer, and that a
// failure keeps the last answer.
#include <string>

#include "shell/login_providers.h"
#include "shell_test_support.h"

namespace {

using portalserver::Behavior;

// Runs two data providers against a test portal server and checks what they send, what they keep
// from an answer and what survives a failure. Each fixture is its provider's delegate: a request
// ends when one of the two callbacks raises a counter, and a helper pumps the run loop until the
// count passes the value noted before the request. One provider lives through a whole test, so
// each answer is read on top of what the previous one left. That shared state is what the tests of
// a failure rely on.
class UpdateCheck : public shelltest::ShellFixture, public DataProviderDelegate {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    provider_ = DataProvider::initWithDelegate<CheckupateDataProvider>(this);
  }
  void TearDown() override {
    // The provider was given this fixture as a bare pointer. Cutting it before the base teardown
    // keeps a late answer from calling into a fixture that is going away.
    provider_->delegate = nullptr;
    ShellFixture::TearDown();
  }
  void querySuccessed(DataProvider*) override { ++successes_; }
  void netRequestFailed(DataProvider*) override { ++failures_; }
  // Runs one check against the answer; true when it ended.
  bool check(nlohmann::json answer, std::optional<std::string> userid = std::nullopt) {
    server_.setBehavior("checkupate.html", Behavior::make(Behavior::Kind::Json, std::move(answer)));
    // Both outcomes count, so a refused check also ends the wait. Taking the sum before the
    // request keeps earlier endings from satisfying it.
    const int before = successes_ + failures_;
    // Set even when there is no user, so that a userid from an earlier check is not carried over.
    provider_->setParamListWithUserid(userid);
    provider_->refresh();
    return pumpUntil([&] { return successes_ + failures_ > before; });
  }

  std::shared_ptr<CheckupateDataProvider> provider_;
  int successes_ = 0;
  int failures_ = 0;
};

TEST_F(UpdateCheck, ReadsTheLinkAndTheAnswer) {
  // The rows share one provider and their order matters: the third leaves a link behind and the
  // fourth, which has no "url", expects "", so a successful answer replaces the old link even when
  // it brings none. The second row shows that a numeric url becomes its text, 42 giving "42", and
  // that "ifupdate" may be a number or a string.
  struct Case {
    nlohmann::json answer;
    bool isUpdate;
    std::string url;
  } cases[] = {
      {{{"status", 0}, {"ifupdate", "1"}, {"url", "https://portal.test/app.ipa"}}, true, "https://portal.test/app.ipa"},
      {{{"status", 0}, {"ifupdate", 1}, {"url", 42}}, true, "42"},
      {{{"status", 0}, {"ifupdate", 0}, {"url", "https://portal.test/app.ipa"}}, false, "https://portal.test/app.ipa"},
      {{{"status", 0}, {"ifupdate", "0"}}, false, ""},
      {{{"status", 0}}, false, ""},
      {{{"status", 0}, {"ifupdate", "yes"}}, false, ""},  // not a number
  };
  for (const Case& c : cases) {
    // Stops the test if the request never ended, because the fields would still hold the previous
    // row's values.
    ASSERT_TRUE(check(c.answer)) << c.answer.dump();
    EXPECT_EQ(provider_->isUpdate, c.isUpdate) << c.answer.dump();
    EXPECT_EQ(provider_->url, c.url) << c.answer.dump();
    EXPECT_EQ(provider_->currentStatus(), DataProvider::kDone);
  }
  // Covers the last row too: an "ifupdate" that is not a number reads as no update, and the check
  // still succeeds.
  EXPECT_EQ(failures_, 0);
}

TEST_F(UpdateCheck, SendsTheUserOnlyWhenGiven) {
  ASSERT_TRUE(check({{"status", 0}}));
  // Takes a copy, which is assigned again after the second check.
  auto sent = server_.requests().back();
  EXPECT_NE(sent.path.find("checkupate.html"), std::string::npos);
  EXPECT_EQ(sent.params.count("userid"), 0u);
  ASSERT_TRUE(check({{"status", 0}}, "10001"));
  sent = server_.requests().back();
  // Must hold before the next line dereferences what find() returns.
  ASSERT_EQ(sent.params.count("userid"), 1u);
  EXPECT_EQ(sent.params.find("userid")->second, "10001");
  // A later call without a user sends none again: each setter starts afresh.
  ASSERT_TRUE(check({{"status", 0}}));
  EXPECT_EQ(server_.requests().back().params.count("userid"), 0u);
}

TEST_F(UpdateCheck, AFailureKeepsTheLastAnswer) {
  ASSERT_TRUE(check({{"status", 0}, {"ifupdate", 1}, {"url", "https://portal.test/app.ipa"}}));
  // The refusal carries values opposite to the first answer. Had they been read, isUpdate would
  // turn false and url would become empty.
  ASSERT_TRUE(check({{"status", 5}, {"msg", "服务器忙"}, {"ifupdate", 0}, {"url", ""}}));
  EXPECT_EQ(failures_, 1);
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kFailed);
  // The refused answer does reach dic, so its message can be shown, while isUpdate and url stay as
  // they were.
  EXPECT_EQ(provider_->dic.value("msg", std::string()), "服务器忙");
  EXPECT_TRUE(provider_->isUpdate);
  EXPECT_EQ(provider_->url, "https://portal.test/app.ipa");
  server_.setBehavior("checkupate.html", Behavior::make(Behavior::Kind::NotJson));
  // Refreshes directly, without the parameter setter. The wait is for a count of 2 because the
  // refusal above was already the first failure.
  provider_->refresh();
  ASSERT_TRUE(pumpUntil([&] { return failures_ == 2; }));
  EXPECT_TRUE(provider_->isUpdate);
  EXPECT_EQ(provider_->url, "https://portal.test/app.ipa");
}

TEST_F(UpdateCheck, ATransportFailureReachesTheDelegateAndKeepsTheLastAnswer) {
  ASSERT_TRUE(check({{"status", 0}, {"ifupdate", 1}, {"url", "https://portal.test/app.ipa"}}));
  // The server takes the request and closes the connection without an answer.
  server_.setBehavior("checkupate.html", Behavior::make(Behavior::Kind::Drop));
  // Not sent through check(), which would put a Json behavior back in place of the drop.
  provider_->refresh();
  ASSERT_TRUE(pumpUntil([&] { return failures_ == 1; })) << "the failure never reached the delegate";
  EXPECT_EQ(successes_, 1);
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kFailed);
  EXPECT_TRUE(provider_->requestError.has_value());
  const std::string msg = provider_->dic.value("msg", std::string());
  // One of three texts is enough, so the test does not depend on which kind of transport error the
  // closed connection is reported as.
  EXPECT_TRUE(msg == "访问超时" || msg == "请检查网络" || msg == "请求超时") << msg;
  EXPECT_TRUE(provider_->isUpdate);
  EXPECT_EQ(provider_->url, "https://portal.test/app.ipa");
}

// A link id turned into a link: the text of "url", the empty text when the
// answer has none, and the last link kept when the server refuses, answers
// garbage or is not there.
class LinkId : public shelltest::ShellFixture, public DataProviderDelegate {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    provider_ = DataProvider::initWithDelegate<GetUrlDataProvider>(this);
  }
  void TearDown() override {
    provider_->delegate = nullptr;
    ShellFixture::TearDown();
  }
  // Success and failure raise the same counter, since here the outcome is read from
  // currentStatus().
  void querySuccessed(DataProvider*) override { ++ended_; }
  void netRequestFailed(DataProvider*) override { ++ended_; }
  // True means only that the request ended, well or badly; it is false when neither callback came
  // in time.
  bool ask(Behavior behavior) {
    server_.setBehavior("weburl.html", std::move(behavior));
    const int before = ended_;
    provider_->setParamWithUrlId("u-7");
    provider_->query();
    return pumpUntil([&] { return ended_ > before; });
  }

  std::shared_ptr<GetUrlDataProvider> provider_;
  int ended_ = 0;
};

TEST_F(LinkId, ReadsTheLinkAndKeepsItWhenTheServerFails) {
  // Order matters here as well. The link goes from ".../a" to "" when the answer has none, then to
  // ".../b", and the five failing rows after that must all still show ".../b".
  struct Case {
    Behavior behavior;
    int status;
    std::string jumpUrl;
  } cases[] = {
      {Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"url", "https://portal.test/a"}}), DataProvider::kDone,
       "https://portal.test/a"},
      {Behavior::make(Behavior::Kind::Json, {{"status", 0}}), DataProvider::kDone, ""},
      {Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"url", "https://portal.test/b"}}), DataProvider::kDone,
       "https://portal.test/b"},
      {Behavior::make(Behavior::Kind::Json, {{"status", 3}, {"msg", "无此链接"}}), DataProvider::kFailed,
       "https://portal.test/b"},
      {Behavior::make(Behavior::Kind::NotJson), DataProvider::kFailed, "https://portal.test/b"},
      {Behavior::make(Behavior::Kind::Empty), DataProvider::kFailed, "https://portal.test/b"},
      {Behavior::make(Behavior::Kind::Array), DataProvider::kFailed, "https://portal.test/b"},
      {Behavior::make(Behavior::Kind::Drop), DataProvider::kFailed, "https://portal.test/b"},
  };
  for (Case& c : cases) {
    ASSERT_TRUE(ask(c.behavior));
    EXPECT_EQ(provider_->currentStatus(), c.status) << provider_->jumpUrl;
    EXPECT_EQ(provider_->jumpUrl, c.jumpUrl);
  }
  const auto sent = server_.requests().back();
  ASSERT_EQ(sent.params.count("urlid"), 1u);
  EXPECT_EQ(sent.params.find("urlid")->second, "u-7");
}

}  // namespace
