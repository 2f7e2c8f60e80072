/*
 * Turns pushed special-user and white-list changes into permissions the directory can show.
 * applySpecialAndWhiteLists drives a batch: it writes is_special marks and white_list rows first,
 * then routes each special entry to add, update or delete, and last corrects the isblack marks.
 * Those steps meet in updateOrgData, which writes a hide type to the department or employee rows
 * and then to the loaded employees. black_list keeps the entry's own hide type even while the user
 * is exempt, so it can be applied again later. Changes that involve hiding raise a shared flag
 * that the final recount step reads.
 */
#include "store/side/permission_dao.h"

#include "platform/checked_numbers.h"
#include "store/directory/org_dao.h"
#include "store/records/record_fields.h"
#include "store/side/side_services.h"
#include "store/store_env.h"
#include "store/store_log.h"

using nlohmann::json;
using store::rowInt;
using store::rowText;
using store::storeLog;

namespace {

// Splits a comma-separated id list and drops empty pieces, so ",12,,34" gives "12" and "34", and
// an empty text gives an empty list. Pieces are not trimmed. The loop runs while start <= size,
// and the last piece ends at size, which moves start past the end and stops it.
std::vector<std::string> splitPermissionIds(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    if (comma > start) parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
  return parts;
}

// The session keeps the user id as text, while the tables and models compare numbers. A text
// without a leading number falls back to 0.
int32_t currentUser() {
  return platform::leadingInteger<int32_t>(store::session().currentUserId(), 0);
}

std::shared_ptr<PermissionModel> permissionOf(int32_t value) {
  auto p = std::make_shared<PermissionModel>();
  p->setPermission(value);
  return p;
}

}  // namespace

// The function-local static builds the object once, even when several threads ask first, and
// registers it as a connection borrower in the same step, so no caller gets an unregistered
// instance.
std::shared_ptr<PermissionDAO> PermissionDAO::getDatabase() {
  static std::shared_ptr<PermissionDAO> shared = [] {
    auto dao = std::make_shared<PermissionDAO>();
    Orvix::registerConnectionBorrower("PermissionDAO", dao);
    return dao;
  }();
  return shared;
}

// The answer comes from the white_list rows and not from the model's own isBlack field, so
// white-list changes must be stored before this is asked.
bool PermissionDAO::isBlack(const BlackListModel& model) {
  return queryInt({"select count(*) from white_list where special_id = ? and special_type = ? and white_id = ?",
                   {model.userId, model.userType, currentUser()}},
                  0) == 0;
}

// Callers use this snapshot to compare the old state with the new one, so it has to be read before
// the row is changed or deleted.
std::shared_ptr<BlackListModel> PermissionDAO::getSpeicialUserAndUserType(int32_t user_id, int32_t user_type) {
  json rows = querySql({"select hide_type, isblack from black_list where user_id = ? and user_type = ? limit 1",
                        {user_id, user_type}});
  if (rows.empty()) return nullptr;
  auto model = std::make_shared<BlackListModel>();
  model->userId = user_id;
  model->userType = user_type;
  model->setHideType(rowInt(rows[0], "hide_type"));
  model->isBlack = rowInt(rows[0], "isblack");
  return model;
}

// Entries for the user himself, for his own department or for one of its parent departments are
// dropped without a row. A later update of such an entry finds nothing stored, comes back here and
// is dropped again. For the others the isblack mark is decided here, and the caller's model is
// changed along the way.
void PermissionDAO::addSpeicalUser(BlackListModel& m) {
  storeLog("-[PermissionDAO addSpeicalUser:]");
  if (m.userType == 0 && m.userId == currentUser()) {
    storeLog("增加的特殊用户是我自己，不用保存到特殊用户列表");
    return;
  }
  if (m.userType == 1) {
    auto dir = store::sideDirectory();
    auto depts = dir ? dir->getUserDeptsArray() : std::nullopt;
    for (int32_t dept : depts.value_or(std::vector<int32_t>{})) {
      if (dept == m.userId) {
        storeLog("用户自己所在部门是特殊部门");
        return;
      }
      // A department without a parent list cannot match through its ancestors, so the search goes
      // on with the user's next department.
      auto parents = store::sideServices()->deptParentStr(dept);
      if (!parents) continue;
      storeLog("用户所在的部门id为" + std::to_string(dept) + ",父部门id为" + *parents);
      for (const std::string& id : splitPermissionIds(*parents)) {
        if (id == std::to_string(m.userId)) {
          storeLog("当前用户所在的部门的父部门属于特殊部门，不用保存此特殊用户");
          return;
        }
      }
    }
  }
  if (isBlack(m)) {
    storeLog("增加了一个特殊用户，并且用户自己没有在白名单里");
    m.isBlack = 1;
    if (m.isHidden()) {
      storeLog("黑名单，并且为隐藏");
      // Hidden people change the visible head counts. The flag is just raised here;
      // applySpecialAndWhiteLists starts the recount once, after the whole batch.
      setNeedReComputeDeptEmpCout(true);
    }
  } else {
    storeLog("增加了一个特殊用户，并且用户自己在白名单里");
    m.isBlack = 0;
  }
  if (!run({"insert or replace into black_list(user_id, user_type, hide_type, isblack) values (?, ?, ?, ?)",
            {m.userId, m.userType, m.hideType(), m.isBlack}})) {
    storeLog("-[PermissionDAO addSpeicalUser:],the entry was not stored; the directory stays as it is");
    return;
  }
  // The row above already holds the real hide type; clearing it in the model afterwards makes
  // updateOrgData write 0 for an exempt user. Clearing it before the insert would lose the value
  // that is needed when the exemption ends.
  if (m.isBlack == 0) m.setHideType(0);
  updateOrgData(m);
}

void PermissionDAO::updateOrgData(const BlackListModel& m) {
  storeLog("-[PermissionDAO updateOrgData:]");
  auto dir = store::sideDirectory();
  if (m.userType == 0) {
    updateEmpOrgData(m, dir.get());
  } else if (m.userType == 1) {
    updateDeptOrgData(m, dir.get());
  }
}

// A hide type other than 0 overrides every department link of the employee. With 0 the override
// ends, and each loaded record falls back to its own department: if department 5 has permission 4
// and department 8 has 0, the links end up with 4 and 0.
void PermissionDAO::updateEmpOrgData(const BlackListModel& m, OrgDAO* dir) {
  const int32_t h = m.hideType();
  if (!run({"update emp_dept set permission = ? where emp_id = ?", {h, m.userId}})) return;
  if (!dir) return;
  for (const auto& emp : dir->conn()->getEmpByEmpId(m.userId)) {
    if (h != 0) {
      emp->permission = permissionOf(h);
      continue;
    }
    int32_t dept_permission =
        queryInt({"select dept_permission from department where dept_id = ?", {emp->emp_dept}}, 0);
    if (run({"update emp_dept set permission = ? where emp_id = ? and dept_id = ?",
             {dept_permission, m.userId, emp->emp_dept}})) {
      emp->permission = permissionOf(dept_permission);
    }
  }
}

// Walks the ids in the department's sub_dept list and skips pieces that are not numbers. Employees
// marked special keep their own permission, in the table through is_special = 0 and in memory
// through isSpecial, so those marks must be current before this runs.
void PermissionDAO::updateDeptOrgData(const BlackListModel& m, OrgDAO* dir) {
  const int32_t h = m.hideType();
  json rows = querySql({"select sub_dept from department where dept_id = ?", {m.userId}});
  if (rows.empty() || !rows[0].contains("sub_dept")) return;
  for (const std::string& text : splitPermissionIds(rowText(rows[0], "sub_dept"))) {
    const std::optional<int32_t> id = platform::leadingInteger<int32_t>(text);
    if (!id) continue;
    const int32_t dept = *id;
    bool dept_ok = run({"update department set dept_permission = ? where dept_id = ?", {h, dept}});
    bool links_ok = run({"update emp_dept set permission = ? where dept_id = ? and is_special = 0", {h, dept}});
    // Memory follows only when both writes for this department succeeded; otherwise the loop goes
    // on with the next id.
    if (!dept_ok || !links_ok || !dir) continue;
    auto all = dir->conn()->allEmpArray();
    for (const auto& emp : *all) {
      if (!emp || emp->emp_dept != dept || emp->emp_id() == 0) continue;
      if (emp->isSpecial) {
        storeLog(emp->emp_name() + "是特殊用户，不用修改成和部门相同");
        continue;
      }
      emp->permission = permissionOf(h);
    }
  }
}

void PermissionDAO::updateSpecialUser(BlackListModel& m) {
  storeLog("-[PermissionDAO updateSpecialUser:]");
  auto s = getSpeicialUserAndUserType(m.userId, m.userType);
  if (!s) {
    storeLog("收到了特殊用户更新，但本地不存在，那么需要添加该特殊用户");
    addSpeicalUser(m);
    return;
  }
  if (!run({"update black_list set hide_type = ? where user_id = ? and user_type = ?",
            {m.hideType(), m.userId, m.userType}})) {
    return;
  }
  // For an exempt user the new hide type is stored but the directory stays untouched, because the
  // entry does not apply to him now.
  if (s->isBlack != 1) return;
  storeLog("修改的特殊用户是黑名单，所以需要特殊处理");
  storeLog("old hideType is " + std::to_string(s->hideType()) + ",new hideType is " + std::to_string(m.hideType()));
  if (s->hideType() != m.hideType()) {
    storeLog("修改了隐藏类型");
    // Either side counts: a change into hiding removes people from the visible totals, and a
    // change out of it brings them back.
    if (s->isHidden() || m.isHidden()) {
      storeLog("原来隐藏或者现在隐藏，需要重新统计总人数");
      setNeedReComputeDeptEmpCout(true);
    }
  }
  updateOrgData(m);
}

void PermissionDAO::deleteSpecialUser(BlackListModel& m) {
  storeLog("-[PermissionDAO deleteSpecialUser:]");
  auto s = getSpeicialUserAndUserType(m.userId, m.userType);
  if (!s) {
    storeLog("收到了特殊用户删除，但本地不存在，直接返回");
    return;
  }
  if (!run({"delete from black_list where user_id = ? and user_type = ?", {m.userId, m.userType}})) return;
  if (s->isBlack != 1) return;
  if (s->isHidden()) {
    storeLog("原来是黑名单，并且隐藏类型是隐藏，那么需要重新计算");
    setNeedReComputeDeptEmpCout(true);
  }
  storeLog("删除的特殊用户是黑名单，所以需要特殊处理");
  // Hide type 0 makes updateOrgData lift the restriction: employees return to their department's
  // permission, listed departments to 0. The caller's model keeps this 0.
  m.setHideType(0);
  updateOrgData(m);
}

// With isBlack 0 the directory is written with hide type 0, while the hide_type column is left
// alone. With isBlack 1 the model must carry the stored hide type, as the entry from
// getSpeicialUserAndUserType does.
void PermissionDAO::updateSpecialUserBlackFlag(BlackListModel& m) {
  storeLog("-[PermissionDAO updateSpecialUserBlackFlag:]");
  if (!run({"update black_list set isblack = ? where user_id = ? and user_type = ?",
            {m.isBlack, m.userId, m.userType}})) {
    return;
  }
  if (m.isBlack == 0) m.setHideType(0);
  updateOrgData(m);
}

// Department entries have no mark. For employees, update types 1 and 2 give mark 1, and other
// types, such as the delete type 3, give 0.
void PermissionDAO::saveIfIsSpecial(const SpecialListModel& e) {
  if (e.userType != 0) return;
  const int32_t mark = (e.updateType == 1 || e.updateType == 2) ? 1 : 0;
  if (!run({"update emp_dept set is_special = ? where emp_id = ?", {mark, e.userId}})) return;
  auto dir = store::sideDirectory();
  if (!dir) return;
  for (const auto& emp : dir->conn()->getEmpByEmpId(e.userId)) emp->isSpecial = mark == 1;
}

void PermissionDAO::addWhiteUser(const WhiteListModel& e) {
  run({"insert into white_list(special_id, special_type, white_id) values (?, ?, ?)",
       {e.userId, e.userType, e.whiteUserId}});
}

void PermissionDAO::deleteWhiteUser(const WhiteListModel& e) {
  run({"delete from white_list where special_id = ? and special_type = ? and white_id = ?",
       {e.userId, e.userType, e.whiteUserId}});
}

void PermissionDAO::reComputeDeptEmpCountIfNeed() {
  if (!needReComputeDeptEmpCout()) return;
  if (auto dir = store::sideDirectory()) dir->updateDeptEmpCount();
}

// The order matters. Special marks come first because department writes skip marked employees, and
// white-list rows come before the entries because addSpeicalUser reads them to decide isblack. The
// closing pass over the white list handles entries that were stored earlier and whose exemption
// has just changed.
void PermissionDAO::applySpecialAndWhiteLists(const std::vector<SpecialListModel>& specials,
                                              const std::vector<WhiteListModel>& whites, const ApplyTrace& trace) {
  auto line = [&](const char* text) {
    // An empty std::function throws when called, so these checks are what make the default trace
    // usable.
    if (trace.line) trace.line(text);
  };
  auto entry = [&](int32_t userId, int32_t userType) {
    if (trace.entry) trace.entry(userId, userType);
  };
  line("保存特殊用户名单到数据库");
  for (const auto& e : specials) saveIfIsSpecial(e);
  line("保存白名单到数据库");
  for (const auto& w : whites) {
    if (w.updateType == 1) addWhiteUser(w);
    if (w.updateType == 3) deleteWhiteUser(w);
  }
  line("遍历特殊名单列表");
  for (const auto& e : specials) {
    entry(e.userId, e.userType);
    BlackListModel m;
    m.userId = e.userId;
    m.userType = e.userType;
    m.setHideType(e.hideType);
    if (e.updateType == 1) addSpeicalUser(m);
    if (e.updateType == 2) updateSpecialUser(m);
    if (e.updateType == 3) deleteSpecialUser(m);
  }
  line("遍历白名单");
  for (const auto& w : whites) {
    entry(w.userId, w.userType);
    auto s = getSpeicialUserAndUserType(w.userId, w.userType);
    if (!s) {
      line("某特殊用户的白名单修改了，但是本地没有这个特殊用户，直接返回");
      continue;
    }
    bool changed = false;
    if (w.updateType == 3) {
      line("白名单里删除了一条记录");
      if (isBlack(*s)) {
        s->isBlack = 1;
        // The removed row may name somebody else, so isBlack asks the table again; a user who is
        // still listed stays exempt.
        changed = true;
      }
    } else if (w.updateType == 1 && s->isBlack == 1 && !isBlack(*s)) {
      line("原来不在白名单里，现在加入了白名单");
      s->isBlack = 0;
      changed = true;
    }
    if (!changed) continue;
    // Read before the store: clearing the mark also clears the hide type.
    const bool hidden = s->isHidden();
    updateSpecialUserBlackFlag(*s);
    if (hidden) {
      line("hideType是隐藏");
      setNeedReComputeDeptEmpCout(true);
    }
  }
  reComputeDeptEmpCountIfNeed();
}
