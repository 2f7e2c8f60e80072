// The group-size limit both member pickers keep: how many more may join a
// group that already holds some members, and the alert that says the limit.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

#include "platform/ui/alert_view.h"
#include "util/ui/screen_services.h"

namespace org {

// A negative limit counts as none.
inline size_t groupRoomLeft(size_t members, int maxGroupNum) {
  const size_t limit = static_cast<size_t>(std::max(0, maxGroupNum));
  return limit > members ? limit - members : 0;
}

inline bool groupOverLimit(size_t members, int maxGroupNum) {
  return members > static_cast<size_t>(std::max(0, maxGroupNum));
}

inline void showGroupLimitAlert(int maxGroupNum) {
  std::string text = util::ui::localized("specialChoose_max_members");
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(maxGroupNum));
  platform::ui::AlertView::make(util::ui::appName(), text, nullptr, util::ui::localized("confirm"))->show();
}

}  // namespace org
