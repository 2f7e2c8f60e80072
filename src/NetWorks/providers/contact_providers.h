// The member screens' people and units: members of a unit with their task
// counts, sub-units, contacts of a unit, and a member search. The member
// request type (2 statistics, 3 picker) keeps the two screens' rows apart.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

// Members of one unit, a page at a time. Call the setter first: the filter, the request and the
// stamped rows read the values it keeps. It also serves as base of the member search, which reuses
// its paging request and row building.
class GetUserDataProvider : public PortalDataProvider {
 public:
  GetUserDataProvider();
  std::string entityName() const override { return "UserInfoEntity"; }
  double expiredTime() const override { return 3600; }
  void setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType(const std::string& orgId,
                                                                       const std::string& userName,
                                                                       int32_t pageIndex, int32_t pageSize,
                                                                       int32_t memberRequestType);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 protected:
  // className names the catalogue action; it must be one that has the setter with org code, user
  // name, page index and page size.
  void sendPage(const char* className, networks::Arg pageIndex);
  // withType must be true for UserInfoEntity rows that are looked up by request type, and false
  // for an entity without that attribute.
  std::vector<nlohmann::json> memberRows(const ServerResult& result, bool withType) const;
};

// Direct sub-units of orgCode, stored with that code as their parent. The request type goes into
// the rows and the filter but is not sent to the server.
class GetSubOrgsDataProvider : public PortalDataProvider {
 public:
  GetSubOrgsDataProvider();
  std::string entityName() const override { return "OrgInfoEntity"; }
  double expiredTime() const override { return 3600; }
  void setParamListWithOrgCodeMemberRequestType(const std::string& orgCode, int32_t memberRequestType);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

// Contacts of a unit, fetched whole without paging, so there is no loadMore() here. Shares
// UserInfoEntity with GetUserDataProvider.
class GetContactsByOrgCodeDataProvider : public PortalDataProvider {
 public:
  GetContactsByOrgCodeDataProvider();
  std::string entityName() const override { return "UserInfoEntity"; }
  double expiredTime() const override { return 3600; }
  void setParamListWithOrgCode(const std::string& orgCode);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

// Has no constructor of its own: the base constructor registers the entities. Results go to a
// separate entity, which keeps them out of the member lists, and expire after 1 where the base has
// 3600.
class SearchContactDataProvider : public GetUserDataProvider {
 public:
  std::string entityName() const override { return "SearchUserInfoEntity"; }
  double expiredTime() const override { return 1; }
  void setParamListWithOrgIDUserNamePageIndexPageSize(const std::string& orgId, const std::string& userName,
                                                      int32_t pageIndex, int32_t pageSize);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class FileSearchContactDataProvider : public DataProvider {
 public:
  void setParamListWithKeyWordAndType(const std::string&, int32_t) {}
};
