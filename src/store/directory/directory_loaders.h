// Loading the directory into memory in the background: the departments on
// a new serial queue labelled "get_dept_from_db", the employees on a new
// one labelled "get_employee_from_db", one queue per load. Each loader
// replaces the connection object's tables as a whole; done (optional) runs
// on the queue once they are in place. The caller keeps the queue until
// the load has run (its destructor waits for it).
#pragma once

#include <functional>
#include <memory>

#include "platform/dispatch_queue.h"

class OrgDAO;

namespace store {

constexpr const char* kDeptLoadQueueLabel = "get_dept_from_db";
constexpr const char* kEmployeeLoadQueueLabel = "get_employee_from_db";

std::unique_ptr<platform::SerialQueue> loadDeptsInBackground(std::shared_ptr<OrgDAO> dao,
                                                             std::function<void()> done = {});
std::unique_ptr<platform::SerialQueue> loadEmployeesInBackground(std::shared_ptr<OrgDAO> dao,
                                                                 std::function<void()> done = {});

}  // namespace store
