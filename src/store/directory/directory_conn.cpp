#include "store/directory/directory_conn.h"

#include <algorithm>

#include "store/store_env.h"

namespace store {

std::string DirectoryConn::userId() const { return session().currentUserId(); }

void DirectoryConn::setAllDeptsDic(std::shared_ptr<const DeptTable> table) {
  std::lock_guard<std::mutex> lock(mutex_);
  depts_ = table ? std::move(table) : std::make_shared<DeptTable>();
}

void DirectoryConn::setOnlineEmpCountArray(std::shared_ptr<const DeptList> list) {
  std::lock_guard<std::mutex> lock(mutex_);
  dept_list_ = list ? std::move(list) : std::make_shared<DeptList>();
}

void DirectoryConn::setAllEmpsDic(std::shared_ptr<const EmpTable> table) {
  std::lock_guard<std::mutex> lock(mutex_);
  emps_ = table ? std::move(table) : std::make_shared<EmpTable>();
}

void DirectoryConn::setAllEmpArray(std::shared_ptr<const EmpList> list) {
  std::lock_guard<std::mutex> lock(mutex_);
  emp_list_ = list ? std::move(list) : std::make_shared<EmpList>();
}

void DirectoryConn::setEmpCodeAndEmpDic(std::shared_ptr<const EmpTable> table) {
  std::lock_guard<std::mutex> lock(mutex_);
  emps_by_code_ = table ? std::move(table) : std::make_shared<EmpTable>();
}

std::shared_ptr<const DeptTable> DirectoryConn::allDeptsDic() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return depts_;
}

std::shared_ptr<const DeptList> DirectoryConn::onlineEmpCountArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dept_list_;
}

std::shared_ptr<const EmpTable> DirectoryConn::allEmpsDic() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return emps_;
}

std::shared_ptr<const EmpList> DirectoryConn::allEmpArray() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return emp_list_;
}

std::shared_ptr<const EmpTable> DirectoryConn::empCodeAndEmpDic() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return emps_by_code_;
}

std::shared_ptr<DeptInMemory> DirectoryConn::getDeptInMemoryByDeptId(int32_t dept_id) const {
  auto table = allDeptsDic();
  auto it = table->find(std::to_string(dept_id));
  return it == table->end() ? nullptr : it->second;
}

EmpList DirectoryConn::getEmpByEmpId(int32_t emp_id) const {
  // Answers from memory and starts no load: a load runs on its own queue and
  // would answer nothing to this call, and the login road starts it once the
  // offline phase ends; a screen's or a presence change's look-up must not
  // start a whole-directory load before that.
  EmpList found;
  // The memberships of one employee are the keys "<id>_<dept>": one run of
  // the table sorted by key. The table answers during a reload too (it is
  // replaced when the load ends, the list is emptied when it starts).
  const auto table = allEmpsDic();
  if (!table->empty()) {
    const std::string prefix = std::to_string(emp_id) + "_";
    auto it = std::lower_bound(table->begin(), table->end(), prefix,
                               [](const EmpTable::value_type& e, const std::string& k) { return e.first.view() < k; });
    for (; it != table->end() && it->first.view().substr(0, prefix.size()) == prefix; ++it) {
      if (it->second) found.push_back(it->second);
    }
    return found;
  }
  // Records put in the list alone (no table built): walk it.
  for (const auto& emp : *allEmpArray()) {
    if (emp && emp->emp_id() == emp_id) found.push_back(emp);
  }
  return found;
}

}  // namespace store
