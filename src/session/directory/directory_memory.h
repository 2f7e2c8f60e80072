// The in-memory directory of the connection object: the departments and one
// employee record per employee-department link, loaded from the user's IM
// database in the background. A load is never started before the offline
// messages of the current login are all received (a load asked for earlier
// is dropped; the offline completion asks again), and while it runs the
// list holds one empty placeholder record. A directory download that
// changed the stored data empties the list and loads it again; the
// dictionaries stay in use until the new load replaces them.
//
// Each kind has one serial queue of its own ("get_dept_from_db",
// "get_employee_from_db"), so a reload never publishes before a load that
// was started ahead of it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "platform/dispatch_queue.h"
#include "store/directory/directory_conn.h"

namespace session {

class ConnDirectory : public store::DirectoryConn {
 public:
  ConnDirectory();
  ~ConnDirectory() override;

  std::string userId() const override;
  // Start the load when it is allowed and neither done nor running.
  void getAllDeptId() override;
  void getAllEmpArray() override;
  void getUserInfoAuto(int32_t emp_id) override;
  // The avatar download of StringUtil, without saving the key.
  void downloadUserLogo(const std::string& emp_id, const std::string& logo) override;
  void restartOrgSync() override;
  void initRobots(const store::EmpTable& table) override;

  // After a download stored new rows: empty the list and load it again.
  void reloadDepts();
  void reloadEmployees();
  // Forget both loads (another user's directory); the lists get their
  // placeholders back.
  void reset();

  // Queries of the screens. Each starts the employee load first where the
  // employees are asked for.
  store::DeptList getAllDeptInfoArray() const;
  store::EmpList getAllEmpInfoArray() const;
  store::EmpList getEmpsByDeptId(int32_t dept_id);
  std::shared_ptr<Emp> getEmpByEmpCode(const std::string& account);
  // One record per in-memory department link of the employee.
  store::EmpList getEmpsOfEmployee(int32_t emp_id);
  std::string getDeptParentStrByDeptId(int32_t dept_id) const;
  void setAllEmpNotSelect();
  void setAllDeptsNotSelect();

  bool deptsLoaded() const { return dept_state_.load() == kLoaded; }
  bool employeesLoaded() const { return emp_state_.load() == kLoaded; }
  // Waits until the loads queued so far have run (tests, tear-down).
  void waitForLoads();
  // The same within a limit: false when a load still ran by then.
  bool waitForLoadsFor(std::chrono::milliseconds limit);

 private:
  enum State { kNone = 0, kLoading = 1, kLoaded = 2 };
  bool loadAllowed(const char* what) const;

  std::atomic<int> dept_state_{kNone};
  std::atomic<int> emp_state_{kNone};
  std::atomic<uint64_t> dept_generation_{0};
  std::atomic<uint64_t> emp_generation_{0};
  std::unique_ptr<platform::SerialQueue> dept_queue_;
  std::unique_ptr<platform::SerialQueue> emp_queue_;
};

// The connection's in-memory directory (the same object as directoryConn()).
std::shared_ptr<ConnDirectory> connDirectory();

}  // namespace session
