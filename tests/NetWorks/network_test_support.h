// Shared set-up of the network suites: a fresh home folder (keychain and
// preferences), portal hosts, a device context, and pumping the main loop
// while answers come back from the HTTP workers.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include <gtest/gtest.h>

#include "NetWorks/portal_context.h"
#include "NetWorks/qz_rest_client.h"
#include "NetWorks/server_info.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "support/test_support.h"

namespace nettest {

// The answers come from public fields, so a test can change them after installation, for example
// set vid_ to nullopt to stand for a missing value.
class TestContext : public networks::PortalContext {
 public:
  std::optional<std::string> vid() override { return vid_; }
  std::optional<std::string> loginName() override { return loginName_; }
  int apiAddressType() override { return env_; }
  std::string pushToken() override { return "push-token"; }
  std::string imei() override { return "dev-1"; }
  std::string stringClientVersion() override { return "1.2.3"; }
  std::string systemVersion() override { return "6.1"; }
  std::string systemName() override { return "Linux"; }
  std::string platformString() override { return "iPhone Simulator"; }
  std::string resolutionString() override { return "1334*750"; }
  void didLocalLogout() override { ++localLogouts_; }

  std::optional<std::string> vid_ = std::string("v-1");
  std::optional<std::string> loginName_ = std::string("zhangsan");
  int env_ = 4;
  int localLogouts_ = 0;
};

// No two of the six URLs are equal: they differ in scheme, host or path, so a request URL shows
// which entry it was built from.
inline networks::PortalHosts testHosts() {
  networks::PortalHosts h;
  h.production = "http://portal.tormi.example/tormi3v";
  h.productionHttps = "https://portal.tormi.example/tormi3v";
  h.test = "http://pre.tormi.example/pretormi3v";
  h.intranet = "http://oa.intranet.example/tormi3v";
  h.newspaper = "http://portal.tormi.example/newspaper";
  h.newspaperIntranet = "http://news.intranet.example:8090/newspaper";
  h.cookieDomain = "tormi.example";
  h.imageHostDomain = "tormi.example";
  return h;
}

class NetworkTest : public ::testing::Test {
 protected:
  // The home folder is set first, so that whatever the later steps read or write already lands in
  // this test's own folder.
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
    context_ = std::make_shared<TestContext>();
    networks::PortalContext::install(context_);
    ServerQZInfo::sharedInstance().setHosts(testHosts());
  }
  void TearDown() override {
    // Requests still under way get up to three seconds to finish while the context and the hosts
    // are still in place. The result is ignored, because the clear() that follows drops whatever
    // is left.
    pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }, 3000);
    QZRestClient::sharedInstance().allApis.clear();
    networks::PortalContext::install(nullptr);
    ServerQZInfo::releaseInstance();
  }

  // Runs the main loop until pred holds (bounded in real time).
  static bool pumpUntil(const std::function<bool()>& pred, int limitMillis = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMillis);
    while (true) {
      // Queued work runs before pred is asked, so pred sees its effects, and even a condition that
      // already holds costs one pass of the loop.
      platform::RunLoop::main().runUntilIdle();
      if (pred()) return true;
      // The deadline is checked after pred, so pred is tried at least once even with a limit of 0.
      // The sleep below gives the HTTP workers time between passes.
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  testsupport::TempDir home_;
  std::shared_ptr<TestContext> context_;
};

// A delegate that records what reached it.
class RecordingDelegate : public ServerApiDelegate {
 public:
  void serverApi_RequestFailed(ServerApi*, const networks::RequestError& e) override {
    ++calls;
    errors.push_back(e);
  }
  void serverApi_FinishedSuccessed(ServerApi*, const ServerResult& r) override {
    ++calls;
    successes.push_back(r);
  }
  void serverApi_FinishedFailed(ServerApi*, const ServerResult& r) override {
    ++calls;
    failures.push_back(r);
  }
  // Counts all three callbacks together, so calls == 1 means exactly one outcome arrived,
  // whichever list holds it.
  int calls = 0;
  std::vector<networks::RequestError> errors;
  std::vector<ServerResult> successes, failures;
};

}  // namespace nettest
