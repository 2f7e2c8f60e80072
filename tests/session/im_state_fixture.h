// The session against the test IM server with a small directory stored and
// loaded into memory the way the directory load leaves it: employees 1002
// to 1006 in department 11 (accounts "u1002" ...), all stored online.
#pragma once

#include "session_fixture.h"

#include <set>

#include "session/directory/directory_memory.h"
#include "session/session_services.h"
#include "store/conv/conv_env.h"
#include "store/conv/conv_wiring.h"
#include "store/conv/orvix_dao.h"
#include "store/side/conv_ops.h"
#include "store/side/side_services.h"

namespace sessiontest {

class ImStateE2E : public SessionE2E {
 protected:
  void TearDown() override {
    SessionE2E::TearDown();
    store::setConvNeighbours(nullptr);
    store::setConvOps(nullptr);
    store::setSideDirectory(nullptr);
    clearDirectory();
    db()->closeSqliteDatabase();
    db()->setLastUserId("");
  }

  std::shared_ptr<OrvixDAO> db() { return OrvixDAO::getDatabase(); }

  static void clearDirectory() {
    auto dir = session::directoryConn();
    dir->setAllEmpArray(std::make_shared<store::EmpList>(store::EmpList{std::make_shared<Emp>()}));
    dir->setAllEmpsDic(std::make_shared<store::EmpTable>());
    dir->setEmpCodeAndEmpDic(std::make_shared<store::EmpTable>());
  }

  // Stores the employees and their links, then puts one in-memory record
  // per employee (hidden ones with the hide-state permission).
  void storeAndLoadDirectory(const std::set<int32_t>& hidden = {}) {
    // A load the login started must not replace the tables set below.
    ASSERT_TRUE(session::connDirectory()->waitForLoadsFor(20s)) << "the directory loads the login started did not end";
    // The side stores (receipts among them) answer the conversation store.
    store::installConversationStore();
    for (int32_t id = 1002; id <= 1006; ++id) {
      ASSERT_TRUE(db()->querySql({"insert or replace into employee(emp_id, emp_name, emp_code, emp_status, "
                                  "emp_login_type, emp_pinyin) values (?, ?, ?, 0, 1, ?)",
                                  {id, "emp" + std::to_string(id), "u" + std::to_string(id), "p" + std::to_string(id)}})
                      .is_array());
      db()->querySql({"insert or replace into emp_dept(emp_id, dept_id, emp_sort) values (?, 11, 0)", {id}});
    }
    auto list = std::make_shared<store::EmpList>();
    auto byId = std::make_shared<store::EmpTable>();
    auto byCode = std::make_shared<store::EmpTable>();
    for (const auto& row : db()->querySql("select e.emp_id, e.emp_code, d.dept_id from employee e, emp_dept d "
                                          "where e.emp_id = d.emp_id order by e.emp_id")) {
      auto emp = std::make_shared<Emp>();
      emp->setEmpId(row["emp_id"].get<int32_t>());
      emp->empCode = row["emp_code"].get<std::string>();
      emp->emp_dept = row["dept_id"].get<int32_t>();
      emp->setEmp_status(0);
      emp->setLoginType(1);
      if (hidden.count(emp->emp_id())) {
        emp->permission = std::make_shared<PermissionModel>();
        emp->permission->setPermission(0b00000100);  // digit 5: hide state
      }
      list->push_back(emp);
      (*byId)[std::to_string(emp->emp_id()) + "_" + std::to_string(emp->emp_dept)] = emp;
      (*byCode)[emp->empCode] = emp;
    }
    auto dir = session::directoryConn();
    dir->setAllEmpArray(list);
    dir->setAllEmpsDic(byId);
    dir->setEmpCodeAndEmpDic(byCode);
  }

  std::shared_ptr<Emp> inMemory(int32_t id) {
    auto found = session::directoryConn()->getEmpByEmpId(id);
    return found.empty() ? nullptr : found.front();
  }
  // "status/login type" of the stored row.
  std::string stored(int32_t id) {
    auto rows = db()->querySql({"select emp_status, emp_login_type from employee where emp_id = ?", {id}});
    if (rows.size() != 1) return "none";
    return std::to_string(rows[0].value("emp_status", -1)) + "/" + std::to_string(rows[0].value("emp_login_type", -1));
  }
  // How many notifications were seen so far: a mark for imNotices.
  size_t seenSoFar() {
    std::lock_guard<std::mutex> lock(seen_mutex);
    return seen.size();
  }
  // The notices of this name and command id, from the mark on (each is
  // delivered before the posting thread goes on, so a mark taken after a
  // step leaves out every notice of that step).
  std::vector<Seen> imNotices(const std::string& name, int cmdId, size_t from = 0) {
    std::lock_guard<std::mutex> lock(seen_mutex);
    std::vector<Seen> out;
    for (size_t i = from; i < seen.size(); ++i) {
      if (seen[i].name == name && seen[i].cmdId == cmdId) out.push_back(seen[i]);
    }
    return out;
  }
};

}  // namespace sessiontest
