/*
 * Fetches people and units for the contact screens and stores them as rows. A setter keeps the
 * request's parameters, refresh() or loadMore() sends them, and the success callback turns the
 * answer into rows. The kept values are used again as the filter of the fetched results and are
 * written into each row, so the setter has to run before a fetch or a request. What a row is
 * stamped with and what the filter compares must stay the same, or stored rows are not found.
 */
#include "NetWorks/providers/contact_providers.h"
#include "platform/checked_numbers.h"

using T = networks::Attribute::Type;

namespace {

std::once_flag g_contact_entities;
// Each provider's constructor calls this, and the shared once_flag lets the entities be registered
// a single time. UserInfoEntity is the common attribute list plus "type"; SearchUserInfoEntity is
// the same list without it, which is why memberRows() can leave the type out.
void registerContactEntities() {
  std::vector<networks::Attribute> user = {
      {"username", T::Text}, {"orgName", T::Text}, {"jobName", T::Text}, {"employeeName", T::Text},
      {"tatolTask", T::Double}, {"unfinishTask", T::Double}, {"completedTask", T::Double},
      {"overDueTask", T::Double}, {"superOrgCode", T::Text}, {"isSelect", T::Double}};
  std::vector<networks::Attribute> withType = user;
  withType.push_back({"type", T::Double});
  networks::registerEntitiesOnce(
      g_contact_entities,
      {{"UserInfoEntity", withType},
       {"SearchUserInfoEntity", user},
       {"OrgInfoEntity",
        {{"orgCode", T::Text}, {"orgId", T::Text}, {"shortName", T::Text}, {"superOrgCode", T::Text},
         {"type", T::Double}}}});
}

}  // namespace

// ---- members of a unit

GetUserDataProvider::GetUserDataProvider() { registerContactEntities(); }

void GetUserDataProvider::setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType(
    const std::string& orgId, const std::string& userName, int32_t pageIndex, int32_t pageSize,
    int32_t memberRequestType) {
  keep({{"orgID", orgId}, {"username", userName}, {"pageindex", pageIndex}, {"pagesize", pageSize},
        {"MemberRequestType", memberRequestType}});
}

// Both conditions match values that memberRows() stamps on the rows: the unit asked for and the
// request type. With orgID "A1" and type 2, rows stored for "A1" with type 3 stay out.
std::shared_ptr<networks::FetchedResultsController> GetUserDataProvider::customFetchedResultsController() {
  return fetchRows({{"superOrgCode", "=", keptValue("orgID")}, {"type", "=", keptValue("MemberRequestType")}},
                   "updatetime", true);
}

// Shared by refresh() and loadMore(), here and in the search provider: the caller picks the action
// class and the page, while unit, name and page size come from the kept parameters.
void GetUserDataProvider::sendPage(const char* className, networks::Arg pageIndex) {
  send(className, "setParamListWithOrgCode:UserName:PageIndex:PageSize:",
       {kept("orgID"), kept("username"), std::move(pageIndex), kept("pagesize")});
}

void GetUserDataProvider::refresh() {
  DataProvider::refresh();
  sendPage("REZAServerGetUserApi", kept("pageindex"));
}

void GetUserDataProvider::loadMore() {
  DataProvider::loadMore();
  // The next page after the ones held, so a load-more never adds the same
  // members a second time.
  const nlohmann::json size = keptValue("pagesize");
  // A page size that is missing, not a number, zero or negative ends up as 1, so nextPageFor()
  // gets at least 1. A kept 20 stays 20; a kept 0 or -5 gives 1.
  const int32_t asked = size.is_number() ? platform::jsonInteger<int32_t>(size, 0) : 0;
  const int32_t pageSize = asked > 0 ? asked : 1;
  sendPage("REZAServerGetUserApi", nextPageFor(pageSize));
}

std::vector<nlohmann::json> GetUserDataProvider::memberRows(const ServerResult& result, bool withType) const {
  std::vector<nlohmann::json> rows;
  // The list sits under "Data" with a capital here, while the sub-unit and contact answers below
  // use "data"; JSON keys are case-sensitive, so the two are not interchangeable.
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "Data")) {
    nlohmann::json row = nlohmann::json::object();
    for (const char* key : {"username", "orgName", "jobName", "employeeName"}) networks::putText(row, key, e, key);
    // The counts change name on the way in: "all" 12, "unfinish" 5, "over" 7 and "overdue" 2
    // become tatolTask 12, unfinishTask 5, completedTask 7 and overDueTask 2. The attribute
    // spelling must match the registered entity.
    networks::putNumber(row, "tatolTask", e, "all");
    networks::putNumber(row, "unfinishTask", e, "unfinish");
    networks::putNumber(row, "completedTask", e, "over");
    networks::putNumber(row, "overDueTask", e, "overdue");
    // The unit comes from the request, not from the answer, so that the row meets the filter of
    // customFetchedResultsController().
    row["superOrgCode"] = keptValue("orgID");
    if (withType) row["type"] = keptValue("MemberRequestType");
    // The answer brings no selection mark; a row built from it starts as not selected.
    row["isSelect"] = 0;
    rows.push_back(std::move(row));
  }
  return rows;
}

void GetUserDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  storeRows(memberRows(result, true));
}

// ---- sub-units

GetSubOrgsDataProvider::GetSubOrgsDataProvider() { registerContactEntities(); }

void GetSubOrgsDataProvider::setParamListWithOrgCodeMemberRequestType(const std::string& orgCode,
                                                                      int32_t memberRequestType) {
  keep({{"orgCode", orgCode}, {"MemberRequestType", memberRequestType}});
}

std::shared_ptr<networks::FetchedResultsController> GetSubOrgsDataProvider::customFetchedResultsController() {
  return fetchRows({{"superOrgCode", "=", keptValue("orgCode")}, {"type", "=", keptValue("MemberRequestType")}},
                   "updatetime", true);
}

void GetSubOrgsDataProvider::refresh() {
  DataProvider::refresh();
  send("REZAServerGetSubOrgsApi", "setParamListWithOrgCode:", {kept("orgCode")});
}

// Units are stored under the parent that was asked for: superOrgCode is the kept orgCode, while
// the row's own orgCode comes from the answer. The answer's "orgID" is renamed to the attribute
// orgId.
void GetSubOrgsDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    networks::putText(row, "orgCode", e, "orgCode");
    networks::putText(row, "orgId", e, "orgID");
    networks::putText(row, "shortName", e, "shortName");
    row["superOrgCode"] = keptValue("orgCode");
    row["type"] = keptValue("MemberRequestType");
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- contacts of a unit

GetContactsByOrgCodeDataProvider::GetContactsByOrgCodeDataProvider() { registerContactEntities(); }

void GetContactsByOrgCodeDataProvider::setParamListWithOrgCode(const std::string& orgCode) {
  keep({{"orgCode", orgCode}});
}

// Filters by unit alone, since the setter keeps no request type and the rows stored below carry
// none.
std::shared_ptr<networks::FetchedResultsController>
GetContactsByOrgCodeDataProvider::customFetchedResultsController() {
  return fetchRows({{"superOrgCode", "=", keptValue("orgCode")}}, "updatetime", true);
}

void GetContactsByOrgCodeDataProvider::refresh() {
  DataProvider::refresh();
  send("REZAServerGetContactsByOrgCodeApi", "setParamListWithOrgCode:", {kept("orgCode")});
}

// Rows go into the same entity as the member list but hold no task counts and no type; only names,
// unit and selection mark are filled.
void GetContactsByOrgCodeDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  std::vector<nlohmann::json> rows;
  for (const nlohmann::json& e : networks::arrayOf(networks::detail::answerOf(result), "data")) {
    nlohmann::json row = nlohmann::json::object();
    for (const char* key : {"username", "orgName", "jobName", "employeeName"}) networks::putText(row, key, e, key);
    row["superOrgCode"] = keptValue("orgCode");
    row["isSelect"] = 0;
    rows.push_back(std::move(row));
  }
  storeRows(rows);
}

// ---- search

void SearchContactDataProvider::setParamListWithOrgIDUserNamePageIndexPageSize(const std::string& orgId,
                                                                               const std::string& userName,
                                                                               int32_t pageIndex, int32_t pageSize) {
  keep({{"orgID", orgId}, {"username", userName}, {"pageindex", pageIndex}, {"pagesize", pageSize}});
}

std::shared_ptr<networks::FetchedResultsController> SearchContactDataProvider::customFetchedResultsController() {
  return fetchRows({{"superOrgCode", "=", keptValue("orgID")}}, "updatetime", true);
}

void SearchContactDataProvider::refresh() {
  DataProvider::refresh();
  sendPage("REZAServerSearchContactApi", kept("pageindex"));
}

// Calls DataProvider::loadMore() directly instead of the parent class's version, which would send
// the member request as well. The page size gets the same floor of 1.
void SearchContactDataProvider::loadMore() {
  DataProvider::loadMore();
  const nlohmann::json size = keptValue("pagesize");
  const int32_t asked = size.is_number() ? platform::jsonInteger<int32_t>(size, 0) : 0;
  const int32_t pageSize = asked > 0 ? asked : 1;
  sendPage("REZAServerSearchContactApi", nextPageFor(pageSize));
}

void SearchContactDataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) {
  // False leaves "type" out, because SearchUserInfoEntity has no such attribute and the search
  // setter keeps no MemberRequestType.
  storeRows(memberRows(result, false));
}
