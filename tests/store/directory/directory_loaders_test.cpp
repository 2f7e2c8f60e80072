/*
 * Runs the department and employee loads in the background, waits for both queues to drain, then
 * checks the callbacks, the queue labels and the tables on the DAO's connection.
 */
#include <atomic>

#include "directory_fixture.h"
#include "platform/queue_waits.h"
#include "store/directory/directory_loaders.h"

namespace dirtest {
namespace {

using LoaderTest = DirectoryTest;

TEST_F(LoaderTest, LoadersRunOnTheirLabelledQueuesAndReplaceTheTables) {
  loadFixture();
  // The empty deleter lends the DAO without passing ownership, so both queues must drain before
  // TearDown destroys it.
  std::shared_ptr<OrgDAO> dao(dao_.get(), [](OrgDAO*) {});
  std::atomic<int> done{0};
  auto depts = store::loadDeptsInBackground(dao, [&] { ++done; });
  auto emps = store::loadEmployeesInBackground(dao, [&] { ++done; });
  ASSERT_TRUE(platform::drainWithin(*depts, std::chrono::seconds(20))) << "the department load did not end";
  ASSERT_TRUE(platform::drainWithin(*emps, std::chrono::seconds(20))) << "the employee load did not end";
  EXPECT_EQ(done.load(), 2);
  EXPECT_EQ(depts->label(), "get_dept_from_db");
  EXPECT_EQ(emps->label(), "get_employee_from_db");
  EXPECT_EQ(dao_->conn()->allDeptsDic()->size(), 6u);
  EXPECT_EQ(dao_->conn()->allEmpsDic()->size(), 8u);
  EXPECT_TRUE(dao_->conn()->allEmpsDic()->count("2002_12"));
}

}  // namespace
}  // namespace dirtest
