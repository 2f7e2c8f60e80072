// A fresh home folder, the shipped resources and a stand-in session layer
// for every test of the IM utilities.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/bundle.h"
#include "platform/paths.h"
#include "support/test_support.h"
#include "util/file_log.h"
#include "util/LanUtil.h"
#include "util/im_services.h"

namespace utiltest {

// Records what the utilities ask of the session layer and the stores.
class FakeServices : public util::ImServices {
 public:
  // Has to match the folder name written out in userDir(); a test that changes the user can't rely
  // on that helper.
  std::string user = "10025";
  int32_t serverTime = 1700000000;
  bool engineContext = false;
  std::vector<std::string> engineLines;
  size_t employees = 0;
  // isNetworkOk() is true from 0 upwards, so the default counts as connected and a test sets a
  // negative value to go offline.
  int network = 0;
  std::string logoUrlBase;  // "http://127.0.0.1:port"

  std::string userId() const override { return user; }
  int32_t currentServerTime() const override { return serverTime; }
  // Returns false and records nothing until engineContext is set. The flag is read before the lock
  // is taken, so set it before other threads start logging.
  bool debug(const std::string& text) override {
    if (!engineContext) return false;
    std::lock_guard<std::mutex> lock(mutex);
    engineLines.push_back(text);
    return true;
  }
  std::string updateVersion() const override { return "2.1.0"; }
  size_t loadEmployeeListCount() override { return employees; }
  int netType() const override { return network; }
  bool isNetworkOk() const override { return network >= 0; }
  bool isDownloadLogoFailEmp(const std::string& empId) override {
    std::lock_guard<std::mutex> lock(mutex);
    return failed.count(empId) > 0;
  }
  void saveDownloadLogoFailEmp(const std::string& empId) override {
    std::lock_guard<std::mutex> lock(mutex);
    failed.insert(empId);
  }
  std::string getLogoUrlByEmpId(const std::string& empId) override {
    return logoUrlBase + "/headdown?type=1&dstid=" + empId;
  }
  // Differs from getLogoUrlByEmpId only in type=0 against type=1, which lets a test server tell
  // the two requests apart.
  std::string getBigLogoUrlByEmpId(const std::string& empId) override {
    return logoUrlBase + "/headdown?type=0&dstid=" + empId;
  }
  void saveCurUserLogoUpdateTime() override { ++logoUpdateTimes; }
  void sendNewConvNotification(const nlohmann::json& info, int cmdType) override {
    std::lock_guard<std::mutex> lock(mutex);
    notices.push_back({{"info", info}, {"cmd", cmdType}});
  }

  // Guards engineLines, failed and notices inside the overrides. logoUpdateTimes is atomic
  // instead, and the plain settings above have no guard.
  std::mutex mutex;
  std::set<std::string> failed;
  std::atomic<int> logoUpdateTimes{0};
  std::vector<nlohmann::json> notices;
};

// gtest builds a new fixture object for each test, so home_ and services_ start fresh and SetUp
// registers them again. TearDown runs before the members are destroyed, so the services are
// unregistered while services_ still holds them.
class UtilTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Paths::setHomeFolder(home_.path());
    platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
    services_ = std::make_shared<FakeServices>();
    util::setImServices(services_);
    set_log_file_path("");
    LanUtil::initUserLanguage();
  }
  void TearDown() override {
    util::setImServices(nullptr);
    set_log_file_path("");
  }
  std::filesystem::path documents() const { return platform::Paths::documentsFolder(); }
  std::filesystem::path userDir() const { return documents() / "10025"; }

  testsupport::TempDir home_;
  std::shared_ptr<FakeServices> services_;
};

}  // namespace utiltest
