// The older member picker's choosing rule: people, departments with all
// below them, recent contacts and groups, within the group-size limit.
#include "org/choose_member_view_controller.h"

#include <algorithm>

#include "org/group_limit.h"
#include "org/older_picker_internal.h"
#include "org/permission_util.h"
#include "session/session_log.h"
#include "store/conv/orvix_dao.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::older_picker;

namespace {

// The department and every department below it. The in-memory departments
// carry no sub-department lists, so the stored tree is walked.
std::vector<int32_t> subtreeOf(int32_t deptId) {
  // The list starts with the department itself, so without a database the result is that one
  // department.
  std::vector<int32_t> depts{deptId};
  if (auto db = OrvixDAO::getDatabase()) db->getAllDeptsUnderDeptIDAndChildDepts(deptId, depts);
  return depts;
}

}  // namespace

// Counts the existing members only. People picked on this screen are not subtracted, so callers
// must add now_selected_ to their side of the comparison.
size_t ChooseMemberViewController::roomLeft() const { return org::groupRoomLeft(old_emps_.size(), max_group_num_); }

// Looks at the existing members alone, before any new pick is counted. When it returns true the
// alert has been shown, and the caller has only to stop.
bool ChooseMemberViewController::needShowAlert() {
  if (!org::groupOverLimit(old_emps_.size(), max_group_num_)) return false;
  showGroupNumExceedAlert();
  return true;
}

void ChooseMemberViewController::showGroupNumExceedAlert() { org::showGroupLimitAlert(max_group_num_); }

// Serves both the counting before a bulk selection and the marking of type members, so those two
// steps agree on who is left out.
bool ChooseMemberViewController::mayJoin(const Emp& emp) const {
  return !isExisting(emp.emp_id()) && emp.emp_id() != chooserUserIdNumber() && !org::isHidden(emp) &&
         org::mayBeMessaged(emp);
}

// Toggles one person. The limit is tested only when selecting, and before the flag changes, so a
// refused tap leaves the selection as it was. With room for 3 and 3 already picked, 3 < 4 refuses
// the fourth.
void ChooseMemberViewController::tapPerson(const std::shared_ptr<Emp>& emp) {
  const size_t n = now_selected_.size();
  if (isExisting(emp->emp_id())) return;
  if (!org::mayBeMessaged(*emp)) {
    PermissionUtil::showAlertWhenCanNotSendMsg(*emp);
    return;
  }
  if (emp->isSelected) {
    emp->isSelected = false;
  } else {
    if (needShowAlert()) return;
    if (roomLeft() < n + 1) {
      showGroupNumExceedAlert();
      return;
    }
    emp->isSelected = true;
  }
  selectByEmployeeStatus(emp->emp_id(), emp->isSelected);
  table_->reloadData();
  bottomScrollviewShow();
}

// An id can have several records, and each one the directory returns gets the flag. The flag must
// be set before updateNowSelectedEmp, which reads it to decide between adding and removing.
// Without a directory nothing changes.
void ChooseMemberViewController::selectByEmployeeStatus(int32_t empId, bool status) {
  for (auto& r : directory_ ? directory_->getEmpByEmpId(empId) : store::EmpList{}) {
    r->isSelected = status;
    updateNowSelectedEmp(r);
  }
  session::logf("选中个数：%d", static_cast<int>(now_selected_.size()));
}

// Sets the flags only; now_selected_ is left alone, unlike in selectByEmployeeStatus.
void ChooseMemberViewController::setEmpAndSelected(int32_t empId, bool status) {
  for (auto& r : directory_ ? directory_->getEmpByEmpId(empId) : store::EmpList{}) r->isSelected = status;
}

// Brings now_selected_ in line with the record's own flag. Matching is by id and not by pointer,
// so any record of a person can remove the entry another one added, and nobody is listed twice.
void ChooseMemberViewController::updateNowSelectedEmp(const std::shared_ptr<Emp>& emp) {
  const int32_t id = emp->emp_id();
  auto same = [id](const std::shared_ptr<Emp>& e) { return e->emp_id() == id; };
  if (!emp->isSelected) {
    now_selected_.erase(std::remove_if(now_selected_.begin(), now_selected_.end(), same), now_selected_.end());
    return;
  }
  if (std::any_of(now_selected_.begin(), now_selected_.end(), same)) {
    session::logf("%s已经选中", emp->emp_name().c_str());
    return;
  }
  if (!isExisting(id)) now_selected_.push_back(emp);
}

// Works from employee_array_ and the stored tree rather than from the rows on screen, so people in
// departments without a visible row are reached too. The limit is not tested here; selectAction
// does that beforehand.
void ChooseMemberViewController::selectByDeptStatus(int32_t deptId, bool status) {
  const std::vector<int32_t> depts = subtreeOf(deptId);
  for (auto& e : employee_array_) {
    if (!e || std::find(depts.begin(), depts.end(), e->emp_dept) == depts.end()) continue;
    if (isExisting(e->emp_id())) continue;
    if (org::isHidden(*e)) {
      session::logf("%s是隐藏的", e->emp_name().c_str());
      continue;
    }
    if (!org::mayBeMessaged(*e)) {
      session::logf("%s不能发送消息", e->emp_name().c_str());
      continue;
    }
    e->isSelected = status;
    updateNowSelectedEmp(e);
  }
  session::logf("选中个数：%d", static_cast<int>(now_selected_.size()));
  for (int32_t id : depts) {
    if (auto mem = directory_ ? directory_->getDeptInMemoryByDeptId(id) : nullptr) mem->isChecked = status;
  }
}

// Goes through ids, so a member listed twice still ends up in now_selected_ once.
void ChooseMemberViewController::selectMembersStatus(const OrgDAO::EmpNodes& members, bool status) {
  for (const auto& e : members) {
    if (!e || !mayJoin(*e)) continue;
    selectByEmployeeStatus(e->emp_id(), status);
  }
}

void ChooseMemberViewController::selectAction(size_t row) {
  search_bar_->textField().endEditing();
  if (row >= item_array_.size()) return;
  const size_t n = now_selected_.size();
  if (const auto* d = org::asDept(item_array_[row])) {
    auto dept = *d;
    session::logf("----maxGroupNum--%d", max_group_num_);
    if (dept->isChecked) {
      dept->isChecked = false;
    } else {
      // Both limit tests come before isChecked is set, so a refusal leaves the department unticked
      // and nobody marked.
      if (needShowAlert()) return;
      // The people who would join, each once: the limit holds whatever the
      // department's stored count says.
      const std::vector<int32_t> depts = subtreeOf(dept->dept_id);
      std::vector<int32_t> joining;
      for (const auto& e : employee_array_) {
        // People already selected are part of n and would otherwise be counted twice.
        if (!e || e->isSelected || !mayJoin(*e)) continue;
        if (std::find(depts.begin(), depts.end(), e->emp_dept) == depts.end()) continue;
        if (std::find(joining.begin(), joining.end(), e->emp_id()) == joining.end()) joining.push_back(e->emp_id());
      }
      // With room for 5 and 3 picked, 2 joining pass (5 < 5 is false) and 3 are refused (5 < 6).
      // Comparing sums avoids an unsigned subtraction that could wrap below zero.
      if (roomLeft() < n + joining.size()) {
        showGroupNumExceedAlert();
        return;
      }
      dept->isChecked = true;
    }
    selectByDeptStatus(dept->dept_id, dept->isChecked);
    const int level = dept->dept_level;
    // The rows are a flat list in which a department's contents follow it at deeper levels. With
    // levels 1, 2, 3, 2, 1 and a tap on the first row, the next three are updated and the last
    // ends the loop.
    for (size_t i = row + 1; i < item_array_.size() && levelOf(item_array_[i]) > level; ++i) {
      if (const auto* e = org::asEmp(item_array_[i])) {
        if (org::isHidden(**e)) {
          session::logf("%s是隐藏的", (*e)->emp_name().c_str());
        } else if (!org::mayBeMessaged(**e)) {
          session::logf("%s不能发消息", (*e)->emp_name().c_str());
        } else if (!isExisting((*e)->emp_id())) {
          (*e)->isSelected = dept->isChecked;
        }
      } else if (const auto* sub = org::asDept(item_array_[i])) {
        (*sub)->isChecked = dept->isChecked;
      }
    }
  } else if (const auto* e = org::asEmp(item_array_[row])) {
    // tapPerson reloads the table and refreshes the bottom bar itself, hence the early return.
    tapPerson(*e);
    return;
  }
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::selectTypeAction(size_t row) {
  if (row >= type_array_.size()) return;
  const auto* t = asType(type_array_[row]);
  if (!t) return;
  auto node = *t;
  auto group = groupOf(node);
  // Only a group or the recent contacts heading can be ticked as a whole; other type rows are
  // ignored.
  if (!group && node->type_id != kRecentContactsType) return;
  auto db = OrvixDAO::getDatabase();
  if (!db) return;
  // Queries the members on each call, with the given mark passed along: by conversation id for a
  // group, by type id otherwise.
  auto members = [&](bool mark) {
    return group ? db->getRecentGroupMemberWithSelectedAndLevelAndSelectedAndConvId(std::to_string(group->type_id), 2,
                                                                                   mark, group->conv_id)
                 : db->getRecentEmpInfoWithSelectedAndLevelAndSelected(std::to_string(node->type_id), 1, mark);
  };
  if (node->isChecked) {
    node->isChecked = false;
  } else {
    if (needShowAlert()) return;
    std::vector<int32_t> joining;
    // isChecked is still false here, so this query only serves the count; the members are fetched
    // again with the new state once the limit allows it.
    for (const auto& e : members(node->isChecked)) {
      if (!e || !mayJoin(*e)) continue;
      const int32_t id = e->emp_id();
      // Already picked people are recognised by id, since now_selected_.size() is added in the
      // limit test below.
      if (std::any_of(now_selected_.begin(), now_selected_.end(), [id](auto& s) { return s->emp_id() == id; })) continue;
      if (std::find(joining.begin(), joining.end(), id) == joining.end()) joining.push_back(id);
    }
    if (roomLeft() < now_selected_.size() + joining.size()) {
      showGroupNumExceedAlert();
      return;
    }
    node->isChecked = true;
  }
  selectMembersStatus(members(node->isChecked), node->isChecked);
  // Updates the rows under the heading until one at its level or above. A deeper heading is passed
  // over, not taken as the end: under level 0, rows at 1 and 2 are visited and the next 0 stops
  // the walk.
  for (size_t i = row + 1; i < type_array_.size(); ++i) {
    const auto* e = asPerson(type_array_[i]);
    if (!e) {
      if (levelOf(type_array_[i]) <= node->type_level) break;
      continue;
    }
    if ((*e)->emp_level <= node->type_level) break;
    if (mayJoin(**e)) (*e)->isSelected = node->isChecked;
  }
  table_->reloadData();
  bottomScrollviewShow();
}

void ChooseMemberViewController::iconbuttonAction(size_t index) {
  if (index >= now_selected_.size()) return;
  // This must be a copy of the pointer: selectByEmployeeStatus can erase the entry from
  // now_selected_, after which the index no longer means this person.
  auto emp = now_selected_[index];
  session::logf("--删除成员－－index %d  emp %s", static_cast<int>(index), emp->emp_name().c_str());
  emp->isSelected = false;
  const int32_t id = emp->emp_id();
  selectByEmployeeStatus(id, false);
  // Both lists are cleared by id, because a row may hold a different record of the same person
  // than the one removed.
  for (auto& item : item_array_) {
    if (const auto* e = org::asEmp(item); e && (*e)->emp_id() == id) (*e)->isSelected = false;
  }
  for (auto& item : type_array_) {
    if (const auto* e = asPerson(item); e && (*e)->emp_id() == id) (*e)->isSelected = false;
  }
  table_->reloadData();
  bottomScrollviewShow();
}
