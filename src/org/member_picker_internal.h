// What the member picker's files share: its row identifiers, the bottom
// bar's height, the modes of typeTag, the user's id and the one-button alert.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "org/signed_in_user.h"
#include "platform/checked_numbers.h"
#include "platform/ui/alert_view.h"
#include "session/session_services.h"
#include "util/ui/screen_services.h"

namespace org::member_picker {

inline constexpr const char* kNewChooserDeptCellId = "deptSelectCellID";
inline constexpr const char* kNewChooserEmpCellId = "empSelectCellID";
inline constexpr const char* kResultCellId = "empSearchSelectCellID";
inline constexpr const char* kNewChooserGroupCellId = "Cell";
inline constexpr double kBottomBarHeight = 66;

inline constexpr int kModeNewChat = 0, kModeAddMembers = 1, kModeForward = 7, kModeLaunch = 8;

inline int newChooserUserIdNumber() { return org::signedInUserIdNumber(); }

inline std::shared_ptr<platform::ui::AlertView> newChooserOneButtonAlert(const std::string& title,
                                                                        const std::string& message) {
  auto alert = platform::ui::AlertView::make(title, message, nullptr, util::ui::localized("confirm"));
  alert->show();
  return alert;
}

}  // namespace org::member_picker
