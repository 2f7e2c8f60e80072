// The test file service on loopback, the server configuration pointing at
// it, a home folder and a stand-in session layer that keeps the IM's
// diagnostic lines, for the tests of the file transfers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "imserver/file_service.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "store/records/server_config.h"
#include "support/test_support.h"
#include "util/UserDefaults.h"
#include "util/digest.h"
#include "util/im_services.h"

namespace transfertest {

class Services : public util::ImServices {
 public:
  std::string userId() const override { return "1001"; }
  bool debug(const std::string& text) override {
    std::lock_guard<std::mutex> lock(mutex);
    lines.push_back(text);
    return true;
  }
  int netType() const override { return network; }
  bool isNetworkOk() const override { return network >= 0; }
  std::vector<std::string> logLines() {
    std::lock_guard<std::mutex> lock(mutex);
    return lines;
  }

  int network = 2;
  std::mutex mutex;
  std::vector<std::string> lines;
};

inline std::string randomBytes(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::string out(n, '\0');
  for (auto& c : out) c = static_cast<char>(gen() & 0xFF);
  return out;
}

inline std::string md5(const std::string& bytes) { return util::md5Hex(bytes); }

class TransferFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
    services_ = std::make_shared<Services>();
    previous_ = util::imServices();
    util::setImServices(services_);
    ASSERT_TRUE(server_.start());
    std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
    ServerConfig& c = ServerConfig::shareServerConfig();
    config_before_ = c;  // the process's one configuration: put back in the tear-down
    c.fileServer = "127.0.0.1";
    c.fileServerPort = server_.port();
    c.fileServerUrl = "/";
  }
  void TearDown() override {
    files().setAnswerDelayMillis(0);
    server_.stop();
    util::setImServices(previous_);
    std::lock_guard<std::mutex> lock(ServerConfig::shareServerConfigMutex());
    ServerConfig::shareServerConfig() = config_before_;
  }

  imserver::MessageFiles& files() { return server_.messageFiles(); }
  std::filesystem::path dir() const { return home_.path(); }

  // Serves the main run loop until the condition holds (20 s of real time
  // at most: the transfers run on real sockets).
  static bool pumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  testsupport::TempDir home_;
  std::shared_ptr<Services> services_;
  std::shared_ptr<util::ImServices> previous_;
  ServerConfig config_before_;
  imserver::FileService server_{[] { return imserver::Directory{}; }};
};

}  // namespace transfertest
