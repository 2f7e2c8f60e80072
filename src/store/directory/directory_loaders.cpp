/*
 * Runs each of the store's two directory loads as the single task of a fresh serial queue and
 * returns without waiting, so neither load queues behind the other.
 */
#include "store/directory/directory_loaders.h"

#include "store/directory/org_dao.h"

namespace store {

std::unique_ptr<platform::SerialQueue> loadDeptsInBackground(std::shared_ptr<OrgDAO> dao, std::function<void()> done) {
  auto queue = std::make_unique<platform::SerialQueue>(kDeptLoadQueueLabel);
  // The task owns its share of the store, which keeps it alive until the load has run. With a null
  // dao nothing is loaded, yet done still runs.
  queue->async([dao = std::move(dao), done = std::move(done)] {
    if (dao) dao->getAllDeptId();
    if (done) done();
  });
  return queue;
}

std::unique_ptr<platform::SerialQueue> loadEmployeesInBackground(std::shared_ptr<OrgDAO> dao,
                                                                 std::function<void()> done) {
  auto queue = std::make_unique<platform::SerialQueue>(kEmployeeLoadQueueLabel);
  queue->async([dao = std::move(dao), done = std::move(done)] {
    if (dao) dao->getEmployeeList();
    if (done) done();
  });
  return queue;
}

}  // namespace store
