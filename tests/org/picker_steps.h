// Steps both member pickers' tests take: the names of the chosen people, and
// the message of the alert in front (answered with its first button).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/alert_view.h"
#include "store/records/emp.h"

namespace orgtest {

inline std::vector<std::string> namesOf(const std::vector<std::shared_ptr<Emp>>& emps) {
  std::vector<std::string> out;
  for (const auto& e : emps) out.push_back(e->emp_name());
  return out;
}

inline std::string answerFrontAlert() {
  auto panel = platform::ui::ModalPanel::frontPanel();
  if (!panel) return "";
  std::string m = panel->message;
  panel->tapButtonAtIndex(0);
  return m;
}

}  // namespace orgtest
