#include "office/projects/project_figures.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "Utils/qz_utils.h"
#include "platform/checked_numbers.h"

namespace office {

double timeProgress(double beginMillis, double endMillis, double nowMillis) {
  // Computed in doubles: milliseconds since 1970 do not fit a float's
  // precision, which would shift a short project's share by minutes.
  if (endMillis - beginMillis > 0) return std::max(nowMillis - beginMillis, 0.0) / (endMillis - beginMillis);
  return nowMillis < endMillis ? 0.0 : 1.0;
}

double taskProgress(double completed, double total) { return total > 0 ? completed / total : 0.0; }

bool isHighRisk(double time, double task) { return time > 0.5 && time > task; }

std::string progressPercentText(double time) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", time > 1 ? 100.0 : time * 100);
  return text;
}

double progressBarValue(double time) {
  const double rounded = std::round(time * 100) / 100;
  return std::clamp(rounded, 0.0, 1.0);
}

int32_t underwayCount(double unfinished, double overdue) {
  const double n = unfinished - overdue;
  return n > 0 ? platform::checkedInteger<int32_t>(n, 0) : 0;
}

std::optional<double> millisOfText(const std::string& text) {
  const std::string digits = QZUtils::stringToNumberString(text);
  if (digits.empty() || digits.size() > 17) return std::nullopt;
  return platform::leadingNumber(digits);
}

std::vector<ProjectMember> withoutRepeats(const std::vector<ProjectMember>& members) {
  std::vector<ProjectMember> kept;
  std::set<std::string> seen;
  for (const auto& m : members) {
    if (seen.insert(m.username).second) kept.push_back(m);
  }
  return kept;
}

std::string memberNames(const std::vector<ProjectMember>& members) {
  std::string names;
  for (const auto& m : members) names += m.username + ",";
  if (!names.empty()) names.pop_back();
  return names;
}

std::string draftRefusal(const ProjectDraft& draft) {
  if (draft.name.empty()) return "项目名称不能为空！";
  if (memberNames(draft.members).empty()) return "责任人不能为空！";
  return {};
}

nlohmann::json projectJson(const ProjectDraft& draft) {
  nlohmann::json j = {{"TaskName", draft.name},
                      {"type", draft.type},
                      {"personliable", memberNames(draft.members)},
                      {"endtime", QZUtils::dateStringWithTimeDateFormat(draft.endDayMillis, "yyyy-M-d")},
                      {"Flag", draft.flag},
                      {"ShowFlag", draft.showFlag},
                      {"Bz", draft.description},
                      {"TaskList", draft.tasks.is_array() ? draft.tasks : nlohmann::json::array()}};
  // The start day the user chose goes with the record, written like the
  // node day, so that it is not lost (the details answer carries it back
  // as the project's "begintime").
  if (draft.startDayMillis > 0) {
    j["begintime"] = QZUtils::dateStringWithTimeDateFormat(draft.startDayMillis, "yyyy-M-d");
  }
  // An edited project whose level the form never learnt sends none, so
  // that the server keeps the level it holds.
  if (draft.priority >= 1 && draft.priority <= 3) j["tasklevel"] = draft.priority;
  if (!draft.id.empty()) j["ID"] = draft.id;
  return j;
}

std::vector<ProjectMember> membersOfText(const std::string& personliable) {
  std::vector<ProjectMember> members;
  size_t from = 0;
  while (from <= personliable.size()) {
    size_t comma = personliable.find(',', from);
    if (comma == std::string::npos) comma = personliable.size();
    std::string name = personliable.substr(from, comma - from);
    const size_t first = name.find_first_not_of(' ');
    const size_t last = name.find_last_not_of(' ');
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (!name.empty()) members.push_back({name, name});
    from = comma + 1;
  }
  return withoutRepeats(members);
}

}  // namespace office
