// The upgrade manager: the optional and the forced alert from the
// server's answer, the download address through the link policy, the
// block's outcome for refusals and transport failures, and the routine
// check at most once a day (manual clock).
#include <string>

#include "Utils/controls/hud_helpers.h"
#include "platform/clock.h"
#include "platform/user_defaults.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

using portalserver::Behavior;

// Follows a check from the server's answer to the alert, the opened address, the stored time and
// the block's result. The tests work on shared objects: the one upgrade manager, the front alert
// panel and the application's list of opened addresses. A manual clock is set up before the first
// check, because the stored time and the return of the forced alert both depend on it. Network
// answers are waited for by pumping, while delays are passed by advancing the clock and then
// draining the run loop.
class Upgrade : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    // The check sends this id as "userid", which the first test reads back from the request.
    account().userid = "10001";
  }
  void answer(nlohmann::json body) {
    server_.setBehavior("checkupate.html", Behavior::make(Behavior::Kind::Json, std::move(body)));
  }
  size_t checksSent() const {
    size_t n = 0;
    // The comparison adds 1 for a matching path and 0 otherwise, so requests for other pages are
    // not counted.
    for (const auto& r : server_.requests()) n += r.path.find("checkupate.html") != std::string::npos;
    return n;
  }
  // Runs one check; the block's outcome.
  std::optional<std::pair<bool, std::string>> check() {
    std::optional<std::pair<bool, std::string>> outcome;
    // The outcome stays empty until the block runs, which makes has_value() the sign that the
    // check ended. A timeout fails the expectation and returns an empty outcome.
    UpgradeManager::shared().checkUpgrade([&](bool ok, const std::string& msg) { outcome.emplace(ok, msg); });
    EXPECT_TRUE(pumpUntil([&] { return outcome.has_value(); }));
    return outcome;
  }
  static std::shared_ptr<platform::ui::ModalPanel> alert() { return platform::ui::ModalPanel::frontPanel(); }
  static const std::vector<std::string>& opened() { return platform::ui::Application::shared().openedURLs(); }
};

TEST_F(Upgrade, OptionalAlertCanBePutOffOrOpensTheDownload) {
  // The clock counts milliseconds and the manager stores seconds, so 1767225600000 here is
  // expected back as 1767225600.0.
  testsupport::SettlingClock clock(1767225600000LL);
  // The spaces around the address are deliberate: the opened address below must come out without
  // them.
  answer({{"status", 0}, {"ifupdate", true}, {"url", "  itms-apps://apps.example/tormi  "}});
  auto outcome = check();
  ASSERT_TRUE(outcome);
  EXPECT_TRUE(outcome->first);
  EXPECT_FALSE(UpgradeManager::shared().isLatestVersion);
  EXPECT_EQ(UpgradeManager::shared().lastCheckUpgradeTime(), 1767225600.0);
  EXPECT_EQ(server_.requests().back().params.find("userid")->second, "10001");
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->title, "新版本提示");
  EXPECT_EQ(alert()->message, "有新版本，快去更新吧");
  ASSERT_EQ(alert()->numberOfButtons(), 2);
  EXPECT_EQ(alert()->buttonTitleAtIndex(0), "下次再说");
  EXPECT_EQ(alert()->buttonTitleAtIndex(1), "更新");
  alert()->tapButtonAtIndex(0);
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(alert(), nullptr);

  // The clock has not been moved since the first check, yet the alert appears again: a direct
  // check is not held to once a day.
  check();
  alert()->tapButtonAtIndex(1);
  EXPECT_EQ(opened(), std::vector<std::string>{"itms-apps://apps.example/tormi"});
  // One second is well beyond the 300 ms after which a forced alert returns, so an optional alert
  // that wrongly returned would be seen.
  clock->advance(std::chrono::seconds(1));
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(alert(), nullptr);  // the optional alert does not come back
}

TEST_F(Upgrade, ForcedAlertComesBackAfterEveryDismissalAndResetsTheDay) {
  testsupport::SettlingClock clock;
  answer({{"status", 0}, {"ifupdate", 1}, {"ifforce", 1}, {"msg", "请更新"}, {"url", "https://evil.example/x.ipa"}});
  // A busy overlay left by the page that asked goes at once: the forced
  // alert is never hidden behind it.
  auto page = std::make_shared<platform::ui::View>(platform::ui::Rect(0, 0, 320, 480));
  ActivityHUDHelper::displayBezelActivityViewInWithText(*page, "检查中");
  ASSERT_TRUE(ActivityHUDHelper::isBezelActivityViewLoading());
  check();
  EXPECT_FALSE(ActivityHUDHelper::isBezelActivityViewLoading());
  EXPECT_TRUE(page->subviews().empty());
  // An optional update stores the time of the check; a forced one leaves 0 instead.
  EXPECT_EQ(UpgradeManager::shared().lastCheckUpgradeTime(), 0.0);
  // The second round dismisses the alert that came back, so its return is not tied to the first
  // dismissal. The assertion at the top of that round is what confirms the return.
  for (int round = 0; round < 2; ++round) {
    ASSERT_NE(alert(), nullptr) << round;
    EXPECT_EQ(alert()->message, "请更新");
    ASSERT_EQ(alert()->numberOfButtons(), 1);
    alert()->tapButtonAtIndex(0);
    EXPECT_EQ(alert(), nullptr);
    // Together with the single millisecond below this makes 300: at 299 there must still be no
    // alert.
    clock->advance(std::chrono::milliseconds(299));
    platform::RunLoop::main().runUntilIdle();
    EXPECT_EQ(alert(), nullptr);
    clock->advance(std::chrono::milliseconds(1));
    platform::RunLoop::main().runUntilIdle();
  }
  // An address outside the link policy never leaves the application.
  EXPECT_TRUE(opened().empty());
}

TEST_F(Upgrade, NoUpdateRefusalAndTransportFailureReachOnlyTheBlock) {
  testsupport::SettlingClock clock;
  answer({{"status", 0}, {"ifupdate", false}, {"msg", "ok"}});
  // The optional is compared with a plain pair, so an outcome that never came counts as unequal.
  EXPECT_EQ(check(), std::make_pair(true, std::string("ok")));
  EXPECT_TRUE(UpgradeManager::shared().isLatestVersion);
  EXPECT_EQ(alert(), nullptr);
  const double stored = UpgradeManager::shared().lastCheckUpgradeTime();

  answer({{"status", 5}, {"msg", "拒绝"}});
  EXPECT_EQ(check(), std::make_pair(false, std::string("拒绝")));
  server_.setBehavior("checkupate.html", Behavior::make(Behavior::Kind::Drop));
  // No answer arrived to supply a message, so the block gets the manager's own text.
  EXPECT_EQ(check(), std::make_pair(false, std::string("网络错误")));
  EXPECT_EQ(UpgradeManager::shared().lastCheckUpgradeTime(), stored);
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(Upgrade, RoutineCheckRunsAtMostOnceADay) {
  testsupport::SettlingClock clock(1767225600000LL);
  answer({{"status", 0}, {"ifupdate", false}});
  UpgradeManager& m = UpgradeManager::shared();
  // One second short of a day: 86399 seconds have passed, so the routine check must send nothing.
  m.setLastCheckUpgradeTime(1767225600.0 - 86399);
  m.checkUpgradeForRoutine();
  // A routine check takes no block to wait on, so the wait is for the client's list of running
  // requests to be empty.
  pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); });
  EXPECT_EQ(checksSent(), 0u);
  clock->setWallMillis(1767225601000LL);  // 86400 seconds after the last check
  m.checkUpgradeForRoutine();
  // The stored time moves to the new wall time in seconds, which shows that the check went out and
  // succeeded.
  ASSERT_TRUE(pumpUntil([&] { return m.lastCheckUpgradeTime() == 1767225601.0; }));
  EXPECT_EQ(checksSent(), 1u);
  m.checkUpgradeForRoutine();  // the successful check starts a new day
  pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); });
  EXPECT_EQ(checksSent(), 1u);
}

TEST_F(Upgrade, ANewerCheckReplacesTheOneInFlight) {
  server_.setBehavior("checkupate.html",
                      Behavior::make(Behavior::Kind::Json, {{"status", 0}, {"ifupdate", true}, {"msg", "新"}}, 200));
  int first = 0;
  int second = 0;
  // Nothing runs the loop between the two calls, so the first check is still unanswered when the
  // second starts.
  UpgradeManager::shared().checkUpgrade([&](bool, const std::string&) { ++first; });
  UpgradeManager::shared().checkUpgrade([&](bool, const std::string&) { ++second; });
  // Waiting for the request list to empty as well gives a stray answer to the first check time to
  // show up before its counter is judged.
  ASSERT_TRUE(pumpUntil([&] { return second == 1 && QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
  // The answer to the replaced check brings no alert of its own.
  ASSERT_TRUE(alert());
  // Once this alert is closed there must be none in front; a second one from the replaced check
  // would be found here.
  alert()->tapButtonAtIndex(alert()->cancelButtonIndex);
  EXPECT_EQ(alert(), nullptr);
}

}  // namespace
