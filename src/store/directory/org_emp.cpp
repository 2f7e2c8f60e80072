// Employee rows: profile writes, the details flag, removals, the current
// user's brief row, single-field updates and the manual refresh.
#include "store/directory/name_pinyin.h"
#include "store/directory/org_dao.h"
#include "store/directory/org_values.h"
#include "store/orvix_user.h"
#include "store/store_env.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;
using store::textOrNull;

namespace {

// Values are bound by position, so this column list and the value list in addOneEmp must change
// together. There is no conflict clause: a row that breaks a key constraint is refused, and the
// stored one stays as it was.
constexpr const char* kEmpInsert =
    "insert into employee(emp_id, emp_name, emp_sex, emp_mail, emp_mobile, emp_tel, emp_title, emp_pinyin, "
    "emp_status, emp_logo, emp_info_flag, emp_signature, emp_login_type, emp_hometel, emp_emergencytel, emp_code, "
    "emp_pinyin_all, emp_pinyin_simple, emp_birthday, emp_fax, emp_address, emp_postcode, emp_name_eng) "
    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";

// Leaves out emp_status and emp_login_type, so a profile update does not disturb the presence that
// updateEmpStatus stores. Each listed column is overwritten whether or not the record carries it,
// so the record has to be a full profile.
constexpr const char* kEmpUpdate =
    "update employee set emp_id = ?, emp_name = ?, emp_sex = ?, emp_mail = ?, emp_mobile = ?, emp_tel = ?, "
    "emp_title = ?, emp_pinyin = ?, emp_logo = ?, emp_info_flag = ?, emp_signature = ?, emp_hometel = ?, "
    "emp_emergencytel = ?, emp_code = ?, emp_pinyin_all = ?, emp_pinyin_simple = ?, emp_birthday = ?, "
    "emp_fax = ?, emp_address = ?, emp_postcode = ?, emp_name_eng = ? where emp_id = ?";

// A missing or non-string name is spelled as an empty string, so the pinyin columns still get a
// value.
store::NamePinyin pinyinOf(const json& emp) {
  auto it = emp.find("emp_name");
  return store::directoryNamePinyin(it != emp.end() && it->is_string() ? it->get<std::string>() : "");
}

}  // namespace

// Inserts a single record directly and wraps several in one transaction for speed. The results of
// the single inserts are not collected: a refused record is logged by addOneEmp, and the others
// are still written and committed. This differs from runBatch, where one failure undoes the whole
// batch.
void OrgDAO::addEmp(const json& emps) {
  storeLog("-[OrgDAO addEmp:]");
  if (!emps.is_array()) return;
  if (emps.size() == 1) {
    addOneEmp(emps[0]);
    return;
  }
  // A begin that gave up (another batch held the connection past its
  // limit) drops nothing: each record is then written on its own.
  TransactionScope transaction(*this);
  const bool batch = transaction.begun();
  for (const json& emp : emps) addOneEmp(emp);
  // Commits only a transaction that was begun here; after a failed begin there is nothing of this
  // call to commit.
  if (batch) commitTransaction();
}

// Returns false for a value that is not an object and for a refused insert. The pinyin columns are
// derived from emp_name here, so pinyin sent in the record is ignored.
bool OrgDAO::addOneEmp(const json& emp) {
  if (!emp.is_object()) return false;
  store::NamePinyin pinyin = pinyinOf(emp);
  bool ok = run({kEmpInsert,
                 {rowInt(emp, "emp_id"), textOrNull(emp, "emp_name"), rowInt(emp, "emp_sex"),
                  textOrNull(emp, "emp_mail"), textOrNull(emp, "emp_mobile"), textOrNull(emp, "emp_tel"),
                  textOrNull(emp, "emp_title"), pinyin.pinyin_all_with_space, rowInt(emp, "emp_status"),
                  textOrNull(emp, "emp_logo"), textOrNull(emp, "emp_info_flag"), textOrNull(emp, "emp_signature"),
                  rowInt(emp, "emp_login_type"), textOrNull(emp, "emp_hometel"), textOrNull(emp, "emp_emergencytel"),
                  textOrNull(emp, "emp_code"), pinyin.pinyin_all, pinyin.pinyin_simple, rowInt(emp, "emp_birthday"),
                  textOrNull(emp, "emp_fax"), textOrNull(emp, "emp_address"), textOrNull(emp, "emp_postcode"),
                  textOrNull(emp, "emp_name_eng")}});
  if (!ok) storeLog("-[OrgDAO addOneEmp:],exe state is error");
  return ok;
}

// Follows the same pattern as addEmp: one record runs alone, several share a transaction, and a
// failing record does not hold back the rest.
void OrgDAO::updateEmp(const json& emps) {
  if (!emps.is_array()) return;
  if (emps.size() == 1) {
    updateOneEmp(emps[0]);
    return;
  }
  TransactionScope transaction(*this);
  const bool batch = transaction.begun();  // gave up: record by record, as addEmp
  for (const json& emp : emps) updateOneEmp(emp);
  if (batch) commitTransaction();
}

// The id is bound twice, as the first value of the set list and as the last one in the condition.
// An id without a row changes nothing, and SQLite does not treat that as an error, so use
// addOneEmp for new employees.
bool OrgDAO::updateOneEmp(const json& emp) {
  if (!emp.is_object()) return false;
  store::NamePinyin pinyin = pinyinOf(emp);
  int32_t id = rowInt(emp, "emp_id");
  bool ok = run({kEmpUpdate,
                 {id, textOrNull(emp, "emp_name"), rowInt(emp, "emp_sex"), textOrNull(emp, "emp_mail"),
                  textOrNull(emp, "emp_mobile"), textOrNull(emp, "emp_tel"), textOrNull(emp, "emp_title"),
                  pinyin.pinyin_all_with_space, textOrNull(emp, "emp_logo"), textOrNull(emp, "emp_info_flag"),
                  textOrNull(emp, "emp_signature"), textOrNull(emp, "emp_hometel"),
                  textOrNull(emp, "emp_emergencytel"), textOrNull(emp, "emp_code"), pinyin.pinyin_all,
                  pinyin.pinyin_simple, rowInt(emp, "emp_birthday"), textOrNull(emp, "emp_fax"),
                  textOrNull(emp, "emp_address"), textOrNull(emp, "emp_postcode"), textOrNull(emp, "emp_name_eng"),
                  id}});
  if (!ok) storeLog("-[OrgDAO updateOneEmp:],exe state is error");
  return ok;
}

// Marks loaded details as stale, from "Y" to "N", which makes selectFirstNoDetailEmpId able to
// find the employee again. Any other stored value, or an unknown id, is left alone.
void OrgDAO::updateEmpInfoFlag(const std::string& emp_id) {
  json rows = querySql({"select emp_info_flag from employee where emp_id = ?", {emp_id}});
  if (rows.empty() || rowText(rows[0], "emp_info_flag") != "Y") return;
  if (!run({"update employee set emp_info_flag = 'N' where emp_id = ?", {emp_id}})) return;
  // Memory follows the database, after the write succeeded. It is a loop because getEmployeeList
  // builds one record per department link, so an employee in two departments has two records.
  for (const auto& emp : conn_->getEmpByEmpId(store::idValue(emp_id))) emp->info_flag = false;
}

// Keeps the employee row and adds a link to department 0 instead of deleting. Employee 42 linked
// to department 7 ends up with the links 42/7 and 42/0, and calling it again just rewrites the
// second one.
void OrgDAO::delEmps(const json& records) {
  if (!records.is_array()) return;
  for (const json& record : records) {
    int32_t id = rowInt(record, "emp_id");
    json rows = querySql({"select emp_name from employee where emp_id = ?", {id}});
    // Without this test a link would be written for an employee who has no row.
    if (rows.empty()) continue;
    storeLog("人员" + rowText(rows[0], "emp_name") + "存在");
    run({"replace into emp_dept(emp_id, dept_id, emp_sort) values (?, 0, 0)", {id}});
  }
}

// Looks first and then updates or inserts, where a replace would reset the columns not listed
// here, such as mail, phone numbers and logo.
void OrgDAO::saveCurUserBriefInfo(const Emp& emp) {
  // The stored Chinese name, whatever the display language.
  json rows = querySql({"select emp_id from employee where emp_id = ?", {emp.emp_id()}});
  if (!rows.empty()) {
    run({"update employee set emp_sex = ?, emp_name = ?, emp_name_eng = ?, emp_status = ? where emp_id = ?",
         {emp.emp_sex, emp.storedName(), emp.empNameEng, emp.emp_status(), emp.emp_id()}});
  } else {
    run({"insert into employee(emp_id, emp_sex, emp_name, emp_name_eng, emp_status) values (?, ?, ?, ?, ?)",
         {emp.emp_id(), emp.emp_sex, emp.storedName(), emp.empNameEng, emp.emp_status()}});
  }
}

// Clears the stored organisation, sets the update times back and restarts the sync. The steps
// after the delete run even when it failed; the old rows then stay and the sync writes over them.
void OrgDAO::refreshOrgByHand() {
  OrvixUser::getDatabase()->initOrgUpdateTime();
  storeLog("-[OrgDAO refreshOrgByHand]:删除旧的组织架构数据...");
  // The three deletes succeed or fail together, so departments cannot vanish while their links
  // remain. The current user's employee row is spared, since saveEmpDepts just updates that row
  // and does not create it.
  bool ok = runBatch({"delete from department", "delete from emp_dept",
                      {"delete from employee where emp_id <> ?", {store::idValue(conn_->userId())}}},
                     "-[OrgDAO refreshOrgByHand]");
  if (!ok) storeLog("-[OrgDAO refreshOrgByHand]: the old organisation stays");
  storeLog("开始手动刷新组织架构...");
  // Both session times are zeroed before the sync restarts, so it cannot read the old ones from
  // the session.
  store::session().setOldDeptUpdateTime(0);
  store::session().setOldEmpDeptUpdateTime(0);
  conn_->restartOrgSync();
}

// Shared path of the single-field updates: it stores the value first and then changes the matching
// records in memory, so a failed write leaves both as they were. True means that the statement
// ran, not that a row with this id exists.
bool OrgDAO::updateEmpField(const char* column, const json& value, const std::string& emp_id,
                            const std::function<void(Emp&)>& apply) {
  // A column name cannot be bound as a parameter, so it is quoted into the text, while the value
  // and the id are bound.
  std::string sql = std::string("update employee set ") + store::quoteIdentifier(column) + " = ? where emp_id = ?";
  if (!run({sql, {value, emp_id}})) {
    storeLog(std::string("-[OrgDAO update ") + column + "]: not stored; records unchanged");
    return false;
  }
  // The setter runs on every in-memory record of the employee, one for each loaded department
  // link.
  for (const auto& emp : conn_->getEmpByEmpId(store::idValue(emp_id))) apply(*emp);
  return true;
}

// The lambda holds value by reference, which works because updateEmpField calls it before
// returning. The setters below rely on the same order, so apply must not be stored for later.
bool OrgDAO::updateUserPosition(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_title", value, emp_id, [&](Emp& e) { e.setTitleName(value); });
}
bool OrgDAO::updateUserMail(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_mail", value, emp_id, [&](Emp& e) { e.setEmp_mail(value); });
}
bool OrgDAO::updateUserHomeTel(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_hometel", value, emp_id, [&](Emp& e) { e.setEmp_hometel(value); });
}
bool OrgDAO::updateUserEmergencyTel(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_emergencytel", value, emp_id, [&](Emp& e) { e.setEmp_emergencytel(value); });
}
bool OrgDAO::updateUserTelephone(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_tel", value, emp_id, [&](Emp& e) { e.setEmp_tel(value); });
}
bool OrgDAO::updateUserMobile(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_mobile", value, emp_id, [&](Emp& e) { e.setEmp_mobile(value); });
}
bool OrgDAO::updateUserSignature(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_signature", value, emp_id, [&](Emp& e) { e.setSignature(value); });
}
// The value is an integer here and is bound as one, and the field is assigned directly instead of
// through a setter.
bool OrgDAO::updateUserSex(int32_t value, const std::string& emp_id) {
  return updateEmpField("emp_sex", value, emp_id, [&](Emp& e) { e.emp_sex = value; });
}
bool OrgDAO::updateUserAvatar(const std::string& value, const std::string& emp_id) {
  return updateEmpField("emp_logo", value, emp_id, [&](Emp& e) { e.setEmp_logo(value); });
}
// Takes the id first, the reverse of updateUserAvatar. Both arguments are strings, so a swapped
// call would still compile.
bool OrgDAO::updateEmpLogoAndLogo(const std::string& emp_id, const std::string& logo) {
  return updateUserAvatar(logo, emp_id);
}
