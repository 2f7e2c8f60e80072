/*
 * Converts the form's entries between people lists, comma-joined texts and the JSON of a new task,
 * and works out refusals, row heights and display dates. The functions keep no state of their own.
 * Days stay in their shown form until they are checked or sent; one that cannot be converted turns
 * empty, and taskDraftRefusal stops such a draft, so it has to run before taskInfo.
 */
#include "office/tasks/new_task_info.h"

#include <algorithm>
#include <set>

#include "Utils/qz_utils.h"
#include "Utils/safe_file_name.h"
#include "platform/ui/font.h"
#include "platform/ui/text_measurer.h"
#include "platform/ui/text_view.h"

namespace office {
namespace {

constexpr const char* kShownDay = "yyyy年MM月dd日";

// Empty parts are kept, since pairedPersons matches by position: "a,,b" gives "a", "" and "b". The
// loop runs up to and including the text's end, so "a," yields a last empty part and an empty text
// yields one.
std::vector<std::string> splitAtComma(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t comma = text.find(',', start);
    const size_t end = comma == std::string::npos ? text.size() : comma;
    parts.push_back(text.substr(start, end - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return parts;
}

std::string sentDay(const std::string& shown) {
  return QZUtils::DateStringFromDateFormatToDateFormat(shown, kShownDay, "yyyy-M-d").value_or("");
}

}  // namespace

std::vector<TaskPerson> withoutRepeatedPersons(const std::vector<TaskPerson>& persons) {
  std::vector<TaskPerson> kept;
  std::set<std::string> seen;
  for (const auto& p : persons) {
    // The set's insert reports false for a login name it already holds, so the first of two equal
    // logins stays, even when their shown names differ.
    if (seen.insert(p.username).second) kept.push_back(p);
  }
  return kept;
}

std::vector<TaskPerson> personsFromRecords(const std::vector<nlohmann::json>& records) {
  std::vector<TaskPerson> out;
  for (const auto& r : records) {
    if (!r.is_object()) continue;
    // A field without text becomes an empty string; the record still counts as a person.
    out.push_back({QZUtils::stringFromObject(QZUtils::member(r, "employeeName")).value_or(""),
                   QZUtils::stringFromObject(QZUtils::member(r, "username")).value_or("")});
  }
  return out;
}

std::vector<nlohmann::json> recordsFromPersons(const std::vector<TaskPerson>& persons) {
  std::vector<nlohmann::json> out;
  for (const auto& p : persons) out.push_back({{"employeeName", p.employeeName}, {"username", p.username}});
  return out;
}

std::vector<TaskPerson> pairedPersons(const std::string& names, const std::string& logins) {
  const auto n = splitAtComma(names);
  const auto l = splitAtComma(logins);
  std::vector<TaskPerson> out;
  for (size_t i = 0; i < std::min(n.size(), l.size()); ++i) {
    // Skipping a nameless pair does not shift the others: names "A,,C" with logins "a,b,c" give
    // A/a and C/c.
    if (n[i].empty()) continue;
    out.push_back({n[i], l[i]});
  }
  return out;
}

JoinedPersons perDic(const std::vector<TaskPerson>& persons) {
  JoinedPersons j;
  for (size_t i = 0; i < persons.size(); ++i) {
    // Both texts get their comma at the same place, so the n-th login belongs to the n-th name.
    if (i) {
      j.username += ",";
      j.cnname += ",";
    }
    j.username += persons[i].username;
    j.cnname += persons[i].employeeName;
  }
  return j;
}

std::string taskDraftRefusal(const TaskDraft& d, unsigned mode) {
  // The days are tested in the form they will be sent in, so a text that is present but is no
  // valid day is refused as unfilled too.
  if (d.name.empty() || d.description.empty() || sentDay(d.beginText).empty() || sentDay(d.endText).empty() ||
      (d.projectId.empty() && mode != 1)) {
    return "请填写完毕";
  }
  if (d.responsible.empty()) return "责任人不能为空！";
  if (d.approver.empty()) return "审批人不能为空！";
  return {};
}

nlohmann::json taskInfo(const TaskDraft& d) {
  const JoinedPersons responsible = perDic(d.responsible);
  const JoinedPersons approver = perDic(d.approver);
  // The two WorkFlowList entries carry no role, only their position tells them apart: responsible
  // persons first, approvers second. Followers go as login names alone.
  nlohmann::json info = {{"Bussinesstitle", d.name},
                         {"Bz", d.description},
                         {"BeginTime", sentDay(d.beginText)},
                         {"EndTime", sentDay(d.endText)},
                         {"Level", "1"},
                         {"CC", perDic(d.followers).username},
                         {"WorkFlowList",
                          nlohmann::json::array({{{"username", responsible.username}, {"cnname", responsible.cnname}},
                                                 {{"username", approver.username}, {"cnname", approver.cnname}}})}};
  // Without a project the key is left out rather than sent empty; the draft check lets that happen
  // in mode 1 only.
  if (!d.projectId.empty()) info["Project"] = d.projectId;
  return info;
}

std::string taskArchiveName(const std::string& taskName) { return utils::safeFileName(taskName + ".zip"); }

double taskTextRowHeight(const std::string& text, bool editable) {
  // An editable row's text view wraps inside its line padding, so the text
  // is measured at the width it really has there: measured at the full 200
  // points, a text just under that width would wrap in the view yet get a
  // one-line row, and its second line would be cut off.
  const double width = editable ? 200 - 2 * platform::ui::TextView::kLineFragmentPaddingPoints : 200;
  const double h = platform::ui::TextMeasurer::current()
                       ->boundingSize(text, platform::ui::Font::systemFont(18), platform::ui::Size{width, 1000})
                       .height;
  // A height of 22 gives the 44-point row and 40 gives 70. A height of 200 gives 230, which an
  // editable row cuts to 190.
  const double row = h > 34 ? h + 30 : 44;
  return editable ? std::min(row, 190.0) : row;
}

std::optional<std::pair<std::string, std::string>> taskRangeTexts(const std::string& range) {
  const std::string mark = "至";
  const size_t at = range.find(mark);
  if (at == std::string::npos) return std::nullopt;
  // The details write the range with blanks around "至".
  auto shown = [](std::string part) {
    const size_t first = part.find_first_not_of(' ');
    // Only blanks are trimmed: in " ab " the first kept position is 1 and the last 2, so two
    // characters remain. A part of nothing but blanks becomes empty.
    part = first == std::string::npos ? "" : part.substr(first, part.find_last_not_of(' ') - first + 1);
    // A part that is no such date is shown as it stands.
    return QZUtils::DateStringFromDateFormatToDateFormat(part, "yyyy-MM-dd", kShownDay).value_or(part);
  };
  return std::make_pair(shown(range.substr(0, at)), shown(range.substr(at + mark.size())));
}

}  // namespace office
