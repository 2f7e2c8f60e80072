/*
 * Loads the stamps of the last stored lists from the user's database row into the connection, and
 * resets what the avatar sync remembers. It must run before the sync steps, which compare these
 * old stamps with the new ones.
 */
#include <cstdlib>

#include "session/avatars/emp_logo_conn.h"
#include "session/conn.h"
#include "session/roaming/user_data_conn.h"
#include "store/orvix_user.h"
#include "platform/checked_numbers.h"

namespace session {

namespace {

// A stamp may be stored as a number or as text; a missing key, null or other type gives 0.
int32_t stampIntOf(const nlohmann::json& row, const char* key) {
  auto it = row.find(key);
  if (it == row.end()) return 0;
  if (it->is_number()) return platform::jsonInteger<int32_t>(*it, 0);
  if (it->is_string()) return platform::leadingInteger<int>(it->get<std::string>(), 0);
  return 0;
}

}  // namespace

void prepareRoamingSteps(conn& c) {
  auto row = OrvixUser::getDatabase()->searchUserByUserid(c.userId.get());
  // Without a row each stamp becomes 0, so any positive new stamp makes its list due.
  const nlohmann::json r = row ? *row : nlohmann::json::object();
  c.oldCommonEmpUpdateTime = stampIntOf(r, "common_emp_updatetime");
  c.oldCommonDeptUpdateTime = stampIntOf(r, "common_dept_updatetime");
  c.oldDefaultCommonEmpUpdateTime = stampIntOf(r, "default_common_emp_updatetime");
  c.oldVgroupTime = stampIntOf(r, "vgroup_updatetime");
  c.oldEmpLogoUpdateTime = stampIntOf(r, "emp_logo_updatetime");
  c.oldRobotUpdateTime = stampIntOf(r, "robot_updatetime");
  EmpLogoConn::getConn()->clearAllDownloadLogoFailEmp();
  EmpLogoConn::getConn()->forgetOpenSync();
}

}  // namespace session
