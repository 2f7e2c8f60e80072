// The in-memory directory that the connection object keeps for the screens
// (departments by id, every employee-department membership, employees by
// account), and the few services of the session layer that the directory
// store calls. The session layer installs its own subclass; the defaults
// below answer until then (and in tests).
//
// Tables are replaced as a whole; readers get a snapshot that a later
// replacement does not disturb.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/directory/emp_table.h"
#include "store/records/dept.h"
#include "store/records/emp.h"

namespace store {

using DeptTable = std::unordered_map<std::string, std::shared_ptr<DeptInMemory>>;
using DeptList = std::vector<std::shared_ptr<DeptInMemory>>;
using EmpList = std::vector<std::shared_ptr<Emp>>;

class DirectoryConn {
 public:
  virtual ~DirectoryConn() = default;

  // The current user's id (decimal text); the session context's by default.
  virtual std::string userId() const;
  // Starts the background loads when the tables are empty (the session
  // layer's loaders); nothing by default.
  virtual void getAllDeptId() {}
  virtual void getAllEmpArray() {}
  // Asks the server for one employee's profile; nothing by default.
  virtual void getUserInfoAuto(int32_t /*emp_id*/) {}
  virtual int32_t getOnlineEmpCountByDeptId(int32_t /*dept_id*/) const { return 0; }
  // Starts an avatar download (through
  // StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl, not saving the key);
  // nothing by default.
  virtual void downloadUserLogo(const std::string& /*emp_id*/, const std::string& /*logo*/) {}
  // After the manual refresh emptied the directory: the connection shows
  // the organisation download and asks for the departments again.
  virtual void restartOrgSync() {}
  // Marks the robots among the employee records of a load that is not yet
  // published (the robot store); nothing by default.
  virtual void initRobots(const EmpTable& /*table*/) {}

  void setAllDeptsDic(std::shared_ptr<const DeptTable> table);
  void setOnlineEmpCountArray(std::shared_ptr<const DeptList> list);
  void setAllEmpsDic(std::shared_ptr<const EmpTable> table);
  void setAllEmpArray(std::shared_ptr<const EmpList> list);
  void setEmpCodeAndEmpDic(std::shared_ptr<const EmpTable> table);

  std::shared_ptr<const DeptTable> allDeptsDic() const;
  std::shared_ptr<const DeptList> onlineEmpCountArray() const;
  std::shared_ptr<const EmpTable> allEmpsDic() const;
  // Before the first load: one empty placeholder record.
  std::shared_ptr<const EmpList> allEmpArray() const;
  std::shared_ptr<const EmpTable> empCodeAndEmpDic() const;

  std::shared_ptr<DeptInMemory> getDeptInMemoryByDeptId(int32_t dept_id) const;
  // Every in-memory membership of the employee (one record per
  // department), found in the membership table.
  EmpList getEmpByEmpId(int32_t emp_id) const;

 private:
  mutable std::mutex mutex_;
  std::shared_ptr<const DeptTable> depts_ = std::make_shared<DeptTable>();
  std::shared_ptr<const DeptList> dept_list_ = std::make_shared<DeptList>();
  std::shared_ptr<const EmpTable> emps_ = std::make_shared<EmpTable>();
  std::shared_ptr<const EmpList> emp_list_ = std::make_shared<EmpList>(EmpList{std::make_shared<Emp>()});
  std::shared_ptr<const EmpTable> emps_by_code_ = std::make_shared<EmpTable>();
};

}  // namespace store
