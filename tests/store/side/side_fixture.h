// The directory fixture organisation plus the side stores on its
// connection, with a session layer that records what the stores ask of it.
#pragma once

#include <memory>
#include <string>

#include "store/directory/directory_fixture.h"
#include "store/side/side_services.h"

namespace sidetest {

class RecordingServices : public store::SideServices {
 public:
  int ps_syncs = 0;
  int app_syncs = 0;
  void syncPublicService() override { ++ps_syncs; }
  void syncAppList() override { ++app_syncs; }
  std::string userName() const override { return "我"; }
  std::string localizedString(const std::string& key) const override { return "text:" + key; }
};

class SideTest : public dirtest::DirectoryTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A store of the given class on the fixture's connection.
  template <typename Store>
  std::unique_ptr<Store> make() {
    auto store = std::make_unique<Store>();
    store->setDbHandle(db());
    return store;
  }
  // Makes every statement of that kind on the table fail.
  void failOn(const std::string& table, const std::string& event = "insert");
  // Loads the in-memory directory from the stored one.
  void loadMemory();

  std::shared_ptr<RecordingServices> services_ = std::make_shared<RecordingServices>();
};

}  // namespace sidetest
