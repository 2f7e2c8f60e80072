// The organisation directory inside the per-user IM database: companies,
// departments, employees and their department links, presence, and the
// queries of the directory screen and the member pickers. The conversation
// store derives from it, so the directory and the conversations share one
// connection and one statement mutex.
//
// Sync batches are all-or-nothing: deletions first in a transaction of
// their own, then every add or change in a second one; a statement that
// fails rolls its transaction back and the batch answers NO, so the caller
// keeps its old sync stamp and receives the rows again. Rewriting a
// department or a link keeps the marks the permission store wrote on it
// (dept_permission; permission and is_special).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/directory/directory_conn.h"
#include "store/orvix.h"
#include "store/records/dept.h"
#include "store/records/emp.h"

class OrgDAO : public Orvix {
 public:
  OrgDAO();
  ~OrgDAO() override = default;

  // The connection object whose in-memory directory this store fills.
  std::shared_ptr<store::DirectoryConn> conn() const { return conn_; }
  void setConn(std::shared_ptr<store::DirectoryConn> conn);

  // --- Companies and departments ---
  void addCompany(const std::string& comp_id, const std::string& comp_name);
  std::optional<std::string> getCompanyNameBy(const std::string& comp_id);
  // Department records: "dept_id", "dept_name", "dept_name_eng",
  // "dept_parent", "dept_sort", "dept_tel", "sub_dept", "update_type"
  // (3 delete). YES when the whole batch is stored.
  bool addDept(const nlohmann::json& depts);
  // Deletes the records of type 3 (one transaction) and answers the others;
  // *ok is NO when the deletions were rolled back.
  nlohmann::json seperateAndDeleteDepts(const nlohmann::json& depts, bool* ok = nullptr);
  bool delDeptsWithTransaction(const nlohmann::json& depts);
  void delDepts(const nlohmann::json& depts);
  std::optional<std::string> getDeptNameShortCut(const std::optional<std::string>& name) const;
  std::optional<nlohmann::json> searchDept(const std::string& dept_id);
  void calculateDeptNameContainParentOfDept();
  void getAllDeptId();
  std::vector<std::string> getChildDepts(const std::string& dept_id);
  std::vector<std::string> getParentDepts(const std::string& dept_id);
  void getAllDeptsUnderDeptIDAndChildDepts(int32_t dept_id, std::vector<int32_t>& child_depts);
  static std::string getSubDeptsStr(const std::string& text, const std::vector<std::string>& ids);
  void getDeptParentByDeptIdAndParentDeptArrayAndParentDeptNameArrayAndParentDeptNameEngArray(
      const std::string& dept_id, std::vector<int32_t>& parents, std::vector<std::string>& names,
      std::vector<std::string>& names_eng);
  bool saveDeptSubDept() { return true; }
  bool saveDeptParentDept() { return true; }
  bool updateDeptEmpCount() { return true; }

  // --- Employee-department links and presence ---
  // YES when the whole batch is stored.
  bool saveEmpDepts(const std::vector<EmpDeptDL>& links);
  std::vector<EmpDeptDL> seperateAndDeleteEmpDepts(const std::vector<EmpDeptDL>& links, bool* ok = nullptr);
  bool delEmpDeptsWithTransaction(const std::vector<EmpDeptDL>& links);
  // Dictionaries with "emp_id" and "dept_id".
  void delEmpDepts(const nlohmann::json& links);
  std::optional<nlohmann::json> searchEmpDept(const std::string& emp_id, const std::string& dept_id);
  // Presence records: "emp_status", "emp_login_type", "emp_id".
  void updateEmpStatus(const nlohmann::json& statuses);
  void setAllEmpsToOffline();
  void updateUserStatusAndStatus(const std::string& emp_id, int32_t status);
  int32_t getDeptEmpCount();
  void getEmployeeList();
  void getSpecialEmps();
  static int32_t getDeptEmpNumByAndSubDept(const nlohmann::json& counts, const std::string& sub_depts);

  bool limitWhenSearchUser() const { return limit_when_search_user_; }
  void setLimitWhenSearchUser(bool limit) { limit_when_search_user_ = limit; }

 protected:
  // Runs statements inside one transaction; any failure rolls it back.
  bool runBatch(const std::vector<SqlStatement>& statements, const char* name);
  bool run(const SqlStatement& sql) { return operateSqlDatabaseToResult(sql, _handle, nullptr); }

 private:
  std::shared_ptr<store::DirectoryConn> conn_;
  bool limit_when_search_user_ = false;
};
