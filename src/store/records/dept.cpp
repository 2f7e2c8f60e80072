/*
 * Chooses department names by the session's language, logs a department tree, and records how
 * departments and employee links are to be fetched. Both OrgSyncTypeAck methods pass their own set
 * of fields to choose, so one rule decides for both kinds.
 */
#include "store/records/dept.h"

#include "store/records/emp.h"
#include "store/store_env.h"
#include "store/store_log.h"

std::string Dept::dept_name() const {
  if (store::session().isChinese() || deptNameEng.empty()) return dept_name_;
  return deptNameEng;
}

// Logs its own name before recursing, so parents precede children; child_Depts must hold no cycle
// or the recursion would not end.
std::string Dept::toString() const {
  std::string name = dept_name();
  store::storeLog("********** " + name);
  if (dept_emps) {
    for (const auto& emp : *dept_emps) {
      if (emp) emp->toString();
    }
  }
  for (const auto& child : child_Depts) {
    if (child) child->toString();
  }
  return name;
}

// Tests whether the English name is present, not whether it has text: a present but empty one is
// returned as it is.
std::string DeptInMemory::deptNameContainParent() const {
  if (store::session().isChinese() || !deptNameEng) return deptName;
  return *deptNameEng;
}

namespace {

// Writes the file outputs only when the file is chosen; otherwise they keep their earlier values.
// Type 0 with a URL but no password becomes 1, and a non-zero type passes through unchanged.
void choose(int32_t sync_type, int32_t file_type, const std::string& url, const std::string& password,
            int32_t update_time, int32_t& out_sync, int32_t& out_file_type, std::string& out_url,
            std::string& out_password, int32_t& out_time) {
  if (sync_type != 0) {
    out_sync = sync_type;
    return;
  }
  if (url.empty() || password.empty()) {
    out_sync = 1;
    return;
  }
  out_sync = 0;
  out_file_type = file_type;
  out_url = url;
  out_password = password;
  out_time = update_time;
}

}  // namespace

void OrgSyncTypeAck::chooseDept(int32_t sync_type, int32_t file_type, const std::string& url,
                                const std::string& password, int32_t update_time) {
  choose(sync_type, file_type, url, password, update_time, syncTypeDept, fileTypeDept, filePathDept,
         filePasswordDept, updateTimeDept);
}

void OrgSyncTypeAck::chooseEmpDept(int32_t sync_type, int32_t file_type, const std::string& url,
                                   const std::string& password, int32_t update_time) {
  // The outputs go by position, path before password, although the struct declares these two the
  // other way round.
  choose(sync_type, file_type, url, password, update_time, syncTypeEmpDept, fileTypeEmpDept, filePathEmpDept,
         filePasswordEmpDept, updateTimeEmpDept);
}
