// A portal server on loopback with the providers' hosts pointed at it, the
// manual clock, and a delegate that records what each provider reported.
#pragma once

#include "NetWorks/data_provider.h"
#include "network_test_support.h"
#include "platform/clock.h"
#include "portal-server/portal_server.h"

namespace nettest {

class ProviderRecorder : public DataProviderDelegate {
 public:
  void querySuccessed(DataProvider*) override { ++successes; }
  void netRequestBegin(DataProvider*) override { ++begins; }
  void netRequestFailed(DataProvider*) override { ++failures; }
  int successes = 0, begins = 0, failures = 0;
};

class ProviderTest : public NetworkTest {
 protected:
  void SetUp() override {
    NetworkTest::SetUp();
    ASSERT_GT(server_.start(), 0);
    networks::PortalHosts h = testHosts();
    h.production = server_.baseUrl() + "/tormi3v";
    h.productionHttps = h.production;
    ServerQZInfo::sharedInstance().setHosts(h);
  }
  // Runs until the provider leaves its running state.
  bool settle(DataProvider& p) {
    return pumpUntil([&] {
      return p.currentStatus() != DataProvider::kRefreshing && p.currentStatus() != DataProvider::kLoadingMore;
    });
  }
  // The value of a parameter of the last request whose path ends with the suffix.
  std::string lastParam(const std::string& suffix, const std::string& key) {
    std::vector<portalserver::RecordedRequest> all = server_.requests();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
      if (it->path.size() >= suffix.size() && it->path.compare(it->path.size() - suffix.size(), suffix.size(), suffix) == 0) {
        auto p = it->params.find(key);
        return p == it->params.end() ? "<absent>" : p->second;
      }
    }
    return "<no request>";
  }
  size_t requestsTo(const std::string& suffix) {
    size_t n = 0;
    for (const auto& r : server_.requests()) {
      if (r.path.size() >= suffix.size() && r.path.compare(r.path.size() - suffix.size(), suffix.size(), suffix) == 0) ++n;
    }
    return n;
  }

  static constexpr int64_t kStartMillis = 1767225600000LL;
  platform::ScopedManualClock clock_{kStartMillis};
  portalserver::PortalServer server_;
  ProviderRecorder recorder_;
};

}  // namespace nettest
