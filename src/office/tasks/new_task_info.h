// What the task form sends or hands back: the people of a role, the checks
// a new task must pass (in the order the user sees their messages), the
// task information object and the name of its attachment archive.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace office {

// The three roles of a task's people.
enum TaskRole : int { kRoleResponsible = 1, kRoleFollowers = 2, kRoleApprover = 3 };

struct TaskPerson {
  std::string employeeName;  // shown
  std::string username;      // login name; identifies the person
  bool operator==(const TaskPerson&) const = default;
};

// The people with every later repeat of a login name dropped, in the order
// given: the grid shows and the server receives the order the user chose.
std::vector<TaskPerson> withoutRepeatedPersons(const std::vector<TaskPerson>& persons);
// A person list from the member picker's records ("employeeName", "username").
std::vector<TaskPerson> personsFromRecords(const std::vector<nlohmann::json>& records);
std::vector<nlohmann::json> recordsFromPersons(const std::vector<TaskPerson>& persons);
// Names and login names, each a "," separated list, paired by position up
// to the shorter list; a pair without a name is skipped.
std::vector<TaskPerson> pairedPersons(const std::string& names, const std::string& logins);

struct JoinedPersons {
  std::string username;  // login names joined with ","
  std::string cnname;    // display names joined with ","
};
JoinedPersons perDic(const std::vector<TaskPerson>& persons);

// The form's entries as the checks and the task information read them.
struct TaskDraft {
  std::string name;
  std::string description;
  std::string beginText;  // "yyyy年MM月dd日"
  std::string endText;
  std::string projectId;
  std::vector<TaskPerson> responsible, followers, approver;
};

// The message of the first check the draft fails ("" when it may go):
// every field filled (the project only outside mode 1), then a responsible
// person, then an approver. A text of blanks counts as filled.
std::string taskDraftRefusal(const TaskDraft& draft, unsigned mode);

// The task information object; its dates "yyyy-M-d" in the portal's zone.
nlohmann::json taskInfo(const TaskDraft& draft);

// "<task name>.zip" as a safe file name: a task name never names a place
// outside the attachment folder.
std::string taskArchiveName(const std::string& taskName);

// Section 0's row height for a name or description text: its height in
// 18-point text at 200 points (at most 1000; in an editable form the width
// its text view wraps at), plus 30 when over 34 points, else 44; editable
// forms stop at 190.
double taskTextRowHeight(const std::string& text, bool editable);

// Read-only mode: the range "yyyy-MM-dd至yyyy-MM-dd" as the two display
// texts "yyyy年MM月dd日"; nothing when it holds no "至".
std::optional<std::pair<std::string, std::string>> taskRangeTexts(const std::string& range);

}  // namespace office
