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

#include <atomic>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>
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
  // Builds the employee tables, marks the special links and the robots on
  // them, and only then hands them to the connection object.
  void getEmployeeList();
  void getSpecialEmps();
  void markSpecialEmps(const store::EmpTable& table);
  static int32_t getDeptEmpNumByAndSubDept(const nlohmann::json& counts, const std::string& sub_depts);

  // --- Ranks (kind 1), professions (2) and areas (3) ---
  // Rows with "attr_id", "attr_name" and "update_type" (3 delete), stored
  // in one transaction; YES when all of them were.
  bool saveOrgAttrs(int32_t kind, const nlohmann::json& rows);
  std::optional<std::string> getOrgAttrName(int32_t kind, int32_t id);

  // --- Employees ---
  // Employee dictionaries keyed by column name; more than one runs in one
  // transaction (record by record when its begin gave up).
  void addEmp(const nlohmann::json& emps);
  bool addOneEmp(const nlohmann::json& emp);
  void updateEmp(const nlohmann::json& emps);
  bool updateOneEmp(const nlohmann::json& emp);
  void updateEmpInfoFlag(const std::string& emp_id);
  // Deletion records with "emp_id": files the employees under department 0.
  void delEmps(const nlohmann::json& records);
  bool isRecentContact(const std::string& /*emp_id*/) const { return true; }
  void saveCurUserBriefInfo(const Emp& emp);
  void refreshOrgByHand();

  // Field updates of one employee: the column, then the in-memory records
  // (only when the column was written).
  bool updateUserPosition(const std::string& value, const std::string& emp_id);
  bool updateUserMail(const std::string& value, const std::string& emp_id);
  bool updateUserHomeTel(const std::string& value, const std::string& emp_id);
  bool updateUserEmergencyTel(const std::string& value, const std::string& emp_id);
  bool updateUserTelephone(const std::string& value, const std::string& emp_id);
  bool updateUserMobile(const std::string& value, const std::string& emp_id);
  bool updateUserSignature(const std::string& value, const std::string& emp_id);
  bool updateUserSex(int32_t value, const std::string& emp_id);
  bool updateUserAvatar(const std::string& value, const std::string& emp_id);
  bool updateEmpLogoAndLogo(const std::string& emp_id, const std::string& logo);

  std::optional<nlohmann::json> searchEmp(const std::string& emp_id);
  std::shared_ptr<Emp> getEmployeeById(const std::string& emp_id);
  // The employees of many ids in one query, each as getEmployeeById gives
  // it; ids without an employee are left out.
  std::map<int64_t, std::shared_ptr<Emp>> getEmployeesByIds(const std::vector<int64_t>& emp_ids);
  std::shared_ptr<Emp> getEmpInfo(const std::string& emp_id);
  std::shared_ptr<Emp> getEmpInfoByUsercode(const std::string& account);
  std::optional<nlohmann::json> searchEmpInfoByUsercode(const std::string& account);
  std::string getEmpNameByEmpId(const std::string& emp_id);
  int32_t getEmpIdByUserAccount(const std::string& account);
  std::shared_ptr<Emp> getEmpByUserAccount(const std::string& account);
  std::shared_ptr<Emp> getEmpFromMemoryByEmpCode(const std::string& account);
  void getUserInfoAndDownloadLogo(const std::string& emp_id);
  int32_t selectFirstNoDetailEmpId();
  std::optional<std::vector<int32_t>> getUserDeptsArray();
  nlohmann::json getDeptCountByEmpId(int32_t emp_id);
  std::string getDeptNameWithParentByDeptInfo(const nlohmann::json& dept);
  static void putDicDataToEmp(const nlohmann::json& row, Emp& emp);
  static std::shared_ptr<Emp> getEmpByDicData(const nlohmann::json& row);

  // --- Tree and picker queries (hidden departments left out) ---
  using DeptNodes = std::vector<std::shared_ptr<Dept>>;
  using EmpNodes = std::vector<std::shared_ptr<Emp>>;
  using PickerNode = std::variant<std::shared_ptr<RecentMember>, std::shared_ptr<Emp>>;
  DeptNodes getLocalNextDeptInfoWithLevelAndLevel(const std::string& parent_id, int32_t level);
  DeptNodes getLocalNextDeptInfoWithSelectedAndLevelAndSelected(const std::string& parent_id, int32_t level,
                                                                 bool selected);
  // Online or away first, then absent; each by account.
  EmpNodes getDeptEmpInfoWithLevelAndLevel(const std::string& dept_id, int32_t level);
  EmpNodes getDeptEmpInfoWithSelectedAndLevelAndSelected(const std::string& dept_id, int32_t level, bool selected);
  EmpNodes getRecentEmpInfoWithSelectedAndLevelAndSelected(const std::string& parent_id, int32_t level,
                                                           bool selected);
  EmpNodes getRecentGroupMemberWithSelectedAndLevelAndSelectedAndConvId(const std::string& parent_id, int32_t level,
                                                                        bool selected, const std::string& conv_id);
  std::vector<std::shared_ptr<RecentMember>> getTypeArray();
  std::vector<PickerNode> getChooseArray();
  std::vector<std::shared_ptr<RecentGroup>> getGroupArray();
  std::optional<std::string> getDeptNameByID(int32_t dept_id);
  std::string getParentDeptListName(int32_t dept_id);
  DeptNodes getDeptList();
  int32_t getDeptNumBy(int32_t dept_id);

  // --- Search and member lists ---
  // Search types: 0 letters, 1 account, 2 other text (Chinese), 3 too short.
  int getStringType(const std::string& text) const;
  // Employees by text from the in-memory directory: exact hits, then
  // leading, then inner; nothing for a type-3 text.
  std::optional<EmpNodes> searchUserBy(const std::string& text);
  EmpNodes getEmpsByNameOrPinyinAndType(const std::string& text, int type);
  // Conditions: 0 letters (account, case kept), 2 account, 3 display name.
  void searchUserFromMemory(EmpNodes& exact, EmpNodes& leading, EmpNodes& inner, const std::string& text,
                            int condition);
  DeptNodes getDeptByNameOrPinyinAndType(const std::string& text, int type);
  // PC online, away, phone online, then offline or presence hidden; hidden
  // members left out.
  EmpNodes getEmpsByDeptIDAndLevel(int32_t dept_id, int32_t level);

  // Shared by every caller of the singleton, on their own threads and
  // queues: an atomic flag.
  bool limitWhenSearchUser() const { return limit_when_search_user_.load(); }
  void setLimitWhenSearchUser(bool limit) { limit_when_search_user_.store(limit); }

 protected:
  // Runs statements inside one transaction; any failure rolls it back.
  bool runBatch(const std::vector<SqlStatement>& statements, const char* name);
  // Sets one column of an employee row, then applies the change to the
  // in-memory records when the row was written.
  bool updateEmpField(const char* column, const nlohmann::json& value, const std::string& emp_id,
                      const std::function<void(Emp&)>& apply);
  bool run(const SqlStatement& sql) { return operateSqlDatabaseToResult(sql, _handle, nullptr); }

 private:
  std::shared_ptr<store::DirectoryConn> conn_;
  std::atomic<bool> limit_when_search_user_{false};
};
