// Special employees and departments, and the white lists that exempt users
// from them. A special entry carries a hide type (a permission byte) that
// applies to every user not on its white list; the store writes the result
// for the signed-in user into the directory tables (emp_dept.permission,
// department.dept_permission) and the in-memory employees, and raises a
// flag when the visible head counts must be computed again.
//
// Only white-list rows naming the signed-in user exempt him. In-memory
// records change only after their rows were written.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "store/side/side_records.h"
#include "store/side/side_store.h"

class OrgDAO;

class PermissionDAO : public store::SideStore {
 public:
  static std::shared_ptr<PermissionDAO> getDatabase();
  void createTable() { createPermissionTables(); }

  // YES when the signed-in user is not on the entry's white list.
  bool isBlack(const BlackListModel& model);
  // The stored entry, or null.
  std::shared_ptr<BlackListModel> getSpeicialUserAndUserType(int32_t user_id, int32_t user_type);
  void addSpeicalUser(BlackListModel& model);
  void updateSpecialUser(BlackListModel& model);
  void deleteSpecialUser(BlackListModel& model);
  void updateSpecialUserBlackFlag(BlackListModel& model);
  // Writes the entry's hide type into the directory and the in-memory
  // employees.
  void updateOrgData(const BlackListModel& model);
  // Marks (update type 1 or 2) or unmarks an employee as special.
  void saveIfIsSpecial(const SpecialListModel& entry);
  void addWhiteUser(const WhiteListModel& entry);
  void deleteWhiteUser(const WhiteListModel& entry);
  void reComputeDeptEmpCountIfNeed();

  bool needReComputeDeptEmpCout() const { return need_recompute_.load(); }
  void setNeedReComputeDeptEmpCout(bool value) { need_recompute_.store(value); }

  // What the caller hears of each step: the step's diagnostic line, and
  // the entry an entry-by-entry pass is at (a special entry or the special
  // entry a white-list row belongs to).
  struct ApplyTrace {
    std::function<void(const char* line)> line;
    std::function<void(int32_t userId, int32_t userType)> entry;
  };
  // Applies one special list and one white list of the server in the fixed
  // order of the connection layer: the special marks, the white-list rows,
  // the special entries, then the black marks the white-list rows change.
  void applySpecialAndWhiteLists(const std::vector<SpecialListModel>& specials,
                                 const std::vector<WhiteListModel>& whites, const ApplyTrace& trace = {});

 private:
  void updateEmpOrgData(const BlackListModel& model, OrgDAO* dir);
  void updateDeptOrgData(const BlackListModel& model, OrgDAO* dir);
  std::atomic<bool> need_recompute_{false};
};
