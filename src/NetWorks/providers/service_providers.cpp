/*
 * Fetches four kinds of service data and maps each answer to rows for the shared store. Each
 * provider follows the same path: a setParamList method keeps the parameters, refresh sends them,
 * and serverApi_FinishedSuccessed turns the "data" list into rows and hands them to storeRows. The
 * parameters must be kept before refresh, and some are written into the rows as well, so that the
 * later fetch finds them. The service list is the exception: in count-only mode it fills listDatas
 * and stores nothing.
 */
#include "NetWorks/providers/service_providers.h"

#include "platform/checked_numbers.h"

using T = networks::Attribute::Type;

namespace {

// Shared by the four constructors: whichever provider is created first registers all the entities,
// and the others find the work done.
std::once_flag g_service_entities;
void registerServiceEntities() {
  networks::registerEntitiesOnce(
      g_service_entities,
      {{"ServiceListEntity",
        {{"sid", T::Text}, {"iconurl", T::Text}, {"serviceResId", T::Text}, {"servicename", T::Text},
         {"enName", T::Text}, {"briefIntro", T::Text}, {"enBriefIntro", T::Text}, {"lastMsgTime", T::Double},
         {"count", T::Double}, {"urltype", T::Double}, {"url", T::Text}, {"downloadUrl", T::Text},
         {"containercode", T::Text}, {"orderNo", T::Double}, {"message", T::Text}, {"appcode", T::Text},
         {"employeeid", T::Text}, {"welcomeMsg", T::Text}}},
       {"ServiceMenuEntity",
        {{"sid", T::Text}, {"serviceResId", T::Text}, {"type", T::Double}, {"name", T::Text}, {"content", T::Text},
         {"url", T::Text}, {"submenus", T::Text}, {"appcode", T::Text}, {"msgcode", T::Text}}},
       {"ServiceIntroduceEntity",
        {{"serviceId", T::Text}, {"servicename", T::Text}, {"introduce", T::Text}, {"picurl", T::Text}}},
       {"MyFeedbackEntity",
        {{"fid", T::Text}, {"pid", T::Text}, {"vid", T::Text}, {"email", T::Text}, {"employeeid", T::Text},
         {"feedcode", T::Text}, {"content", T::Text}, {"datetime", T::Double}, {"replyStr", T::Text}}}});
}

// Milliseconds to seconds, 1500 to 1.5. A missing value stays empty instead of becoming 0, so
// callers can leave the field unset.
std::optional<double> secondsOf(const nlohmann::json& e, const std::string& key) {
  auto ms = networks::numberOf(e, key);
  return ms ? std::optional<double>(*ms / 1000.0) : std::nullopt;
}

// "2015-03-01 08:30:05.250" in Asia/Shanghai as seconds with the fraction;
// a text that does not read gives 0.
double feedbackSeconds(const std::string& text) {
  const std::optional<int64_t> whole = networks::shanghaiTimeMillis(text);
  if (!whole) return 0;
  double seconds = static_cast<double>(*whole) / 1000.0;
  const size_t dot = text.find('.');
  // The text from the dot on is read as a number of its own: ".250" gives 0.25, which is added to
  // the whole seconds. Without a dot nothing is added.
  if (dot != std::string::npos) seconds += platform::leadingNumber(text.substr(dot), 0.0);
  return seconds;
}

}  // namespace

// ---- service list

ServiceListDataProvider::ServiceListDataProvider() { registerServiceEntities(); }

// The answer depends on the kept parameters, so the mode has to be chosen before the entity name
// is used.
std::string ServiceListDataProvider::entityName() const { return countOnly() ? "" : "ServiceListEntity"; }

// Three containers keep their rows for 600 seconds; any other container, and a list without one,
// gets 0. With no container kept the comparisons are simply false.
double ServiceListDataProvider::expiredTime() const {
  if (countOnly()) return 0;
  const nlohmann::json c = keptValue("containercode");
  return c == "OAHOME" || c == "SERVICE" || c == "REPORT" ? 600.0 : 0;
}

// With no container kept, refresh takes its last branch and asks by employee alone.
void ServiceListDataProvider::setParamListWithEmployeeId(const std::string& employeeId) {
  keep({{"employeeid", employeeId}});
}

void ServiceListDataProvider::setParamListWithEmployeeIdContainerCode(const std::string& employeeId,
                                                                      const std::string& containerCode) {
  keep({{"employeeid", employeeId}, {"containercode", containerCode}});
}

// Keeping "takenumber" is what switches the provider to count-only mode, because countOnly() looks
// for the key and not at its value.
void ServiceListDataProvider::setParamListWithEmployeeIdContainerCodeTakeNumber(const std::string& employeeId,
                                                                                const std::string& containerCode,
                                                                                bool takeNumber) {
  keep({{"employeeid", employeeId}, {"containercode", containerCode}, {"takenumber", takeNumber}});
}

// Filters by the same two kept values that the success callback writes into each row, so one
// employee's or container's rows do not turn up in another's list. Only OAHOME is sorted by the
// server's order number; the rest go by update time.
std::shared_ptr<networks::FetchedResultsController> ServiceListDataProvider::customFetchedResultsController() {
  const bool home = keptValue("containercode") == "OAHOME";
  return fetchRows({{"containercode", "=", keptValue("containercode")}, {"employeeid", "=", keptValue("employeeid")}},
                   home ? "orderNo" : "updatetime", true);
}

void ServiceListDataProvider::refresh() {
  DataProvider::refresh();
  // Tested first because count-only parameters hold a container code too and would otherwise match
  // the next branch.
  if (countOnly()) {
    send("ServerServiceListApi", "setParamListWithEmployeeId:containerCode:takeNumber:",
         {kept("employeeid"), kept("containercode"), true});
  } else if (substitutionDictionary.contains("containercode")) {
    send("ServerServiceListApi", "setParamListWithEmployeeId:containerCode:",
         {kept("employeeid"), kept("containercode")});
  } else {
    send("ServerServiceListApi", "setParamListWithEmployeeid:", {kept("employeeid")});
  }
}

// Has two outcomes. Count-only mode builds plain structs and tells the delegate itself; list mode
// builds rows and leaves the rest to storeRows.
void ServiceListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json data = networks::arrayOf(networks::detail::answerOf(result), "data");
  if (countOnly()) {
    std::vector<ServiceListInfo> infos;
    for (const nlohmann::json& e : data) {
      ServiceListInfo i;
      i.sid = networks::textOf(e, "id");
      i.urltype = networks::numberOf(e, "appType");
      i.url = networks::textOf(e, "appUrl");
      i.downloadUrl = networks::textOf(e, "downloadUrl");
      i.iconurl = networks::textOf(e, "iconurl");
      // The server's "appcode" fills both serviceResId and appcode, here and in the stored rows.
      // serviceResId is the column the menu rows are also keyed by.
      i.serviceResId = networks::textOf(e, "appcode");
      i.servicename = networks::textOf(e, "serviceName");
      i.briefIntro = networks::textOf(e, "briefIntro");
      i.lastMsgTime = secondsOf(e, "lastMsgTime");
      i.count = networks::numberOf(e, "count");
      i.orderNo = networks::numberOf(e, "orderNo");
      i.message = networks::textOf(e, "message");
      i.appcode = networks::textOf(e, "appcode");
      i.updatetime = currentTime();
      // Left unset when no container is kept, since reading a string out of another JSON type
      // would throw.
      if (keptValue("containercode").is_string()) i.containercode = keptValue("containercode").get<std::string>();
      infos.push_back(std::move(i));
    }
    // Replaced in one step once the new list is complete, so counts from an earlier answer do not
    // linger. An empty answer leaves an empty list.
    listDatas = std::move(infos);
    safeDelegate_QuerySuccessed(this);
    return;
  }
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : data) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "sid", e, "id");
    networks::putText(row, "iconurl", e, "iconurl");
    networks::putText(row, "serviceResId", e, "appcode");
    networks::putText(row, "servicename", e, "serviceName");
    networks::putText(row, "enName", e, "enName");
    networks::putText(row, "briefIntro", e, "briefIntro");
    // The server spells this key with a small b, unlike the column. Keys are case-sensitive, so
    // the two spellings must stay different.
    networks::putText(row, "enBriefIntro", e, "enbriefIntro");
    if (auto s = secondsOf(e, "lastMsgTime")) row["lastMsgTime"] = *s;
    networks::putNumber(row, "count", e, "count");
    networks::putNumber(row, "urltype", e, "appType");
    networks::putText(row, "url", e, "appUrl");
    networks::putText(row, "downloadUrl", e, "downloadUrl");
    // Taken from the request, not from the answer: customFetchedResultsController filters on this
    // very value, and a row without it would not be found. The same holds for employeeid below.
    row["containercode"] = keptValue("containercode");
    networks::putNumber(row, "orderNo", e, "orderNo");
    networks::putText(row, "message", e, "message");
    networks::putText(row, "appcode", e, "appcode");
    row["employeeid"] = keptValue("employeeid");
    networks::putText(row, "welcomeMsg", e, "welcomeMsg");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- menu

ServiceMenuDataProvider::ServiceMenuDataProvider() { registerServiceEntities(); }

// The parameter is kept as "serviceresid" while the column is "serviceResId"; the fetch and the
// row mapping each translate between the two.
void ServiceMenuDataProvider::setParamListWithEmployeeidServiceResId(const std::string& employeeId,
                                                                     const std::string& serviceResId) {
  keep({{"employeeid", employeeId}, {"serviceresid", serviceResId}});
}

// Filters by service only. The rows carry no employee, so a service's cached menu is shared by
// whoever opens it.
std::shared_ptr<networks::FetchedResultsController> ServiceMenuDataProvider::customFetchedResultsController() {
  return fetchRows({{"serviceResId", "=", keptValue("serviceresid")}}, "updatetime", true);
}

void ServiceMenuDataProvider::refresh() {
  DataProvider::refresh();
  send("ServerServiceMenuApi", "setParamListWithEmployeeid:serviceResId:", {kept("employeeid"), kept("serviceresid")});
}

void ServiceMenuDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "sid", e, "id");
    // Written from the kept parameter because the fetch looks the menu up by it.
    row["serviceResId"] = keptValue("serviceresid");
    networks::putNumber(row, "type", e, "type");
    // These columns have the same name as the server's keys, so one loop copies them. The id and
    // the message code differ in name or case and are mapped singly.
    for (const char* key : {"name", "content", "url", "submenus", "appcode"}) networks::putText(row, key, e, key);
    networks::putText(row, "msgcode", e, "msgCode");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- introductions

ServerServiceIntroduceProvider::ServerServiceIntroduceProvider() { registerServiceEntities(); }

void ServerServiceIntroduceProvider::setParamListWithEmployeeid(const std::string& employeeId) {
  keep({{"employeeid", employeeId}});
}

// The employee goes only into the request; the stored introductions do not record whom they were
// fetched for.
void ServerServiceIntroduceProvider::refresh() {
  DataProvider::refresh();
  send("ServerServiceIntroduceApi", "setParamListWithEmployeeid:", {kept("employeeid")});
}

void ServerServiceIntroduceProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "serviceId", e, "id");
    // The server calls it "name" here, whereas the service list sends "serviceName"; both end up
    // in a servicename column.
    networks::putText(row, "servicename", e, "name");
    networks::putText(row, "introduce", e, "introduce");
    networks::putText(row, "picurl", e, "picurl");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- feedback

ServiceMyFeedbackProvider::ServiceMyFeedbackProvider() { registerServiceEntities(); }

// Both refresh and loadMore read this value, so it must be kept before either is called.
void ServiceMyFeedbackProvider::setParamListWithUserid(const std::string& employeeId) {
  keep({{"employeeid", employeeId}});
}

void ServiceMyFeedbackProvider::refresh() {
  DataProvider::refresh();
  send("ServerMyFeedbackApi", "setParamListWithUserid:", {kept("employeeid")});
}

// Sends the same request as refresh; the two differ only in the base-class call made first.
void ServiceMyFeedbackProvider::loadMore() {
  DataProvider::loadMore();
  send("ServerMyFeedbackApi", "setParamListWithUserid:", {kept("employeeid")});
}

// Maps each feedback entry to a row. Unlike the service list, the employee is taken from the
// answer and not from the kept parameter.
void ServiceMyFeedbackProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "fid", e, "id");
    for (const char* key : {"pid", "vid", "email", "content"}) networks::putText(row, key, e, key);
    networks::putText(row, "employeeid", e, "employeeId");
    networks::putText(row, "feedcode", e, "feedCode");
    // Always set: an entry whose creation time is missing or does not read is stored with 0 rather
    // than dropped. The server sends a Shanghai clock text here, not milliseconds, hence
    // feedbackSeconds instead of secondsOf.
    row["datetime"] = feedbackSeconds(networks::textOf(e, "createTime").value_or(""));
    // The replies arrive under "backList" and go into a single text column, so they stay part of
    // their feedback row.
    networks::putText(row, "replyStr", e, "backList");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}
