// The service hall: the services of one container (cached in list mode;
// with their unread counts, in memory only, in count-only mode), a service
// account's menu, the service introductions and the user's feedback with
// its replies.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

// One service of a count-only answer.
struct ServiceListInfo {
  std::optional<std::string> sid, iconurl, serviceResId, servicename, briefIntro, url, downloadUrl, containercode,
      message, appcode;
  std::optional<double> lastMsgTime, count, updatetime, urltype, orderNo;
};

class ServiceListDataProvider : public PortalDataProvider {
 public:
  ServiceListDataProvider();
  // Count-only mode names no entity, so it never holds cached rows.
  std::string entityName() const override;
  double expiredTime() const override;
  void setParamListWithEmployeeId(const std::string& employeeId);
  void setParamListWithEmployeeIdContainerCode(const std::string& employeeId, const std::string& containerCode);
  void setParamListWithEmployeeIdContainerCodeTakeNumber(const std::string& employeeId,
                                                         const std::string& containerCode, bool takeNumber);
  bool countOnly() const { return substitutionDictionary.contains("takenumber"); }
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

  std::vector<ServiceListInfo> listDatas;
  // The cached rows in display order (the same list as allDatas).
  const std::vector<networks::ObjectPtr>& sortedDatas() const { return allDatas; }
};

class ServiceMenuDataProvider : public PortalDataProvider {
 public:
  ServiceMenuDataProvider();
  std::string entityName() const override { return "ServiceMenuEntity"; }
  double expiredTime() const override { return 0; }
  void setParamListWithEmployeeidServiceResId(const std::string& employeeId, const std::string& serviceResId);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class ServerServiceIntroduceProvider : public PortalDataProvider {
 public:
  ServerServiceIntroduceProvider();
  std::string entityName() const override { return "ServiceIntroduceEntity"; }
  double expiredTime() const override { return 0; }
  void setParamListWithEmployeeid(const std::string& employeeId);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class ServiceMyFeedbackProvider : public PortalDataProvider {
 public:
  ServiceMyFeedbackProvider();
  std::string entityName() const override { return "MyFeedbackEntity"; }
  double expiredTime() const override { return 0; }
  void setParamListWithUserid(const std::string& employeeId);
  void refresh() override;
  // No page can be named: the request is sent again and its rows added.
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};
