/*
 * Loads departments and employees from the user's database on two serial queues and answers
 * directory queries from what was loaded. Each kind goes from none to loading to loaded through an
 * atomic state, and a generation counter decides whether a finishing load may still mark itself
 * loaded. The queries read the lists and dictionaries held by the base class. Reloads and reset
 * raise the generation, so a job queued earlier leaves the state alone.
 */
#include "session/directory/directory_memory.h"

#include <algorithm>
#include <chrono>

#include "platform/checked_numbers.h"
#include "session/conn.h"
#include "platform/queue_waits.h"
#include "session/directory/org_conn.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/directory/directory_loaders.h"
#include "store/side/robot_dao.h"
#include "util/StringUtil.h"

namespace session {

ConnDirectory::ConnDirectory()
    : dept_queue_(std::make_unique<platform::SerialQueue>(store::kDeptLoadQueueLabel)),
      emp_queue_(std::make_unique<platform::SerialQueue>(store::kEmployeeLoadQueueLabel)) {}

ConnDirectory::~ConnDirectory() = default;

std::string ConnDirectory::userId() const { return conn::getConn()->userId.get(); }

bool ConnDirectory::loadAllowed(const char* what) const {
  if (conn::getConn()->isOfflineMsgFinish.load()) return true;
  logf("%s", what);
  return false;
}

void ConnDirectory::getAllDeptId() {
  if (!loadAllowed("离线消息还没有获取完，暂时不获取部门")) return;
  int expected = kNone;
  // The exchange lets one caller through: a call during or after a load finds 1 or 2 instead of 0
  // and returns.
  if (!dept_state_.compare_exchange_strong(expected, kLoading)) return;
  setOnlineEmpCountArray(std::make_shared<store::DeptList>(store::DeptList{std::make_shared<DeptInMemory>()}));
  const uint64_t generation = ++dept_generation_;
  // Fetched on the calling thread, so the queued job works with the DAO object that was current
  // when the load was asked for.
  auto dao = std::static_pointer_cast<OrgDAO>(OrvixDAO::getDatabase());
  dept_queue_->async([this, dao, generation] {
    dao->getAllDeptId();
    // Example: the first load has generation 1, then reloadDepts raises it to 2 and starts a load
    // with 3. When the first one ends, 1 differs from 3, so the state stays at loading until the
    // second marks it.
    if (dept_generation_.load() == generation) {
      int loading = kLoading;
      dept_state_.compare_exchange_strong(loading, kLoaded);
    }
  });
}

void ConnDirectory::getAllEmpArray() {
  if (!loadAllowed("离线消息还没有获取完，暂时不获取人员")) return;
  int expected = kNone;
  if (!emp_state_.compare_exchange_strong(expected, kLoading)) return;
  // Only the list shows the load; the dictionaries keep answering until the
  // load replaces them.
  setAllEmpArray(std::make_shared<store::EmpList>(store::EmpList{std::make_shared<Emp>()}));
  const uint64_t generation = ++emp_generation_;
  auto dao = std::static_pointer_cast<OrgDAO>(OrvixDAO::getDatabase());
  emp_queue_->async([this, dao, generation] {
    dao->getEmployeeList();
    if (emp_generation_.load() == generation) {
      int loading = kLoading;
      emp_state_.compare_exchange_strong(loading, kLoaded);
    }
  });
}

void ConnDirectory::reloadDepts() {
  setOnlineEmpCountArray(std::make_shared<store::DeptList>());
  // The generation must go up before the state returns to none. In the other order another thread
  // could start a load in between, this increment would make it stale, and it would never be
  // marked loaded.
  ++dept_generation_;
  dept_state_ = kNone;
  getAllDeptId();
}

void ConnDirectory::reloadEmployees() {
  setAllEmpArray(std::make_shared<store::EmpList>(store::EmpList{std::make_shared<Emp>()}));
  ++emp_generation_;
  emp_state_ = kNone;
  getAllEmpArray();
}

void ConnDirectory::reset() {
  // Draining comes first, because a load that ended after the clearing below could publish the old
  // rows again.
  waitForLoads();
  ++dept_generation_;
  ++emp_generation_;
  dept_state_ = kNone;
  emp_state_ = kNone;
  setAllDeptsDic(nullptr);
  setOnlineEmpCountArray(nullptr);
  setAllEmpsDic(nullptr);
  setAllEmpArray(std::make_shared<store::EmpList>(store::EmpList{std::make_shared<Emp>()}));
  setEmpCodeAndEmpDic(nullptr);
}

void ConnDirectory::getUserInfoAuto(int32_t emp_id) { conn::getConn()->getUserInfoAuto(emp_id); }

void ConnDirectory::downloadUserLogo(const std::string& emp_id, const std::string& logo) {
  StringUtil::downloadUserLogoAndLogoAndNeedSaveUrl(emp_id, logo, false);
}

void ConnDirectory::restartOrgSync() {
  auto c = conn::getConn();
  // The flag makes the sync end in state 4 instead of running the chain's next step. getDeptInfo
  // is called directly, since startDirectorySync would clear the flag.
  c->isRefreshOrgByHand = true;
  c->setCurConnStatus();
  OrgConn::getConn()->getDeptInfo(*c);
}

void ConnDirectory::initRobots(const store::EmpTable& table) { RobotDAO::getDatabase()->markRobots(table); }

// The list is a copy but its records are shared, so a mark set on one is seen by the other
// holders.
store::DeptList ConnDirectory::getAllDeptInfoArray() const {
  if (dept_state_.load() != kLoaded) return {};
  return *onlineEmpCountArray();
}

store::EmpList ConnDirectory::getAllEmpInfoArray() const {
  if (emp_state_.load() != kLoaded) return {};
  return *allEmpArray();
}

store::EmpList ConnDirectory::getEmpsByDeptId(int32_t dept_id) {
  // The load runs in the background, so the call that starts it usually returns an empty list.
  getAllEmpArray();
  store::EmpList found;
  if (emp_state_.load() != kLoaded) return found;
  for (const auto& emp : *allEmpArray()) {  // a snapshot: a reload does not disturb the walk
    if (emp && emp->emp_dept == dept_id) found.push_back(emp);
  }
  return found;
}

std::shared_ptr<Emp> ConnDirectory::getEmpByEmpCode(const std::string& account) {
  getAllEmpArray();
  if (account.empty()) return nullptr;
  // The loaded state is not checked here, so accounts are still found in the earlier dictionary
  // while a reload runs.
  auto table = empCodeAndEmpDic();
  auto it = table->find(account);
  return it == table->end() ? nullptr : it->second;
}

store::EmpList ConnDirectory::getEmpsOfEmployee(int32_t emp_id) {
  getAllEmpArray();
  store::EmpList found;
  auto table = allEmpsDic();
  const auto rows = OrvixDAO::getDatabase()->getDeptCountByEmpId(emp_id);
  if (!rows.is_array()) return found;
  for (const auto& row : rows) {
    std::string dept;
    if (row.is_object() && row.contains("dept_id")) {
      const auto& v = row["dept_id"];
      dept = v.is_string() ? v.get<std::string>() : v.is_number() ? std::to_string(platform::jsonInteger<int64_t>(v, 0)) : "";
    }
    // Employee 12 with dept_id 7, whether stored as a number or as text, is looked up as "12_7". A
    // row without a usable dept_id gives "12_"; a key that is not found is logged and skipped.
    auto it = table->find(std::to_string(emp_id) + "_" + dept);
    if (it != table->end() && it->second) {
      found.push_back(it->second);
    } else {
      logf("%s,%s", "内存中还没有员工数据", (std::to_string(emp_id) + "_" + dept).c_str());
    }
  }
  return found;
}

std::string ConnDirectory::getDeptParentStrByDeptId(int32_t dept_id) const {
  auto dept = getDeptInMemoryByDeptId(dept_id);
  return dept ? dept->deptParentDept : std::string();
}

void ConnDirectory::setAllEmpNotSelect() {
  // Clearing starts no load: what is not loaded carries no mark (and a
  // screen that clears its marks as the program ends must not bring the
  // connection back).
  auto emps = allEmpArray();
  if (!emps) return;
  for (const auto& emp : *emps) {
    if (emp && emp->isSelected) emp->isSelected = false;
  }
}

void ConnDirectory::setAllDeptsNotSelect() {
  auto depts = onlineEmpCountArray();
  if (!depts) return;
  for (const auto& dept : *depts) {
    if (dept && dept->isChecked) dept->isChecked = false;
  }
}

void ConnDirectory::waitForLoads() {
  dept_queue_->drain();
  emp_queue_->drain();
}

bool ConnDirectory::waitForLoadsFor(std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  if (!platform::drainWithin(*dept_queue_, limit)) return false;
  // Both queues share one limit: with 500 ms allowed and 300 ms spent on departments, employees
  // get 200 ms. A negative rest becomes 0.
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
  return platform::drainWithin(*emp_queue_, std::max(left, std::chrono::milliseconds(0)));
}

}  // namespace session
