/*
 * Answers project and member requests on top of a ready-made fixture answer. ProjectBook::answer
 * picks the case by the end of the path: a project record goes to insert, which checks it and
 * writes a row into projects_, while the details, list and people cases build on the fixture. Both
 * details and addCreated read the rows insert wrote, so a change to the row's fields touches all
 * three. Rows live in memory only, and a refusal is an ordinary answer with status 1 and a
 * message.
 */
#include "portal-server/project_book.h"

#include <cstdio>

namespace portalserver {
namespace {

bool bookPathEndsWith(const std::string& s, const std::string& suffix) {
  // The size test must come first: the subtraction is unsigned and would wrap for a path shorter
  // than the suffix.
  return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string bookField(const std::multimap<std::string, std::string>& params, const std::string& key) {
  auto it = params.find(key);
  return it == params.end() ? std::string() : it->second;
}

// Reads a text or number field as text, so an ID sent as 12 and one kept as "12" compare equal. A
// missing field, or one of another kind, gives the empty text.
std::string bookTextOf(const nlohmann::json& j, const char* key) {
  if (!j.contains(key)) return {};
  const nlohmann::json& v = j[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return {};
}

nlohmann::json bookRefusal(const std::string& msg) { return {{"status", 1}, {"msg", msg}}; }

// "2026-9-5" (the project record's end day) as milliseconds of that day's
// midnight in the portal's zone (UTC+8); -1 when it is no such day.
int64_t bookDayMillis(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The %c catches anything after the day: "2026-9-5" fills three fields and passes, "2026-9-5x"
  // fills four and is refused.
  if (std::sscanf(text.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return -1;
  if (y < 1970 || m < 1 || m > 12 || d < 1 || d > 31) return -1;
  // Days from the civil date (proleptic Gregorian).
  const int yy = y - (m <= 2 ? 1 : 0);
  // Years are counted from March, which puts a leap day at the end of the year, and in eras of 400
  // years or 146097 days. For 2026-9-5 era is 5, yoe 26, doy 184 + 4 = 188 and doe 9684, which
  // makes days 20701 and the result 1788537600000.
  const int era = yy / 400;
  const int yoe = yy - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
  return days * 86400000LL - 8 * 3600000LL;
}

// The fixture details answer of a listed project; null when it lists none.
nlohmann::json fixtureDetails(const nlohmann::json& fixtures, const std::string& id) {
  if (!fixtures.is_object() || !fixtures.contains("m/projectDetails.do")) return nullptr;
  const nlohmann::json& details = fixtures["m/projectDetails.do"];
  if (!details.contains("$pages") || !details["$pages"].contains("answers")) return nullptr;
  const nlohmann::json& answers = details["$pages"]["answers"];
  if (!answers.contains(id) || !answers[id].is_object()) return nullptr;
  return answers[id];
}

}  // namespace

nlohmann::json ProjectBook::answer(const std::string& path, const std::multimap<std::string, std::string>& params,
                                   nlohmann::json fixture, int64_t nowMillis, const nlohmann::json& fixtures) {
  // The insert's address: the "m" segment of its action class, then its
  // keyword "m/insterProject.do"; the same keyword under any other path is
  // no action of this server.
  if (bookPathEndsWith(path, "/m/m/insterProject.do")) return insert(params, nowMillis, fixtures);
  if (bookPathEndsWith(path, "projectDetails.do")) {
    // A created or saved project's details are what was sent for it last.
    const std::string id = bookField(params, "projectid");
    for (const auto& kept : projects_) {
      // Kept rows have a non-empty ID, so a request without projectid matches none and gets the
      // fixture.
      if (bookTextOf(kept, "ID") == id) return details(kept, fixture, nowMillis);
    }
    return fixture;
  }
  // The full address was tested first, so only the keyword under another path gets here; with the
  // two tests swapped, no project could be inserted.
  if (bookPathEndsWith(path, "insterProject.do")) return bookRefusal("无此操作");
  if (bookPathEndsWith(path, "projectcount.do")) {
    addCreated(fixture, params);
    return fixture;
  }
  if (bookPathEndsWith(path, "getUser.do")) {
    const std::string name = bookField(params, "username");
    // Without a name the member list goes out whole. Otherwise a person stays when the name is
    // part of either field, matched byte for byte, so upper and lower case differ.
    if (!name.empty() && fixture.is_object() && fixture.contains("Data") && fixture["Data"].is_array()) {
      nlohmann::json found = nlohmann::json::array();
      for (const auto& person : fixture["Data"]) {
        if (bookTextOf(person, "employeeName").find(name) != std::string::npos ||
            bookTextOf(person, "username").find(name) != std::string::npos) {
          found.push_back(person);
        }
      }
      fixture["Data"] = std::move(found);
    }
    return fixture;
  }
  return fixture;
}

// Builds the answer from the kept row and takes only the four task counts from the fixture. A
// count is 0 when the fixture's status is not 0 or the count is missing. A field the row lacks,
// such as a begintime that was never sent, is left out of info.
nlohmann::json ProjectBook::details(const nlohmann::json& kept, const nlohmann::json& fixture, int64_t nowMillis) {
  nlohmann::json answer = {{"status", 0}, {"msg", "ok"}, {"systemtime", std::to_string(nowMillis)}};
  // The task counts are the listed project's; a created project has no tasks yet.
  const bool listed = fixture.is_object() && fixture.value("status", 1) == 0;
  for (const char* key : {"completed", "total", "unfinished", "overdue"}) {
    answer[key] = listed && fixture.contains(key) ? fixture[key] : nlohmann::json(0);
  }
  nlohmann::json info = nlohmann::json::object();
  for (const char* key : {"Bz", "Flag", "ShowFlag", "endtime", "begintime", "type", "personliable", "Createtime"}) {
    if (kept.contains(key)) info[key] = kept[key];
  }
  answer["info"] = std::move(info);
  return answer;
}

// Checks run before anything is stored, so a refused record leaves projects_ and nextId_ as they
// were. An accepted one replaces the kept row with its ID, adds a saved version of a fixture
// project, or, with no ID, becomes a new project.
nlohmann::json ProjectBook::insert(const std::multimap<std::string, std::string>& params, int64_t nowMillis,
                                   const nlohmann::json& fixtures) {
  if (bookField(params, "userid").empty()) return bookRefusal("用户未登录");
  // With exceptions switched off, unreadable or empty text gives a discarded value, which is no
  // object and is refused next.
  const nlohmann::json project = nlohmann::json::parse(bookField(params, "project"), nullptr, false);
  if (!project.is_object()) return bookRefusal("项目数据不合法");
  const std::string name = bookTextOf(project, "TaskName");
  if (name.empty()) return bookRefusal("项目名称不能为空");
  if (bookTextOf(project, "personliable").empty()) return bookRefusal("责任人不能为空");
  const nlohmann::json type = project.value("type", nlohmann::json());
  // The kind is tested first because get<int> would throw on null or text. The text "1" is refused
  // too; only the integers 1 and 3 pass.
  if (!type.is_number_integer() || (type.get<int>() != 1 && type.get<int>() != 3)) return bookRefusal("项目类型不合法");
  const int64_t end = bookDayMillis(bookTextOf(project, "endtime"));
  if (end < 0) return bookRefusal("节点时间不合法");
  if (project.contains("TaskList") && !project["TaskList"].is_array()) return bookRefusal("项目数据不合法");
  // The start day, when given, is kept beside the moment of creation.
  int64_t begin = -1;
  if (project.contains("begintime")) {
    begin = bookDayMillis(bookTextOf(project, "begintime"));
    if (begin < 0) return bookRefusal("开始时间不合法");
  }

  nlohmann::json row = {{"TaskName", name},
                        {"Createtime", "/Date(" + std::to_string(nowMillis) + ")/"},
                        {"endtime", std::to_string(end)},
                        {"personliable", bookTextOf(project, "personliable")},
                        {"systemtime", std::to_string(nowMillis)},
                        {"progress", 0},
                        {"type", type},
                        {"Bz", bookTextOf(project, "Bz")},
                        {"Flag", project.value("Flag", nlohmann::json(0))},
                        {"ShowFlag", project.value("ShowFlag", nlohmann::json(0))}};
  if (begin >= 0) row["begintime"] = std::to_string(begin);
  const std::string id = bookTextOf(project, "ID");
  if (!id.empty()) {
    for (auto& kept : projects_) {
      if (bookTextOf(kept, "ID") != id) continue;
      row["ID"] = id;
      // Taken from the old row before that is overwritten, so saving again does not change the
      // moment of creation.
      row["Createtime"] = kept["Createtime"];
      kept = row;
      return {{"status", 0}, {"msg", "项目已保存"}, {"ID", id}};
    }
    // A listed project of the fixtures is saved in place too: the book
    // keeps its new version, which lists and details show from then on.
    const nlohmann::json listed = fixtureDetails(fixtures, id);
    if (listed.is_null()) return bookRefusal("项目不存在");
    row["ID"] = id;
    if (listed.contains("info") && listed["info"].is_object() && listed["info"].contains("Createtime")) {
      row["Createtime"] = listed["info"]["Createtime"];
    }
    row["listed"] = true;
    projects_.push_back(row);
    return {{"status", 0}, {"msg", "项目已保存"}, {"ID", id}};
  }
  // The first ID is "new-1", the next "new-2"; saving under an existing ID uses up no number.
  row["ID"] = "new-" + std::to_string(nextId_++);
  projects_.push_back(row);
  return {{"status", 0}, {"msg", "ok"}, {"ID", row["ID"]}};
}

// Rebuilds info in two passes: the created projects of the asked type, newest first, then the
// fixture's rows in their own order. Later pages stay as they are, so created projects do not show
// up again there.
void ProjectBook::addCreated(nlohmann::json& list, const std::multimap<std::string, std::string>& params) const {
  if (!list.is_object()) return;
  const std::string page = bookField(params, "pagenum");
  if (!page.empty() && page != "1") return;
  const std::string type = bookField(params, "type");
  nlohmann::json info = list.contains("info") && list["info"].is_array() ? list["info"] : nlohmann::json::array();
  // Takes the row by value, so erasing fields here leaves the kept row whole for details.
  auto listRow = [](nlohmann::json row) {
    for (const char* key : {"type", "Bz", "Flag", "ShowFlag", "listed"}) row.erase(key);
    return row;
  };
  nlohmann::json created = nlohmann::json::array();
  for (auto it = projects_.rbegin(); it != projects_.rend(); ++it) {
    // The type is kept as an integer and asked for as text, so 3 is dumped to "3" for the
    // comparison. A request without type matches no created project.
    if ((*it)["type"].dump() != type || it->contains("listed")) continue;
    created.push_back(listRow(*it));
  }
  // A saved listed project keeps its place, in its new version.
  for (auto& row : info) {
    nlohmann::json shown = row;
    for (const auto& kept : projects_) {
      if (kept.contains("listed") && bookTextOf(kept, "ID") == bookTextOf(row, "ID")) shown = listRow(kept);
    }
    created.push_back(std::move(shown));
  }
  list["info"] = std::move(created);
}

}  // namespace portalserver
