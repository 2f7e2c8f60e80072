/*
 * Answers task requests and remembers what they create. TaskBook::answer checks an upload or a new
 * task and, once it passes, files it in accessories_ or tasks_. The other methods read that state:
 * details and addCreated show the tasks again, and refuseProjectTasks compares attachment
 * addresses with the paths given out. From answer, no value means the request is not answered
 * here; from refuseProjectTasks, it means there is nothing to refuse.
 */
#include "portal-server/task_book.h"

#include <algorithm>
#include <cstdio>

#include "portal-server/task_reports.h"

namespace portalserver {
namespace {

bool taskPathEndsWith(const std::string& s, const std::string& suffix) {
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string taskParam(const std::multimap<std::string, std::string>& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

std::string taskText(const nlohmann::json& j, const char* key) {
  if (!j.is_object() || !j.contains(key)) return {};
  const nlohmann::json& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return {};
}

nlohmann::json taskRefusal(const std::string& msg) { return {{"status", 1}, {"msg", msg}}; }

// "2026-3-10" as the milliseconds of 18:00 that day in the portal's zone
// (UTC+8); nothing when it is no such day.
std::optional<int64_t> taskDayMillis(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return std::nullopt;
  // January and February count as the last months of the year before. For 2026-1-10 yy is 2025,
  // doy 306 + 9 = 315 and days 20463.
  const int yy = y - (m <= 2 ? 1 : 0);
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
  // Back 8 hours from UTC to the zone's midnight, then on by 18: 2026-3-10 is day 20522 and gives
  // 1773136800000.
  return days * 86400000LL - 8 * 3600000LL + 18 * 3600000LL;
}

// The name of a project id in the fixtures (any object with that "ID").
std::string projectNameIn(const nlohmann::json& j, const std::string& id) {
  if (j.is_object()) {
    // An object with the ID but no TaskName does not end the search; its members are searched too.
    if (taskText(j, "ID") == id && j.contains("TaskName")) return taskText(j, "TaskName");
    for (const auto& [k, v] : j.items()) {
      // Depth first, and the first name that is not empty wins. An id found nowhere gives the
      // empty text.
      std::string found = projectNameIn(v, id);
      if (!found.empty()) return found;
    }
  } else if (j.is_array()) {
    for (const auto& v : j) {
      std::string found = projectNameIn(v, id);
      if (!found.empty()) return found;
    }
  }
  return {};
}

}  // namespace

// The cases are tried in turn: upload, details, then the two insert forms, which share their
// checks. The number counters move only once a request has passed, so refusals leave no gaps in
// the numbering.
std::optional<nlohmann::json> TaskBook::answer(const std::string& path,
                                               const std::multimap<std::string, std::string>& params,
                                               const std::map<std::string, FilePart>& parts, const std::string& baseUrl,
                                               int64_t nowMillis, const nlohmann::json& fixtures,
                                               std::map<std::string, std::string>& servedFiles) {
  if (taskPathEndsWith(path, "addTaskAccessory.do")) {
    if (taskParam(params, "userInfo").empty()) return taskRefusal("用户未登录");
    auto part = parts.find("document");
    if (part == parts.end()) return taskRefusal("附件无效");
    const auto entries = zipEntryNames(part->second.bytes);
    // Bytes that do not open as a zip give no list, so that is tested before the list is searched.
    // The name must match whole: "sub/document.json" does not count.
    if (!entries || std::find(entries->begin(), entries->end(), "document.json") == entries->end()) {
      return taskRefusal("附件无效");
    }
    const std::string served = "/files/accessory-" + std::to_string(nextAccessory_++) + ".zip";
    // The same path goes to both places: servedFiles holds the bytes, and accessories_ is what
    // refuseProjectTasks looks in. Neither includes baseUrl, which is added only to the address
    // sent back.
    servedFiles[served] = part->second.bytes;
    accessories_.insert(served);
    return nlohmann::json{{"status", 0}, {"msg", "ok"}, {"download_url", baseUrl + served}};
  }
  if (taskPathEndsWith(path, "getTaskInfo.do")) return details(taskParam(params, "taskid"));
  // "taskInsertAddFile.do" does not end in "taskInsert.do", so each form needs its own test.
  const bool withFile = taskPathEndsWith(path, "taskInsertAddFile.do");
  if (!withFile && !taskPathEndsWith(path, "taskInsert.do")) return std::nullopt;
  if (taskParam(params, "userid").empty()) return taskRefusal("用户未登录");
  const nlohmann::json info = nlohmann::json::parse(taskParam(params, "taskinfo"), nullptr, false);
  if (!info.is_object()) return taskRefusal("任务数据不合法");
  const std::string title = taskText(info, "Bussinesstitle");
  if (title.empty()) return taskRefusal("任务名称不能为空");
  const auto begin = taskDayMillis(taskText(info, "BeginTime"));
  const auto end = taskDayMillis(taskText(info, "EndTime"));
  if (!begin || !end) return taskRefusal("任务时间不合法");
  const nlohmann::json flow = info.value("WorkFlowList", nlohmann::json());
  // There must be exactly two steps before flow[0], the person in charge, and flow[1], the
  // approver, can be read by index.
  if (!flow.is_array() || flow.size() != 2) return taskRefusal("任务数据不合法");
  if (taskText(flow[0], "username").empty()) return taskRefusal("责任人不能为空");
  if (taskText(flow[1], "username").empty()) return taskRefusal("审批人不能为空");
  if (withFile) {
    auto part = parts.find("filename");
    if (part == parts.end()) return taskRefusal("附件无效");
    const auto entries = zipEntryNames(part->second.bytes);
    if (!entries || std::find(entries->begin(), entries->end(), "document.json") == entries->end()) {
      return taskRefusal("附件无效");
    }
  }
  const std::string project = taskText(info, "Project");
  // Whole days left, cut towards zero: an end 33 hours ahead gives 1, one 12 hours past gives 0
  // and one 36 hours past gives -1.
  const int64_t days = (*end - nowMillis) / 86400000LL;
  // The row has to be in board form, since addCreated puts it on the board as it stands. An
  // unknown project leaves TaskName empty but does not stop the task.
  nlohmann::json row = {{"ID", "new-task-" + std::to_string(nextTask_++)},
                        {"TaskName", project.empty() ? "" : projectNameIn(fixtures, project)},
                        {"Progress", "0"},
                        {"state", "待填报"},
                        {"BeginTime", "/Date(" + std::to_string(*begin) + ")/"},
                        {"EndTime", "/Date(" + std::to_string(*end) + ")/"},
                        {"ItemName", title},
                        {"Itemlevel", taskText(info, "Level")},
                        {"overDay", days},
                        {"taskCode", ""},
                        {"type", "1"},
                        {"laststate", "0"},
                        {"personliable", taskText(flow[0], "cnname")}};
  tasks_.push_back(row);
  return nlohmann::json{{"status", 0}, {"msg", "ok"}, {"ID", row["ID"]}};
}

std::optional<nlohmann::json> TaskBook::details(const std::string& id) const {
  for (const auto& row : tasks_) {
    if (taskText(row, "ID") != id) continue;
    // A new task: to be filled in by its person in charge, nothing done yet.
    auto dated = [&](const char* key) {
      std::string t = taskText(row, key);
      // Swaps the six characters "/Date(" for "/Day(", the form datesFromToday writes out as a day
      // even in the middle of a text, as in the joined period below. "/Date(1773136800000)/" can
      // then be shown as 2026-03-10.
      if (t.rfind("/Date(", 0) == 0) t.replace(0, 6, "/Day(");
      return t;
    };
    const std::string who = taskText(row, "personliable");
    return nlohmann::json{
        {"status", 0},
        {"msg", "ok"},
        {"info",
         {{{"Targetname", "事项名称"}, {"Targetvalue", taskText(row, "ItemName")}},
          {{"Targetname", "所属项目"}, {"Targetvalue", taskText(row, "TaskName")}},
          {{"Targetname", "任务起止时间"}, {"Targetvalue", dated("BeginTime") + " 至 " + dated("EndTime")}}}},
        {"Processinginformation", nlohmann::json::array()},
        {"Workflowui", nlohmann::json::array({{{"CurrNode", "填报"}, {"List", nlohmann::json::array()}}})},
        {"ButtonData",
         {{"BtnFillOver", 1}, {"BtnSubmit", 1}, {"BtnBack", "0"}, {"BtnConfirm", 0}, {"BtnPigeonhole", 0}, {"BtnCanal", 1}}},
        {"filler", who + ","},
        {"cc", ""}};
  }
  return std::nullopt;
}

// Puts the created tasks before the board's own rows, newest first. A later page, or a book
// without tasks, leaves the board untouched; a board object without a data array gets one.
void TaskBook::addCreated(nlohmann::json& board, const std::multimap<std::string, std::string>& params) const {
  if (!board.is_object() || tasks_.empty()) return;
  const std::string page = taskParam(params, "pagenum");
  if (!page.empty() && page != "1") return;
  nlohmann::json rows = nlohmann::json::array();
  for (auto it = tasks_.rbegin(); it != tasks_.rend(); ++it) rows.push_back(*it);
  if (board.contains("data") && board["data"].is_array()) {
    for (const auto& r : board["data"]) rows.push_back(r);
  }
  board["data"] = std::move(rows);
}

std::optional<nlohmann::json> TaskBook::refuseProjectTasks(const std::multimap<std::string, std::string>& params,
                                                           const std::string& baseUrl) const {
  const nlohmann::json project = nlohmann::json::parse(taskParam(params, "project"), nullptr, false);
  // A record that cannot be read, or whose TaskList is missing or no array, is not refused here;
  // ProjectBook::insert has its own checks of the record's shape.
  if (!project.is_object() || !project.contains("TaskList") || !project["TaskList"].is_array()) return std::nullopt;
  for (const auto& task : project["TaskList"]) {
    const std::string file = taskText(task, "filepath");
    if (file.empty()) continue;
    // The prefix test must come first, as substr throws when file is shorter than baseUrl. What
    // remains must be a path given out, such as "/files/accessory-1.zip"; another file under
    // baseUrl is refused.
    const bool ours = file.rfind(baseUrl, 0) == 0 && accessories_.count(file.substr(baseUrl.size())) > 0;
    if (!ours) return taskRefusal("任务附件未上传");
  }
  return std::nullopt;
}

}  // namespace portalserver
