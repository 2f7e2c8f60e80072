/*
 * Sets up and clears the process-wide hooks through which the side stores reach their services and
 * the directory, around a database filled with the fixture organisation.
 */
#include "side_fixture.h"

#include "store/side/conv_ops.h"
#include "util/LanUtil.h"

namespace sidetest {

void SideTest::SetUp() {
  dirtest::DirectoryTest::SetUp();
  loadFixture();
  LanUtil::setUserlanguage("zh-Hans");
  store::setSideServices(services_);
  // The fixture owns the store; the side stores only borrow it.
  store::setSideDirectory(std::shared_ptr<OrgDAO>(dao_.get(), [](OrgDAO*) {}));
}

void SideTest::TearDown() {
  // The hooks outlive the test, and the directory pointer doesn't keep dao_ alive, so they are
  // cleared before the base class tears down.
  store::setSideDirectory(nullptr);
  store::setSideServices(nullptr);
  store::setConvOps(nullptr);
  dirtest::DirectoryTest::TearDown();
}

void SideTest::failOn(const std::string& table, const std::string& event) {
  ASSERT_EQ(exec("create trigger fail_" + table + "_" + event + " before " + event + " on " + table +
                 " begin select raise(abort, 'injected'); end"),
            SQLITE_OK);
}

void SideTest::loadMemory() {
  dao_->getAllDeptId();
  dao_->getEmployeeList();
}

}  // namespace sidetest
