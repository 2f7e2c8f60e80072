/*
 * Fetches approvals, notices, reports and a container's function entries from the portal and keeps
 * them as stored rows for the lists to read. A setter keeps the request values, refresh and
 * loadMore send them with a position or page, and serverApi_FinishedSuccessed turns the answer
 * into rows for storeRows. The kept values serve the request, the tags on new rows and the filter
 * of customFetchedResultsController. The setter must therefore run before a refresh or a fetch,
 * and the values must stay those of the request until its answer has been handled.
 */
#include "NetWorks/providers/office_list_providers.h"

#include <cmath>

#include "NetWorks/providers/portal_hooks.h"
#include "Utils/string_helpers.h"
#include "platform/checked_numbers.h"

using networks::Attribute;
using networks::Condition;
using T = networks::Attribute::Type;

namespace {

constexpr int32_t kApprovePageSize = 20;
constexpr int32_t kNoticePageSize = 10;
constexpr int32_t kReportPageSize = 20;

// One flag serves the four constructors below, so the first provider built registers the four
// entities together and later ones find the work done.
std::once_flag g_office_list_entities;
void registerOfficeListEntities() {
  networks::registerEntitiesOnce(
      g_office_list_entities,
      {{"OaApproveEntity",
        {{"oaid", T::Text}, {"type", T::Double}, {"title", T::Text}, {"isread", T::Double},
         {"allowmobile", T::Text}, {"datetime", T::Double}, {"source", T::Text}, {"sourcename", T::Text},
         {"initiator", T::Text}, {"receiver", T::Text}, {"url", T::Text}, {"pageview", T::Double},
         {"requesttype", T::Text}, {"taskcode", T::Text}, {"taskid", T::Text}, {"employeeid", T::Text}}},
       {"OaNoticeEntity",
        {{"onid", T::Text}, {"type", T::Double}, {"title", T::Text}, {"isread", T::Double},
         {"datetime", T::Double}, {"source", T::Text}, {"url", T::Text}, {"pageview", T::Double},
         {"employeeid", T::Text}}},
       {"ReportEntity",
        {{"isread", T::Double}, {"rid", T::Text}, {"source", T::Text}, {"time", T::Double}, {"title", T::Text},
         {"url", T::Text}, {"pageview", T::Double}, {"userid", T::Text}}},
       {"FunctionListEntity",
        {{"fid", T::Text}, {"title", T::Text}, {"url", T::Text}, {"picurl", T::Text}, {"urltype", T::Double},
         {"orderno", T::Text}, {"containercode", T::Text}, {"serviceResId", T::Text},
         {"lastMsgTime", T::Double}, {"count", T::Double}, {"content", T::Text}}}});
}

// Milliseconds of the answer as seconds with their fraction.
void putSeconds(nlohmann::json& row, const std::string& attribute, const nlohmann::json& element,
                const std::string& key) {
  // 1420070400500 becomes 1420070400.5. Without a readable number the attribute is left out of the
  // row rather than set to 0.
  if (auto ms = networks::numberOf(element, key)) row[attribute] = *ms / 1000.0;
}

// The answer's count cut to an integer; missing or unreadable is 0.
int32_t countOf(const nlohmann::json& answer) {
  const std::optional<double> n = networks::numberOf(answer, "count");
  return n ? platform::checkedInteger<int32_t>(*n, 0) : 0;
}


}  // namespace

// ---- approvals

OaApproveListDataProvider::OaApproveListDataProvider() { registerOfficeListEntities(); }

void OaApproveListDataProvider::setParamListWithEmployeeIdAndDatetimeTypePageview(const std::string& employeeId,
                                                                                  double datetime, int32_t type,
                                                                                  int32_t pageview) {
  // keep() replaces the former set, so nothing of an earlier request remains. The page is kept as
  // "AppPageView" but stored on rows as "pageview"; code that builds filters or rows has to pair
  // the two names.
  keep({{"employeeid", employeeId}, {"datetime", datetime}, {"type", type}, {"AppPageView", pageview}});
}

std::shared_ptr<networks::FetchedResultsController> OaApproveListDataProvider::customFetchedResultsController() {
  std::vector<Condition> where = {{"pageview", "=", keptValue("AppPageView")},
                                  {"employeeid", "=", keptValue("employeeid")}};
  // Page 2 mixes the types: its filter has just page and employee, while page 1 with type 0 has
  // three conditions. The kept type still goes out with the request.
  if (keptValue("AppPageView") != 2) where.push_back({"type", "=", keptValue("type")});
  return fetchRows(std::move(where), "datetime", false);
}

// start is a row position counted from 1, not a page number.
void OaApproveListDataProvider::sendFrom(int32_t start) {
  const nlohmann::json datetime = keptValue("datetime");
  // datetime is kept as a double, which kept() would send as text with six decimals, such as
  // 1420070400.000000. It is read as an integer here instead; when that gives nothing, or the
  // value is not a number, an empty Arg goes out.
  const std::optional<int64_t> whole =
      datetime.is_number() ? platform::jsonInteger<int64_t>(datetime) : std::nullopt;
  networks::Arg seconds = whole ? networks::Arg(*whole) : networks::Arg();
  send("ServerOaApproveListApi", "setParamListWithEmployeeId:andDatetime:type:start:num:",
       {kept("employeeid"), seconds, kept("type"), start, kApprovePageSize});
}

void OaApproveListDataProvider::refresh() {
  DataProvider::refresh();
  sendFrom(1);
}

void OaApproveListDataProvider::loadMore() {
  DataProvider::loadMore();
  // The position follows from the rows held: with 20 rows in allDatas the request starts at 21.
  sendFrom(static_cast<int32_t>(allDatas.size()) + 1);
}

void OaApproveListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = networks::detail::answerOf(result);
  // The page's old rows go first: whoever hears of the new count reads the
  // list without them.
  clearOldData();
  // Only an answer for type 1 updates the approvals code and count; for another type the receiver
  // keeps what it has. A type that was not kept is null, which does not equal 1.
  if (keptValue("type") == 1) {
    auto& counts = networks::OfficeCountsReceiver::current();
    counts.setOaAppCode(utils::trimWhiteSpace(networks::textOf(answer, "appcode").value_or("")));
    counts.setOaNumber(countOf(answer));
  }
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(answer, "data")) {
    nlohmann::json row = nlohmann::json::object();
    // The task id is stored twice: as "oaid" here and under its own name in the loop below.
    networks::putText(row, "oaid", e, "taskid");
    // The type comes from the element, not from the request, so the type condition of the fetch is
    // tested against what the server sent.
    networks::putNumber(row, "type", e, "type");
    networks::putText(row, "title", e, "title");
    networks::putNumber(row, "isread", e, "isread");
    networks::putText(row, "allowmobile", e, "allowmobile");
    putSeconds(row, "datetime", e, "datetime");
    for (const char* key : {"source", "sourcename", "initiator", "receiver", "url", "requesttype", "taskcode",
                            "taskid"}) {
      networks::putText(row, key, e, key);
    }
    // These two tags repeat the conditions of customFetchedResultsController; without them the row
    // would be stored but not listed.
    row["pageview"] = keptValue("AppPageView");
    row["employeeid"] = keptValue("employeeid");
    rows.push_back(std::move(row));
  }
  // This reports success to the delegate, so the counts are set before it and are already new when
  // the delegate reacts.
  storeRows(rows);
}

// ---- notices

OaNoticeDataProvider::OaNoticeDataProvider() { registerOfficeListEntities(); }

void OaNoticeDataProvider::setParamListWithEmployeeIdTypePagetype(const std::string& employeeId, int32_t type,
                                                                  int32_t pageview) {
  keep({{"employeeid", employeeId}, {"type", type}, {"AppPageView", pageview}});
}

std::shared_ptr<networks::FetchedResultsController> OaNoticeDataProvider::customFetchedResultsController() {
  // Unlike approvals, the type is a condition on every page here.
  return fetchRows({{"type", "=", keptValue("type")},
                    {"pageview", "=", keptValue("AppPageView")},
                    {"employeeid", "=", keptValue("employeeid")}},
                   "datetime", false);
}

// The value passed as start is a page number here, counted from 1, whereas approvals and reports
// pass a row position.
void OaNoticeDataProvider::sendPage(int32_t page) {
  send("ServerOaNoticeApi", "setParamListWithEmployeeid:type:start:num:",
       {kept("employeeid"), kept("type"), page, kNoticePageSize});
}

void OaNoticeDataProvider::refresh() {
  DataProvider::refresh();
  sendPage(1);
}

void OaNoticeDataProvider::loadMore() {
  DataProvider::loadMore();
  // With 10 rows held this asks for page 2; with 11 the third page is next, since a page that has
  // been started counts as read.
  sendPage(nextPageFor(kNoticePageSize));
}

void OaNoticeDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = networks::detail::answerOf(result);
  clearOldData();
  // Notices update their count under type 0, approvals under type 1.
  if (keptValue("type") == 0) {
    auto& counts = networks::OfficeCountsReceiver::current();
    counts.setNoticeAppCode(networks::textOf(answer, "appcode").value_or(""));
    counts.setNoticeNumber(countOf(answer));
  }
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(answer, "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "onid", e, "id");
    // The element's own type is not read; the kept one is written so that the type condition of
    // the fetch finds the row.
    row["type"] = keptValue("type");
    networks::putText(row, "title", e, "docsubject");
    networks::putNumber(row, "isread", e, "isread");
    putSeconds(row, "datetime", e, "datetime");
    networks::putText(row, "source", e, "source");
    networks::putText(row, "url", e, "url");
    row["pageview"] = keptValue("AppPageView");
    row["employeeid"] = keptValue("employeeid");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- reports

ReportListDataProvider::ReportListDataProvider() { registerOfficeListEntities(); }

void ReportListDataProvider::setParamListWithUseridPageview(const std::string& userId, int32_t pageview) {
  keep({{"userid", userId}, {"AppPageView", pageview}});
}

std::shared_ptr<networks::FetchedResultsController> ReportListDataProvider::customFetchedResultsController() {
  return fetchRows({{"pageview", "=", keptValue("AppPageView")}, {"userid", "=", keptValue("userid")}}, "time",
                   false);
}

void ReportListDataProvider::sendFrom(int32_t start) {
  // The action's setter takes start and num for its selector, yet sends
  // neither (the catalogue drops them); the position still travels in its
  // own keys so that a server can page.
  send("ServerReportListApi", "setParamListWithUserid:start:num:", {kept("userid"), start, kReportPageSize},
       {{"start", std::to_string(start)}, {"num", std::to_string(kReportPageSize)}});
}

void ReportListDataProvider::refresh() {
  DataProvider::refresh();
  // Report positions count from 0: the first request starts at 0 and, with 20 rows held, the next
  // starts at 20, not at 21 as for approvals.
  sendFrom(0);
}

void ReportListDataProvider::loadMore() {
  DataProvider::loadMore();
  sendFrom(static_cast<int32_t>(allDatas.size()));
}

void ReportListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  const nlohmann::json& answer = networks::detail::answerOf(result);
  clearOldData();
  // Reports have no type to test, so each successful answer sets the code and count. An answer
  // without them sets an empty code and 0.
  auto& counts = networks::OfficeCountsReceiver::current();
  counts.setReportAppCode(networks::textOf(answer, "appcode").value_or(""));
  counts.setReportNumber(countOf(answer));
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(answer, "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putNumber(row, "isread", e, "isread");
    networks::putText(row, "rid", e, "reportid");
    networks::putText(row, "source", e, "fromsys");
    // "time" is the sort key of the fetch, so this date decides the row's place in the list.
    putSeconds(row, "time", e, "reportdate");
    networks::putText(row, "title", e, "title");
    networks::putText(row, "url", e, "url");
    row["pageview"] = keptValue("AppPageView");
    row["userid"] = keptValue("userid");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- function entries

FunListDataProvider::FunListDataProvider() { registerOfficeListEntities(); }

void FunListDataProvider::setParamListWithEmployeeIdContainercode(const std::string& employeeId,
                                                                  const std::string& containerCode) {
  keep({{"employeeid", employeeId}, {"containercode", containerCode}});
}

std::shared_ptr<networks::FetchedResultsController> FunListDataProvider::customFetchedResultsController() {
  // The rows carry no date from the answer, so their order comes from the stamps storeRows gives
  // them. The stamps rise and the fetch is descending: an answer of A, B, C reads back as C, B, A.
  // "orderno" is stored but plays no part in this.
  return fetchRows({{"containercode", "=", keptValue("containercode")}}, "updatetime", false);
}

void FunListDataProvider::refresh() {
  DataProvider::refresh();
  send("ServerFunListApi", "setParamListWithEmployeeId:containercode:", {kept("employeeid"), kept("containercode")});
}

// The list comes in one answer, with no position or page to work out, and the counts receiver is
// not touched.
void FunListDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "fid", e, "id");
    for (const char* key : {"title", "url", "picurl", "orderno"}) networks::putText(row, key, e, key);
    networks::putNumber(row, "urltype", e, "urltype");
    // The one condition of the fetch reads this tag, which keeps containers apart within the
    // entity. The employee id goes out with the request but is not written to the row.
    row["containercode"] = keptValue("containercode");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}
