/*
 * Loads a user's projects, one project's details and the projects of a task name into the portal
 * store, and sends a new project to the server. The list and the details keep their values, send,
 * turn the answer into rows and pass them to storeRows. The insert stores no rows and hands its
 * answer on in dic, while the task name lookup writes to the store itself. Fetches filter on kept
 * values, so these must be set first and stay the same until the answer has been handled.
 */
#include "NetWorks/providers/project_providers.h"

#include "NetWorks/portal_context.h"

using T = networks::Attribute::Type;

namespace {

// Page size of a name search; the other lists take theirs from pageSize().
constexpr int32_t kSearchPageSize = 50;

std::once_flag g_project_entities;
void registerProjectEntities() {
  // The list and details entities each copy these attributes and add one of their own, so a change
  // here reaches both.
  const std::vector<networks::Attribute> info = {
      {"taskName", T::Text}, {"projectId", T::Text}, {"begintime", T::Text}, {"endtime", T::Text},
      {"personliable", T::Text}, {"type", T::Double}, {"systemtime", T::Text}, {"projectProgress", T::Double},
      {"userId", T::Text}, {"bz", T::Text}, {"completed", T::Double}, {"createtime", T::Text},
      {"flag", T::Double}, {"overdue", T::Double}, {"showFlag", T::Double}, {"total", T::Double},
      {"unfinished", T::Double}};
  // The details also keep the project's level when the portal sends it.
  std::vector<networks::Attribute> details = info;
  details.push_back({"tasklevel", T::Double});
  std::vector<networks::Attribute> list = info;
  // The list's fetch filters on requestType, so the rows have to store it; the details fetch does
  // not use it.
  list.push_back({"requestType", T::Double});
  networks::registerEntitiesOnce(
      g_project_entities,
      {{"ProjectInfoEntity", list},
       {"ProjectDetailsEntity", details},
       {"ProjectListEntity",
        {{"taskname", T::Text}, {"uid", T::Text}, {"userid", T::Text}, {"creator", T::Text}, {"bz", T::Text},
         {"sspart", T::Text}, {"flag", T::Double}, {"showflag", T::Double}, {"entitystate", T::Double},
         {"entitykey", T::Text}, {"createTime", T::Text}}}});
}

// The 13 characters after the first six of "Createtime" ("/Date(1420070400000)/")
// are the creation time in milliseconds.
std::optional<double> creationMillis(const nlohmann::json& element) {
  const std::optional<std::string> text = networks::textOf(element, "Createtime");
  // 19 is 6 + 13, the length needed for a full cut; a shorter text gives no time. The example
  // above has 21 characters and yields 1420070400000.
  if (!text || text->size() < 19) return std::nullopt;
  // numberOf reads a member of an object, so the cut text is wrapped in one with a single key.
  return networks::numberOf(nlohmann::json{{"v", text->substr(6, 13)}}, "v");
}

}  // namespace

// ---- list

GetProjectDataProvider::GetProjectDataProvider() { registerProjectEntities(); }

void GetProjectDataProvider::setParamListWithUserIdProjectTypeGetProjectRequestTypeProjectName(
    const std::string& userId, int32_t projectType, int32_t requestType, const std::optional<std::string>& name) {
  // Without a name the null is dropped by keep(), and kept("projectname") then gives an empty Arg.
  keep({{"userid", userId}, {"type", projectType}, {"getProgetRequestType", requestType},
        {"projectname", name ? nlohmann::json(*name) : nlohmann::json()}});
}

void GetProjectDataProvider::setParamListWithUserIdProjectTypeGetProjectRequestType(const std::string& userId,
                                                                                   int32_t projectType,
                                                                                   int32_t requestType) {
  setParamListWithUserIdProjectTypeGetProjectRequestTypeProjectName(userId, projectType, requestType, std::nullopt);
}

std::shared_ptr<networks::FetchedResultsController> GetProjectDataProvider::customFetchedResultsController() {
  // The same project can be stored under several users, types and request types; the three
  // conditions keep these copies apart. updatetime holds the creation time here, so the newest
  // project comes first.
  return fetchRows({{"userId", "=", keptValue("userid")},
                    {"type", "=", keptValue("type")},
                    {"requestType", "=", keptValue("getProgetRequestType")}},
                   "updatetime", false);
}

// Type 0 has pages of 15; another type, or none kept, has 10. sendPage and loadMore have to agree
// on the size because nextPageFor divides by it: 30 rows held give page 3 at 15 but page 4 at 10.
int32_t GetProjectDataProvider::pageSize() const { return keptValue("type") == 0 ? 15 : 10; }

void GetProjectDataProvider::sendPage(int32_t page) {
  // page is not used in this branch, so it does not matter that loadMore works it out from
  // pageSize() and not from the search's 50.
  if (keptValue("getProgetRequestType") == 2) {
    // A name search has one page: load-more repeats it (and adds its rows).
    send("REZAServerGetProjectApi", "setParamListWithUserId:ProjectType:PageNum:PageSize:ProjectName:",
         {kept("userid"), kept("type"), 1, kSearchPageSize, kept("projectname")});
    return;
  }
  send("REZAServerGetProjectApi", "setParamListWithUserId:ProjectType:PageNum:PageSize:",
       {kept("userid"), kept("type"), page, pageSize()});
}

void GetProjectDataProvider::refresh() {
  DataProvider::refresh();
  sendPage(1);
}

void GetProjectDataProvider::loadMore() {
  DataProvider::loadMore();
  sendPage(nextPageFor(pageSize()));
}

void GetProjectDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "info")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "taskName", e, "TaskName");
    networks::putText(row, "projectId", e, "ID");
    // "Createtime" is used twice: as text for begintime here, and cut to a number for updatetime
    // below.
    networks::putText(row, "begintime", e, "Createtime");
    networks::putText(row, "endtime", e, "endtime");
    networks::putText(row, "personliable", e, "personliable");
    // The type, request type and user come from the kept values, not from the element, so that the
    // row meets the three conditions of the fetch.
    row["type"] = keptValue("type");
    networks::putText(row, "systemtime", e, "systemtime");
    row["requestType"] = keptValue("getProgetRequestType");
    networks::putNumber(row, "projectProgress", e, "progress");
    row["userId"] = keptValue("userid");
    // The creation time, or no stamp at all (such a row always counts as stale).
    row["updatetime"] = creationMillis(e) ? nlohmann::json(*creationMillis(e)) : nlohmann::json();
    rows.push_back(std::move(row));
  }
  // Each row already has an "updatetime" key, even if null, so storeRows adds no stamp of its own.
  storeRows(rows);
}

// ---- details

ProjectDetailsDataProvider::ProjectDetailsDataProvider() { registerProjectEntities(); }

void ProjectDetailsDataProvider::setParamListWithProjectId(const std::string& projectId) {
  keep({{"projectid", projectId}});
}

std::shared_ptr<networks::FetchedResultsController> ProjectDetailsDataProvider::customFetchedResultsController() {
  return fetchRows({{"projectId", "=", keptValue("projectid")}}, "updatetime", true);
}

void ProjectDetailsDataProvider::refresh() {
  DataProvider::refresh();
  // The user is the login name at the time of the call; it is not among the kept values, so the
  // setter needs just the project.
  send("REZAServerProjectDetailsApi", "setParamListWithProjectId:UserId:",
       {kept("projectid"), networks::PortalContext::current().loginName()});
}

void ProjectDetailsDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& a = networks::detail::answerOf(result);
  // The four counters and systemtime are read from the top level of the answer, the project's own
  // fields from "info".
  const nlohmann::json info = networks::dictionaryOf(a, "info");
  nlohmann::json row = nlohmann::json::object();
  for (const char* key : {"completed", "total", "unfinished", "overdue"}) networks::putNumber(row, key, a, key);
  networks::putText(row, "systemtime", a, "systemtime");
  networks::putText(row, "bz", info, "Bz");
  networks::putNumber(row, "flag", info, "Flag");
  networks::putNumber(row, "showFlag", info, "ShowFlag");
  networks::putText(row, "endtime", info, "endtime");
  networks::putText(row, "begintime", info, "begintime");
  networks::putNumber(row, "type", info, "type");
  networks::putText(row, "personliable", info, "personliable");
  networks::putText(row, "createtime", info, "Createtime");
  // The project's level, under the name the project record gives it, when
  // the portal sends it.
  networks::putNumber(row, "tasklevel", info, "tasklevel");
  // The fetch filters on this id, so it is taken from the request; the row can be found even when
  // the answer names no id.
  row["projectId"] = keptValue("projectid");
  // The answer is kept too: a caller can tell one without the project's
  // "info" from one that holds it.
  dic = a;
  // storeRows reports success, so dic has to be set before it for the delegate to read the answer
  // then.
  storeRows({row});
}

// ---- insert

void InsertProjectDataProvider::setParamListWithUserIdProject(const std::string& userId, const std::string& project) {
  keep({{"userid", userId}, {"project", project}});
}

void InsertProjectDataProvider::refresh() {
  DataProvider::refresh();
  send("REZAServerInsertProjectApi", "setParamListWithUserId:Project:", {kept("userid"), kept("project")});
}

void InsertProjectDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  // The answer is kept: it may name the project the server saved ("ID").
  dic = networks::detail::answerOf(result);
  // No rows are stored, so success is reported directly instead of through storeRows. dic is set
  // first because the delegate may read it during this call.
  safeDelegate_QuerySuccessed(this);
}

// ---- belong-to

BelongToProjectDataProvider::BelongToProjectDataProvider() { registerProjectEntities(); }

std::shared_ptr<networks::FetchedResultsController> BelongToProjectDataProvider::customFetchedResultsController() {
  networks::FetchRequest r;
  r.entity = "ProjectListEntity";
  // The request is built by hand and sets neither sort key nor limit, so the defaults of
  // FetchRequest apply.
  r.predicate = {{"taskname", "=", keptValue("TaskName")}};
  auto c = std::make_shared<networks::FetchedResultsController>(r, this);
  c->performFetch();
  return c;
}

void BelongToProjectDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  // From here the method does the work of storeRows itself: clear, create, save, read again,
  // report. Clearing must come first, since the new rows can match the same filter as the old
  // ones.
  clearOldData();
  networks::PortalStore& store = networks::PortalStore::shared();
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "rows")) {
    nlohmann::json row = nlohmann::json::object();
    // The one attribute the fetch filters on comes from the element, so a row is listed when the
    // server's TaskName equals the kept one.
    networks::putText(row, "taskname", e, "TaskName");
    networks::putText(row, "uid", e, "ID");
    row["userid"] = keptValue("userid");
    networks::putText(row, "creator", e, "Creator");
    networks::putText(row, "bz", e, "Bz");
    networks::putText(row, "sspart", e, "sspart");
    networks::putNumber(row, "flag", e, "Flag");
    networks::putNumber(row, "showflag", e, "ShowFlag");
    networks::putNumber(row, "entitystate", e, "EntityState");
    networks::putText(row, "entitykey", e, "EntityKey");
    networks::putText(row, "createTime", e, "Createtime");
    // The stamp is the plain clock value, without the rising step of storeRows, so rows of one
    // answer may share it. The fetch above does not ask for an order by it.
    row["updatetime"] = currentTime();
    store.createObject("ProjectListEntity", std::move(row));
  }
  store.save();
  // allDatas is read again before the report so that the delegate finds the new rows in it.
  updateAllDatas();
  safeDelegate_QuerySuccessed(this);
}
