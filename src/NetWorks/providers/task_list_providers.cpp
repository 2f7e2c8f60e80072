/*
 * Fetches task lists and task details, turning server answers into stored rows or a cache entry. A
 * setter keeps the request values, refresh or loadMore sends them, and the success handler stamps
 * the same kept values on the rows so that the fetch filters find them again. The board and the
 * project list share one element-to-row mapping and one attribute list. The project list also runs
 * two page counters, which move when a request is sent and are moved back when it fails. The
 * detail answer goes to the disk cache and yields no rows.
 */
#include "NetWorks/providers/task_list_providers.h"

#include "NetWorks/providers/disk_cache.h"
#include "platform/checked_numbers.h"

using T = networks::Attribute::Type;

namespace {

// Used just to work out the next page in loadMore. The page size the board asks the server for is
// the kept "pagesize", which does not follow this constant.
constexpr int32_t kBoardPageDivisor = 10;
// Serves both as the requested size and as the divisor for the next page, so the two stay in step.
constexpr int32_t kProjectTaskPageSize = 10;

// The columns shared by the board and project entities. The names have to match the keys that
// taskRow writes; "days" is the one number among them, which is why taskRow uses putNumber for it.
std::vector<networks::Attribute> taskAttributes() {
  return {{"taskname", T::Text}, {"tomorrow", T::Text}, {"progress", T::Text}, {"state", T::Text},
          {"begintime", T::Text}, {"endtime", T::Text}, {"uid", T::Text}, {"userid", T::Text},
          {"itemname", T::Text}, {"itemlevel", T::Text}, {"days", T::Double}, {"taskCode", T::Text},
          {"type", T::Text}, {"lastState", T::Text}, {"personliable", T::Text}};
}

// Shared by the three constructors, so whichever provider is built first registers the three
// entities.
std::once_flag g_task_list_entities;
void registerTaskListEntities() {
  std::vector<networks::Attribute> board = taskAttributes();
  // taskType is Text because the board keeps its kind as text, whereas requestProjectType is a
  // number, as the project setter keeps it.
  board.insert(board.end(), {{"taskType", T::Text}, {"projectid", T::Text}, {"requestProjectType", T::Double},
                             {"overDay", T::Double}});
  std::vector<networks::Attribute> project = taskAttributes();
  project.insert(project.end(), {{"projectid", T::Text}, {"requestProjectType", T::Double}, {"overDay", T::Double}});
  networks::registerEntitiesOnce(
      g_task_list_entities,
      {{"TaskListEntity", board},
       {"TaskInfoForProjectEntity", project},
       {"DetailTaskEntity", {{"buttonData", T::Text}, {"commentsinformation", T::Text},
                             {"processinginformation", T::Text}, {"workflowui", T::Text},
                             {"info", T::Text}, {"currentEndtime", T::Text}}}});
}

// "data", or "rows" when "data" gives no element.
nlohmann::json taskElements(const nlohmann::json& answer) {
  // An empty "data" array counts the same as a missing one, so {"data": [], "rows": [r1]} yields
  // r1.
  nlohmann::json rows = networks::arrayOf(answer, "data");
  if (rows.empty()) rows = networks::arrayOf(answer, "rows");
  return rows;
}

// Builds a row from three sources: the element e, the answer around it for "tomorrow", which is
// thus the same in every row of one answer, and the caller's user id. The columns that tell lists
// apart, such as taskType or projectid, are added by the caller.
nlohmann::json taskRow(const nlohmann::json& e, const nlohmann::json& answer, const nlohmann::json& userId) {
  nlohmann::json row = nlohmann::json::object();
  networks::putText(row, "taskname", e, "TaskName");
  networks::putText(row, "tomorrow", answer, "tomorrow");
  networks::putText(row, "progress", e, "Progress");
  networks::putText(row, "state", e, "state");
  networks::putText(row, "begintime", e, "BeginTime");
  networks::putText(row, "endtime", e, "EndTime");
  networks::putText(row, "uid", e, "ID");
  row["userid"] = userId;
  networks::putText(row, "itemname", e, "ItemName");
  networks::putText(row, "itemlevel", e, "Itemlevel");
  // The server's overDay lands in the "days" column; this function does not write the entity's own
  // overDay column.
  networks::putNumber(row, "days", e, "overDay");
  networks::putText(row, "taskCode", e, "taskCode");
  networks::putText(row, "type", e, "type");
  networks::putText(row, "lastState", e, "laststate");
  networks::putText(row, "personliable", e, "personliable");
  return row;
}

}  // namespace

// ---- the board

TaskListDataProvider::TaskListDataProvider() { registerTaskListEntities(); }

// The kind is kept as text, 3 as "3", to match the Text column the fetch filter compares it with.
// sendPage turns it back into a number.
void TaskListDataProvider::setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult(
    const std::string& userId, const std::string& pagenum, const std::string& pagesize, int32_t taskType,
    const std::string&) {
  keep({{"userid", userId}, {"pagenum", pagenum}, {"pagesize", pagesize}, {"taskType", std::to_string(taskType)},
        {"whereresult", ""}});
}

std::shared_ptr<networks::FetchedResultsController> TaskListDataProvider::customFetchedResultsController() {
  return fetchRows({{"userid", "=", keptValue("userid")}, {"taskType", "=", keptValue("taskType")}}, "updatetime",
                   true);
}

// Shared by refresh and loadMore, which differ just in the page. The kept kind "3" goes out as the
// integer 3; if no text is kept, an empty Arg is sent instead.
void TaskListDataProvider::sendPage(networks::Arg page) {
  const nlohmann::json kind = keptValue("taskType");
  networks::Arg kindArg =
      kind.is_string() ? networks::Arg(static_cast<int64_t>(platform::leadingInteger<long long>(kind.get<std::string>(), 0LL)))
                       : networks::Arg();
  send("REZAServerTaskListApi", "setParamListWithUserID:pagenum:pagesize:taskType:whereresult:",
       {kept("userid"), std::move(page), kept("pagesize"), kindArg, ""});
}

void TaskListDataProvider::refresh() {
  DataProvider::refresh();
  sendPage(kept("pagenum"));
}

void TaskListDataProvider::loadMore() {
  DataProvider::loadMore();
  // Sent as text, because the page that refresh sends is kept as text too.
  sendPage(std::to_string(nextPageFor(kBoardPageDivisor)));
}

void TaskListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = networks::detail::answerOf(result);
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : taskElements(answer)) {
    nlohmann::json row = taskRow(e, answer, keptValue("userid"));
    // Without this stamp the rows would not match the taskType filter of
    // customFetchedResultsController. The kept value is read when the answer arrives, not when the
    // request was sent.
    row["taskType"] = keptValue("taskType");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- tasks of a project

bool GetTaskFromProjectDataProvider::firstRefreshSent = false;

GetTaskFromProjectDataProvider::GetTaskFromProjectDataProvider() { registerTaskListEntities(); }

void GetTaskFromProjectDataProvider::setParamListWithUserIdProjectIdRequestProjectType(const std::string& userId,
                                                                                       const std::string& projectId,
                                                                                       int32_t requestProjectType) {
  keep({{"userid", userId}, {"projectid", projectId}, {"requestProjectType", requestProjectType}});
}

// Starts the all-tasks paging afresh and has to come before its first refresh, as the counters
// start at 0 in a new object. The flag is static, so a reset through one instance holds for the
// others as well.
void GetTaskFromProjectDataProvider::resetRefresh() {
  refreshPageNum = 1;
  loadMorePageNum = 1;
  firstRefreshSent = false;
}

std::shared_ptr<networks::FetchedResultsController> GetTaskFromProjectDataProvider::customFetchedResultsController() {
  return fetchRows({{"projectid", "=", keptValue("projectid")},
                    {"requestProjectType", "=", keptValue("requestProjectType")}},
                   "updatetime", true);
}

// With filter 1, the first refresh after a reset asks for sort 1, page 1 and moves loadMorePageNum
// from 1 to 2, so loadMore goes on with page 2. The next refresh asks for sort -1, page 1 and
// moves refreshPageNum to 2. Other filters ask for page 1 each time and leave the counters alone.
void GetTaskFromProjectDataProvider::refresh() {
  DataProvider::refresh();
  firstRefreshPending_ = false;
  if (keptValue("requestProjectType") == 1) {
    const char* setter = "setParamListWithUserId:ProjectId:Sort:PageNum:PageSize:";
    if (!firstRefreshSent) {
      send("REZAServerGetTaskFromProjectApi", setter,
           {kept("userid"), kept("projectid"), "1", refreshPageNum, kProjectTaskPageSize});
      firstRefreshSent = true;
      // Remembers which kind of request is out, because a failure of this one has to undo a
      // different set of changes than a later refresh.
      firstRefreshPending_ = true;
      ++loadMorePageNum;
    } else {
      send("REZAServerGetTaskFromProjectApi", setter,
           {kept("userid"), kept("projectid"), "-1", refreshPageNum, kProjectTaskPageSize});
      ++refreshPageNum;
    }
    return;
  }
  send("REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:RequestProjectType:PageNum:PageSize:",
       {kept("userid"), kept("projectid"), kept("requestProjectType"), 1, kProjectTaskPageSize});
}

// The all-tasks filter continues in sort 1 with its own counter, while other filters take the page
// from nextPageFor.
void GetTaskFromProjectDataProvider::loadMore() {
  DataProvider::loadMore();
  firstRefreshPending_ = false;
  if (keptValue("requestProjectType") == 1) {
    send("REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:Sort:PageNum:PageSize:",
         {kept("userid"), kept("projectid"), "1", loadMorePageNum, kProjectTaskPageSize});
    // Moved on at sending and not at the answer, so a failure has to take it back in undoCounters.
    ++loadMorePageNum;
    return;
  }
  send("REZAServerGetTaskFromProjectApi", "setParamListWithUserId:ProjectId:RequestProjectType:PageNum:PageSize:",
       {kept("userid"), kept("projectid"), kept("requestProjectType"), nextPageFor(kProjectTaskPageSize),
        kProjectTaskPageSize});
}

void GetTaskFromProjectDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = networks::detail::answerOf(result);
  // True for filters other than 1. For filter 1 it depends on refreshPageNum still being 1: the
  // first refresh leaves it there, while the following one raises it to 2 before its answer comes,
  // which gives false.
  const bool replace = keptValue("requestProjectType") != 1 || (firstRefreshSent && refreshPageNum == 1);
  firstRefreshPending_ = false;
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : taskElements(answer)) {
    nlohmann::json row = taskRow(e, answer, keptValue("userid"));
    row["projectid"] = keptValue("projectid");
    row["requestProjectType"] = keptValue("requestProjectType");
    rows.push_back(std::move(row));
  }
  // Only the first all-tasks answer after a reset replaces what is held;
  // later pages of either direction add to it. A refresh stays a refresh
  // otherwise: the delegate hears so, and the cache is trimmed after it.
  storeRows(rows, replace);
}

void GetTaskFromProjectDataProvider::undoCounters() {
  if (firstRefreshPending_) {
    // Undo exactly what the first all-tasks refresh did, so the retry asks
    // for sort 1, page 1 again.
    firstRefreshSent = false;
    // The first refresh raised loadMorePageNum and not refreshPageNum, so 2 goes back to 1 here.
    --loadMorePageNum;
  } else if (isRefresh) {
    // An all-tasks refresh that asked for page 3 left the counter at 4; this brings it back to 3,
    // so the retry asks for the same page.
    --refreshPageNum;
  } else {
    --loadMorePageNum;
  }
  firstRefreshPending_ = false;
}

// The counters go back before the base class handles the failure, so whatever it sets off already
// sees the page to ask for again.
void GetTaskFromProjectDataProvider::serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) {
  undoCounters();
  PortalDataProvider::serverApi_FinishedFailed(api, result);
}

// The second way a request can fail; it needs the same undo, or the page that never arrived would
// be skipped.
void GetTaskFromProjectDataProvider::serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) {
  undoCounters();
  PortalDataProvider::serverApi_RequestFailed(api, error);
}

// ---- detail

DetailTaskDataProvider::DetailTaskDataProvider() { registerTaskListEntities(); }

void DetailTaskDataProvider::setParamListWithTaskIdUserName(const std::string& taskId, const std::string& userName) {
  keep({{"taskid", taskId}, {"username", userName}});
}

// The task id is compared with the currentEndtime column, as the entity has no column for an id.
// The success handler adds no rows for this filter to find.
std::shared_ptr<networks::FetchedResultsController> DetailTaskDataProvider::customFetchedResultsController() {
  return fetchRows({{"currentEndtime", "=", keptValue("taskid")}}, "updatetime", true);
}

void DetailTaskDataProvider::refresh() {
  DataProvider::refresh();
  send("REZAServerDetailTaskApi", "setParamListWithTaskId:UserName:", {kept("taskid"), kept("username")});
}

void DetailTaskDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  // The key is fixed and holds no task id, so the details of different tasks share one cache
  // entry.
  networks::DiskCache::sharedCache().setObjectForKey(networks::detail::answerOf(result), networks::kDetailTaskCacheKey);
  // The detail lives in the disk cache only; a row per answer that nothing
  // reads would only grow the entity, so none is added.
  storeRows({});
}
