// The user's roaming data: common contacts (chosen, default, or both) and
// common departments, answered joined with the directory; and the system
// and common groups, which live in the conversation tables and are kept
// through the conversation operations.
//
// is_default: 0 chosen by the user, 1 default only, 2 both.
// group_type: 0 normal group, 1 system group, 2 common group.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "store/records/conversation.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "store/side/side_store.h"

class UserDataDAO : public store::SideStore {
 public:
  static std::shared_ptr<UserDataDAO> getDatabase();
  void createTable() { createUserDataTables(); }

  // --- Common contacts (ids as decimal texts or numbers) ---
  void addCommonEmpAndIsDefault(const nlohmann::json& emp_ids, bool is_default);
  void addOneCommonEmpAndIsDefault(int32_t emp_id, bool is_default);
  void removeCommonEmp(int32_t emp_id);
  void removeCommonEmps(const nlohmann::json& emp_ids);
  // Deletes the rows whose is_default equals the flag; rows with 2 stay.
  void removeAllCommonEmps(bool is_default);
  bool isCommonEmp(int32_t emp_id);
  // At a computer, away, online elsewhere, then offline; each in the
  // directory's order.
  std::vector<std::shared_ptr<Emp>> getAllCommonEmp();
  void addDefalutCommonEmp(const nlohmann::json& emp_ids);
  // Default-only rows go; rows chosen by the user too become plain choices.
  void removeAllDefaultCommonEmp();
  bool isDefaultCommonEmp(int32_t emp_id);

  // --- Common departments ---
  void addCommonDept(const nlohmann::json& dept_ids);
  void removeCommonDept(int32_t dept_id);
  void removeCommonDepts(const nlohmann::json& dept_ids);
  void removeAllCommonDepts();
  bool isCommonDept(int32_t dept_id);
  std::vector<std::shared_ptr<Dept>> getAllCommonDept();
  // Department id text -> "YES".
  nlohmann::json getAllCommonDeptDic();

  // --- System and common groups ---
  // values: conv_id, conv_title, create_emp_id, create_time; members:
  // conv_id, emp_id, is_admin. The given members replace the old ones.
  void addSystemGroupAndValues(const nlohmann::json& values, const nlohmann::json& members);
  void updateSystemGroupAndValues(const std::string& conv_id, const nlohmann::json& values);
  void addSystemGroupEmp(const nlohmann::json& members);
  void deleteSystemGroupEmp(const nlohmann::json& members);
  void setAdminOfSystemGroupEmp(const nlohmann::json& members);
  void deleteSystemGroup(const std::string& conv_id);
  // conv_id, conv_name, create_time, modify_id: renames the group and adds
  // the rename notice to its chat.
  void updateSystemGroupName(const nlohmann::json& info);
  std::vector<std::shared_ptr<Conversation>> getALlSystemGroup() { return getALlGroupByType(1); }
  std::vector<std::shared_ptr<Conversation>> getALlCommonGroup() { return getALlGroupByType(2); }
  std::vector<std::shared_ptr<Conversation>> getALlGroupByType(int32_t group_type);
  bool isSystemGroup(const std::string& conv_id);
  bool isCommonGroup(const std::string& conv_id);
  bool isAdminOfConv(const std::string& conv_id);
  void addOneCommonGroup(const std::string& conv_id);
  void addCommonGroups(const std::vector<std::string>& conv_ids);
  void removeOneCommonGroup(const std::string& conv_id);
  std::vector<std::shared_ptr<Conversation>> getRecentNormalGroups();
  void putDicDataToConversation(const nlohmann::json& row, Conversation& conv);

 private:
  // Runs the statements in one transaction; a failing one does not stop
  // the others.
  void runAll(const std::vector<SqlStatement>& statements);
};
