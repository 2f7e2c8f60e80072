// What the older member picker's files share: its row identifiers, the
// kinds of its type rows and their levels, the user's id and its alert.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "org/choose_member_view_controller.h"
#include "org/directory_tree.h"
#include "org/signed_in_user.h"
#include "platform/checked_numbers.h"
#include "platform/ui/alert_view.h"
#include "session/session_services.h"
#include "store/records/dept.h"
#include "store/records/emp.h"
#include "util/ui/screen_services.h"

namespace org::older_picker {

inline constexpr const char* kEmpDeptCellId = "empDeptCellID";
inline constexpr const char* kChooserEmpCellId = "empCellID";
inline constexpr const char* kChooserDeptCellId = "deptSelectCellID";
inline constexpr const char* kChooserGroupCellId = "recentGroupCellID";
inline constexpr int kRecentContactsType = 2;

inline int chooserUserIdNumber() { return org::signedInUserIdNumber(); }

inline const std::shared_ptr<RecentMember>* asType(const ChooseMemberViewController::TypeItem& item) {
  return std::get_if<std::shared_ptr<RecentMember>>(&item);
}
inline const std::shared_ptr<Emp>* asPerson(const ChooseMemberViewController::TypeItem& item) {
  return std::get_if<std::shared_ptr<Emp>>(&item);
}
// Group rows are the only type rows of type 11, and the store makes them
// as RecentGroup records.
inline constexpr int32_t kGroupType = 11;
inline std::shared_ptr<RecentGroup> groupOf(const std::shared_ptr<RecentMember>& t) {
  return t && t->type_id == kGroupType ? std::static_pointer_cast<RecentGroup>(t) : nullptr;
}
inline std::shared_ptr<RecentGroup> asGroup(const ChooseMemberViewController::TypeItem& item) {
  const auto* t = asType(item);
  return t ? groupOf(*t) : nullptr;
}

inline int levelOf(const org::DirItem& item) {
  if (const auto* d = org::asDept(item)) return (*d)->dept_level;
  if (const auto* e = org::asEmp(item)) return (*e)->emp_level;
  return 0;
}
inline int levelOf(const ChooseMemberViewController::TypeItem& item) {
  if (const auto* t = asType(item)) return (*t)->type_level;
  if (const auto* e = asPerson(item)) return (*e)->emp_level;
  return 0;
}

inline std::shared_ptr<platform::ui::AlertView> chooserOneButtonAlert(const std::string& message) {
  auto alert = platform::ui::AlertView::make(util::ui::appName(), message, nullptr, util::ui::localized("confirm"));
  alert->show();
  return alert;
}

}  // namespace org::older_picker
