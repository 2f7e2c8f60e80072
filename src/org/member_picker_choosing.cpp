// The member picker's choosing rule: who may be chosen, the group-size
// limit on every road, select-all on a level, and taking a person off.
#include "org/new_choose_member_view_controller.h"

#include <algorithm>

#include "org/group_limit.h"
#include "org/member_picker_internal.h"
#include "org/permission_util.h"
#include "session/session_log.h"
#include "session/session_services.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
using namespace org::member_picker;

// Membership is looked up by the id's decimal text, so id 42 is searched as "42"; whatever fills
// the dictionary must use the same form.
bool NewChooseMemberViewController::isExisting(const Emp& emp) const {
  return old_emp_dic_.count(std::to_string(emp.emp_id())) > 0;
}

bool NewChooseMemberViewController::isMe(const Emp& emp) const { return emp.emp_id() == newChooserUserIdNumber(); }

size_t NewChooseMemberViewController::roomLeft() const { return org::groupRoomLeft(old_emps_.size(), max_group_num_); }

// True means the alert has already been shown and the caller should just stop. Only the existing
// members are weighed here; callers compare the chosen people with roomLeft() themselves.
bool NewChooseMemberViewController::needShowAlert() {
  if (!org::groupOverLimit(old_emps_.size(), max_group_num_)) return false;
  showGroupNumExceedAlert();
  return true;
}

void NewChooseMemberViewController::showGroupNumExceedAlert() { org::showGroupLimitAlert(max_group_num_); }

void NewChooseMemberViewController::choose(const std::shared_ptr<Emp>& emp) {
  if (isExisting(*emp) || isMe(*emp)) return;
  if (!PermissionUtil::canSendMsgTo(*emp)) {
    PermissionUtil::showAlertWhenCanNotSendMsg(*emp);
    return;
  }
  bool status = false;
  // The tap toggles the person. Only joining is checked against the limit, since taking someone
  // off cannot exceed it.
  if (!emp->isSelected) {
    if (needShowAlert()) return;
    // The person about to join is counted in: with room for 5, a fifth choice passes (4 + 1) and a
    // sixth is refused (5 + 1).
    if (now_selected_.size() + 1 > roomLeft()) {
      showGroupNumExceedAlert();
      return;
    }
    status = true;
  }
  emp->isSelected = status;
  selectByEmployeeStatus(emp->emp_id(), status, emp);
}

// One person may be held in several record objects, so the new state is spread by id to the
// directory's records, the tapped one and the listed rows. Without a directory connection the
// tapped record still carries the change.
void NewChooseMemberViewController::selectByEmployeeStatus(int32_t empId, bool status,
                                                           const std::shared_ptr<Emp>& tapped) {
  auto dir = session::directoryConn();
  auto records = dir ? dir->getEmpByEmpId(empId) : store::EmpList{};
  // A record read from the database (a common contact, a group member) is
  // not among the in-memory ones: it counts too.
  if (tapped && std::find(records.begin(), records.end(), tapped) == records.end()) records.insert(records.begin(), tapped);
  for (auto& r : records) {
    r->isSelected = status;
    updateNowSelectedEmp(r);
  }
  for (auto& item : item_array_) {
    if (const auto* e = org::asEmp(item); e && (*e)->emp_id() == empId) (*e)->isSelected = status;
  }
  session::logf("选中个数：%d", static_cast<int>(now_selected_.size()));
}

// Brings the chosen list in line with the record's isSelected, so the flag must be set before the
// call. People are matched by id, not by object, which keeps each person in the list once.
void NewChooseMemberViewController::updateNowSelectedEmp(const std::shared_ptr<Emp>& emp) {
  const int32_t id = emp->emp_id();
  auto same = [id](const std::shared_ptr<Emp>& e) { return e->emp_id() == id; };
  if (!emp->isSelected) {
    now_selected_.erase(std::remove_if(now_selected_.begin(), now_selected_.end(), same), now_selected_.end());
    return;
  }
  auto chosen = std::find_if(now_selected_.begin(), now_selected_.end(), same);
  if (chosen != now_selected_.end()) {
    session::logf("%s已经选中", (*chosen)->emp_name().c_str());
    return;
  }
  // Appending keeps the order of choice, which matters: with two entries the confirm code takes
  // the one at index 1 as the other person.
  if (!isExisting(*emp)) now_selected_.push_back(emp);
}

// Rows that are not people are skipped, and a level without people answers false instead of
// counting as fully selected.
bool NewChooseMemberViewController::isCurrentEmpsSelected() const {
  bool any = false;
  for (const auto& item : item_array_) {
    if (const auto* e = org::asEmp(item)) {
      any = true;
      if (!(*e)->isSelected) return false;
    }
  }
  return any;
}

void NewChooseMemberViewController::selectAllBtnPressed() {
  const bool selectAll = !is_select_all_;
  std::vector<std::shared_ptr<Emp>> listed;
  for (const auto& item : item_array_) {
    if (const auto* e = org::asEmp(item)) listed.push_back(*e);
  }
  if (selectAll) {
    if (needShowAlert()) return;
    // Who would join: listed people not yet chosen, not existing members,
    // not the user, each once, and only those who may receive messages.
    std::vector<std::shared_ptr<Emp>> joining;
    // Collected first and applied later, so the limit can be checked against the final number. A
    // person listed twice must count once, or the total would come out too high.
    for (const auto& e : listed) {
      if (e->isSelected || isExisting(*e) || isMe(*e) || !PermissionUtil::canSendMsgTo(*e)) continue;
      const int32_t id = e->emp_id();
      if (std::any_of(now_selected_.begin(), now_selected_.end(), [id](auto& s) { return s->emp_id() == id; })) continue;
      if (std::any_of(joining.begin(), joining.end(), [id](auto& s) { return s->emp_id() == id; })) continue;
      joining.push_back(e);
    }
    // All or nothing: with room for 10, 3 chosen and 8 joining, 11 exceeds the room and nobody is
    // added.
    if (now_selected_.size() + joining.size() > roomLeft()) {
      showGroupNumExceedAlert();
      return;
    }
    for (auto& e : joining) {
      e->isSelected = true;
      selectByEmployeeStatus(e->emp_id(), true, e);
    }
  } else {
    // Only people listed on this level are taken off; those chosen elsewhere stay, as do the user
    // and existing members.
    for (auto& e : listed) {
      if (isMe(*e) || isExisting(*e)) continue;
      e->isSelected = false;
      selectByEmployeeStatus(e->emp_id(), false, e);
    }
  }
  table_->reloadData();
  bottomScrollviewShow();
  refreshSelectBtn();
}

// The index is a position in the chosen list, so one that no longer fits after the list has shrunk
// is ignored.
void NewChooseMemberViewController::iconbuttonAction(size_t index) {
  if (index >= now_selected_.size()) return;
  // A copy of the shared pointer, not a reference: the call below erases this entry from the list
  // while the record is still in use.
  auto emp = now_selected_[index];
  if (isMe(*emp)) return;
  session::logf("--删除成员－－index %d  emp %s", static_cast<int>(index), emp->emp_name().c_str());
  emp->isSelected = false;
  selectByEmployeeStatus(emp->emp_id(), false, emp);
  reloadTables();
}
