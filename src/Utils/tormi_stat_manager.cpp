/*
 * Passes analytics events and page marks to up to two agents, chosen by the bits of the shared
 * instance's statProvider. The static calls do not create that instance: providers() answers 0
 * until sharedInstance() has run, and a new instance also starts at 0, so calls are dropped until
 * setStatConfigStatReportPolicyUMengKey() selects an agent. The agents live in slots of their own
 * and outlast a released instance.
 */
#include "Utils/tormi_stat_manager.h"

#include <array>

#include "platform/debug_log.h"

namespace {

std::mutex g_mutex;
std::unique_ptr<TormiStatManager>& tormiStatManagerSlot() {
  static std::unique_ptr<TormiStatManager> instance;
  return instance;
}
std::shared_ptr<AnalyticsAgent> umengDefault() { return std::make_shared<TraceAnalyticsAgent>("umeng"); }
std::shared_ptr<AnalyticsAgent> secondDefault() { return std::make_shared<TraceAnalyticsAgent>("second"); }
// The slot is filled on first use and is never empty afterwards, since installAgents() puts a
// default in place of nullptr. umengAgent() dereferences it on that ground.
std::shared_ptr<AnalyticsAgent>& umengSlot() {
  static std::shared_ptr<AnalyticsAgent> agent = umengDefault();
  return agent;
}
std::shared_ptr<AnalyticsAgent>& secondSlot() {
  static std::shared_ptr<AnalyticsAgent> agent = secondDefault();
  return agent;
}

// Nothing is sent before the shared instance exists.
int32_t providers() {
  // The lock covers both the check and the read, so releaseInstance() cannot delete the instance
  // between them.
  std::lock_guard<std::mutex> lock(g_mutex);
  return tormiStatManagerSlot() ? tormiStatManagerSlot()->statProvider : 0;
}

struct ComboEvent {
  const char* view;
  const char* item;
  const char* eventId;
};
// The size must match the rows: missing rows would leave null pointers, which the string
// comparison in comboxViewStatViewName() cannot take.
constexpr std::array<ComboEvent, 15> kComboEvents = {{
    {"活动", "美食", "ACTIVITY_FILTER_REPAST"},
    {"活动", "购物", "ACTIVITY_FILTER_SHOPPING"},
    {"活动", "娱乐", "ACTIVITY_FILTER_ENTERTAINMENT"},
    {"活动", "其他", "ACTIVITY_FILTER_OTHER"},
    {"活动", "全部活动", "ACTIVITY_FILTER_ALL"},
    {"优惠", "美食", "COUPON_FILTER_RESPAST"},
    {"优惠", "购物", "COUPON_FILTER_SHOPPING"},
    {"优惠", "娱乐", "COUPON_FILTER_ENTERTAINMENT"},
    {"优惠", "其他", "COUPON_FILTER_OTHER"},
    {"优惠", "全部优惠", "COUPON_FILTER_ALL"},
    {"预购", "美食", "PRODUCT_FILTER_RESPAST"},
    {"预购", "购物", "PRODUCT_FILTER_SHOPPING"},
    {"预购", "娱乐", "PRODUCT_FILTER_ENTERTAINMENT"},
    {"预购", "其他", "PRODUCT_FILTER_OTHER"},
    {"预购", "全部预购", "PRODUCT_FILTER_ALL"},
}};

}  // namespace

void RecordingAnalyticsAgent::start(const std::string& appKey, int32_t reportPolicy) {
  // The key itself is never written, just whether there is one: "start key policy=1".
  record(std::string("start ") + (appKey.empty() ? "nokey" : "key") + " policy=" + std::to_string(reportPolicy));
}

void RecordingAnalyticsAgent::event(const std::string& eventId, const std::optional<std::string>& label,
                                    std::optional<int32_t> count) {
  std::string line = "event " + eventId;
  // Absent and empty differ: an empty label still adds " label=", and a count of 0 adds " acc=0".
  if (label) line += " label=" + *label;
  if (count) line += " acc=" + std::to_string(*count);
  record(std::move(line));
}

void TraceAnalyticsAgent::record(std::string line) { platform::debugLogLine("analytics " + name_ + ": " + line); }

TormiStatManager& TormiStatManager::sharedInstance() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // The constructor is private, so std::make_unique could not reach it.
  if (!tormiStatManagerSlot()) tormiStatManagerSlot().reset(new TormiStatManager());
  return *tormiStatManagerSlot();
}

void TormiStatManager::releaseInstance() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // References taken from sharedInstance() end here. A later instance starts unconfigured.
  tormiStatManagerSlot().reset();
}

void TormiStatManager::installAgents(std::shared_ptr<AnalyticsAgent> umeng, std::shared_ptr<AnalyticsAgent> second) {
  umengSlot() = umeng ? std::move(umeng) : umengDefault();
  secondSlot() = second ? std::move(second) : secondDefault();
}

AnalyticsAgent& TormiStatManager::umengAgent() { return *umengSlot(); }
AnalyticsAgent& TormiStatManager::secondAgent() { return *secondSlot(); }

void TormiStatManager::setStatConfigStatReportPolicyUMengKey(int32_t providerSet, int32_t policy,
                                                            const std::string& key) {
  reportPolicy = policy;
  statProvider = providerSet;
  // Providers are bits: 3 selects both agents, 2 the second alone. The second agent gets no start
  // call, and the key is then unused.
  if (providerSet & kUmeng) umengAgent().start(key, policy);
}

void TormiStatManager::send(const std::string& eventId, const std::optional<std::string>& label,
                            std::optional<int32_t> count) {
  // One reading serves both tests, and the lock is free again before an agent runs.
  const int32_t p = providers();
  if (p & kUmeng) umengAgent().event(eventId, label, count);
  if (p & kSecondAgent) secondAgent().event(eventId, label, count);
}

void TormiStatManager::statEvent(const std::string& eventId) { send(eventId, std::nullopt, std::nullopt); }
void TormiStatManager::statEventLabel(const std::string& eventId, const std::string& label) {
  send(eventId, label, std::nullopt);
}
void TormiStatManager::statEventLabelAcc(const std::string& eventId, const std::string& label, int32_t count) {
  send(eventId, label, count);
}
void TormiStatManager::statEventAcc(const std::string& eventId, int32_t count) { send(eventId, std::nullopt, count); }

void TormiStatManager::statStartTracPage(const std::string& page) {
  const int32_t p = providers();
  if (p & kUmeng) umengAgent().beginPage(page);
  if (p & kSecondAgent) secondAgent().beginPage(page);
}

void TormiStatManager::statEndTracPage(const std::string& page) {
  const int32_t p = providers();
  if (p & kUmeng) umengAgent().endPage(page);
  if (p & kSecondAgent) secondAgent().endPage(page);
}

void TormiStatManager::statSetCrashReportEnabled(bool enabled) {
  // Provider 2 is not told of this setting.
  if (providers() & kUmeng) umengAgent().setCrashReportEnabled(enabled);
}

void TormiStatManager::comboxViewStatViewName(const std::string& itemTitle, const std::string& viewName) {
  for (const ComboEvent& e : kComboEvents) {
    // The arguments come as item, then view, the reverse of the table's columns; both must match
    // exactly.
    if (viewName == e.view && itemTitle == e.item) {
      statEvent(e.eventId);
      return;
    }
  }
}

void TormiStatManager::smoketest() {
  // With both providers selected each agent receives eight calls; with none selected, nothing is
  // sent.
  statEvent("ios_event1");
  statEventAcc("ios_event1", 12);
  for (const char* label : {"1", "2", "3"}) statEventLabel("ios_event1", label);
  statEventLabelAcc("ios_event2", "1", 1);
  statStartTracPage("page1");
  statEndTracPage("page1");
}
