// The figures the project and member screens show: a project's time
// progress against its task progress and the risk that follows, the
// percentage of the progress label, the member counts, the project record
// the forms send, and the member list of a form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/geometry.h"

namespace office {

// The share of the span [begin, end] that has passed at `now`: never below
// 0 and not capped at 1 (an overdue project is above 1). A span that does
// not end after its start is 1 from its end on and 0 before.
double timeProgress(double beginMillis, double endMillis, double nowMillis);
// Completed over total; 0 without tasks.
double taskProgress(double completed, double total);
// High when more than half of the time has passed and more of the time
// than of the tasks; equal shares are low.
bool isHighRisk(double timeProgress, double taskProgress);
// The progress label: "%.0f%%" of the time progress, 100 once it is past.
std::string progressPercentText(double timeProgress);
// The bar's value: the time progress rounded to two decimals, within 0..1.
double progressBarValue(double timeProgress);

inline platform::ui::Color riskRed() { return platform::ui::Color::rgb255(0xf9, 0x04, 0x1b); }
inline platform::ui::Color progressGreen() { return platform::ui::Color::rgb255(0x02, 0xbd, 0x08); }
inline platform::ui::Color countGrey() { return platform::ui::Color::rgb255(0xac, 0xad, 0xad); }
inline platform::ui::Color nameColour() { return platform::ui::Color::rgb255(0x54, 0x5c, 0x69); }

// Tasks under way: the unfinished ones that are not overdue. The two counts
// come from the server separately, so a stale or odd answer can give more
// overdue than unfinished tasks; the count shown never goes below zero.
int32_t underwayCount(double unfinished, double overdue);

// The milliseconds a server time text holds: its digits ("/Date(…)/" or a
// plain number); nothing when it holds none.
std::optional<double> millisOfText(const std::string& text);

// One chosen member of a project form.
struct ProjectMember {
  std::string username;      // login name; identifies the person
  std::string employeeName;  // shown
};
// The members with every later repeat of a login name dropped, in the
// order they were given (the grid and "personliable" follow that order).
std::vector<ProjectMember> withoutRepeats(const std::vector<ProjectMember>& members);
// The login names joined with "," (no trailing comma).
std::string memberNames(const std::vector<ProjectMember>& members);

struct ProjectDraft {
  std::string id;  // empty for a new project
  std::string name;
  std::string description;
  int32_t type = 1;      // 1 fixed, 3 new
  int32_t priority = 3;  // 1 low, 2 middle, 3 high; 0 not known (not sent)
  std::vector<ProjectMember> members;
  uint64_t endDayMillis = 0;    // the node day, any moment of it (Asia/Shanghai)
  uint64_t startDayMillis = 0;  // the start day, likewise; 0 sends none
  // The project's marks as the server keeps them; a new project has none.
  int32_t flag = 0;
  int32_t showFlag = 0;
  nlohmann::json tasks = nlohmann::json::array();
};
// The form's own refusal of a draft ("" when it may be sent).
std::string draftRefusal(const ProjectDraft& draft);
// The project record sent as "project".
nlohmann::json projectJson(const ProjectDraft& draft);
// The members a project's "personliable" names ("a,b"), each one's text
// standing for both its login name and its shown name: the details carry
// no other name for them, and the text goes back to the server as it came.
std::vector<ProjectMember> membersOfText(const std::string& personliable);

}  // namespace office
