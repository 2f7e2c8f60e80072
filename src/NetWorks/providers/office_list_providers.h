// The office home, approvals and notices lists, the report list and the
// function entries of a container. The approvals, notices and reports
// answers also carry the office counts ("count", "appcode"), which go to the
// office counts receiver before the rows are stored. Each page keeps its own
// copy of the rows, told apart by "pageview".
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

class OaApproveListDataProvider : public PortalDataProvider {
 public:
  OaApproveListDataProvider();
  std::string entityName() const override { return "OaApproveEntity"; }
  double expiredTime() const override { return 180.0; }
  void setParamListWithEmployeeIdAndDatetimeTypePageview(const std::string& employeeId, double datetime,
                                                         int32_t type, int32_t pageview);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 private:
  void sendFrom(int32_t start);
};

class OaNoticeDataProvider : public PortalDataProvider {
 public:
  OaNoticeDataProvider();
  std::string entityName() const override { return "OaNoticeEntity"; }
  double expiredTime() const override { return 180.0; }
  void setParamListWithEmployeeIdTypePagetype(const std::string& employeeId, int32_t type, int32_t pageview);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 private:
  void sendPage(int32_t page);
};

class ReportListDataProvider : public PortalDataProvider {
 public:
  ReportListDataProvider();
  std::string entityName() const override { return "ReportEntity"; }
  double expiredTime() const override { return 180.0; }
  void setParamListWithUseridPageview(const std::string& userId, int32_t pageview);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 private:
  void sendFrom(int32_t start);
};

class FunListDataProvider : public PortalDataProvider {
 public:
  FunListDataProvider();
  std::string entityName() const override { return "FunctionListEntity"; }
  double expiredTime() const override { return 0; }
  void setParamListWithEmployeeIdContainercode(const std::string& employeeId, const std::string& containerCode);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};
