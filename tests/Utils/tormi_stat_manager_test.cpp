// The analytics layer: calls go to the selected services only, and the
// drop-down filter events carry their listed ids.
#include <gtest/gtest.h>

#include "Utils/tormi_stat_manager.h"
#include "platform/debug_log.h"

namespace {

// Puts a recording agent in the place of each service, so a test can compare the exact calls as
// text. The manager is reached through static functions and outlives a single test, hence the
// release on both sides of each one.
class Stat : public ::testing::Test {
 protected:
  void SetUp() override {
    // Dropping the old instance first makes the test start unconfigured; a configuration left by
    // an earlier test would let the "early" event through.
    TormiStatManager::releaseInstance();
    TormiStatManager::installAgents(umeng_, second_);
  }
  void TearDown() override {
    TormiStatManager::releaseInstance();
    // Null agents bring back the default ones, which write to the trace log, so later tests do not
    // reach these recorders.
    TormiStatManager::installAgents(nullptr, nullptr);
  }
  std::shared_ptr<RecordingAnalyticsAgent> umeng_ = std::make_shared<RecordingAnalyticsAgent>();
  std::shared_ptr<RecordingAnalyticsAgent> second_ = std::make_shared<RecordingAnalyticsAgent>();
};

TEST_F(Stat, NothingIsSentBeforeTheConfigurationAndOnlyToTheSelectedServices) {
  TormiStatManager::statEvent("early");
  EXPECT_TRUE(umeng_->calls.empty());
  // The first argument is a bit mask of services. Umeng is not in it, so it gets neither the start
  // call nor the events.
  TormiStatManager::sharedInstance().setStatConfigStatReportPolicyUMengKey(TormiStatManager::kSecondAgent, 6, "k");
  TormiStatManager::statSetCrashReportEnabled(true);  // the second agent has no crash reports
  TormiStatManager::smoketest();
  EXPECT_TRUE(umeng_->calls.empty());
  // The whole list is compared, which also proves that "early" was dropped rather than kept for
  // later, and that the crash setting left no entry.
  EXPECT_EQ(second_->calls,
            (std::vector<std::string>{"event ios_event1", "event ios_event1 acc=12", "event ios_event1 label=1",
                                      "event ios_event1 label=2", "event ios_event1 label=3",
                                      "event ios_event2 label=1 acc=1", "begin page1", "end page1"}));

  TormiStatManager::sharedInstance().setStatConfigStatReportPolicyUMengKey(
      TormiStatManager::kUmeng | TormiStatManager::kSecondAgent, 6, "k");
  // The start call is the first thing this agent ever records, so nothing from the earlier
  // configuration reached it.
  EXPECT_EQ(umeng_->calls, std::vector<std::string>{"start key policy=6"});
  TormiStatManager::statSetCrashReportEnabled(false);
  EXPECT_EQ(umeng_->calls.back(), "crash off");
}

TEST_F(Stat, FilterItemsSendTheirListedEventIds) {
  TormiStatManager::sharedInstance().setStatConfigStatReportPolicyUMengKey(TormiStatManager::kUmeng, 1, "");
  // Clears what the configuration recorded, so the list below holds filter events alone.
  umeng_->calls.clear();
  // The id depends on both arguments: the same item gives an ACTIVITY id under one view name and a
  // COUPON id under the other. A pair that is not listed sends nothing.
  TormiStatManager::comboxViewStatViewName("美食", "活动");
  TormiStatManager::comboxViewStatViewName("美食", "优惠");
  TormiStatManager::comboxViewStatViewName("全部预购", "预购");
  TormiStatManager::comboxViewStatViewName("全部活动", "优惠");  // no such pair
  EXPECT_EQ(umeng_->calls, (std::vector<std::string>{"event ACTIVITY_FILTER_REPAST", "event COUPON_FILTER_RESPAST",
                                                     "event PRODUCT_FILTER_ALL"}));
}

}  // namespace

namespace {

// Without agents of a test's own, what would be sent shows in the trace log.
TEST(StatDefaults, TheRunningApplicationsAgentsWriteEachCallToTheTraceLog) {
  // This test does not use the fixture, so it releases the instance and selects the default agents
  // itself.
  TormiStatManager::releaseInstance();
  TormiStatManager::installAgents(nullptr, nullptr);
  std::vector<std::string> trace;
  platform::DebugLog::setSink([&](std::string_view line) { trace.emplace_back(line); });
  TormiStatManager::sharedInstance().setStatConfigStatReportPolicyUMengKey(
      TormiStatManager::kUmeng | TormiStatManager::kSecondAgent, 6, "k");
  TormiStatManager::statEventLabel("ios_event1", "2");
  // The sink holds a reference to the local trace, so it must be removed before the test returns.
  platform::DebugLog::setSink(nullptr);
  TormiStatManager::releaseInstance();
  // One event gives one line for each selected service, Umeng first; the start line appears for
  // Umeng alone.
  EXPECT_EQ(trace, (std::vector<std::string>{"analytics umeng: start key policy=6",
                                             "analytics umeng: event ios_event1 label=2",
                                             "analytics second: event ios_event1 label=2"}));
}

}  // namespace
