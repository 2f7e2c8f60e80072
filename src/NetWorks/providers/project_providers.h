// The user's projects of one type (listed or searched by name), one
// project's details and task counts (for the details screen and the edit
// form), creating a project, and the belong-to list that nothing creates.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

class GetProjectDataProvider : public PortalDataProvider {
 public:
  GetProjectDataProvider();
  std::string entityName() const override { return "ProjectInfoEntity"; }
  double expiredTime() const override { return 600; }
  void setParamListWithUserIdProjectTypeGetProjectRequestTypeProjectName(const std::string& userId,
                                                                         int32_t projectType, int32_t requestType,
                                                                         const std::optional<std::string>& name);
  void setParamListWithUserIdProjectTypeGetProjectRequestType(const std::string& userId, int32_t projectType,
                                                              int32_t requestType);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 private:
  int32_t pageSize() const;
  void sendPage(int32_t page);
};

class ProjectDetailsDataProvider : public PortalDataProvider {
 public:
  ProjectDetailsDataProvider();
  std::string entityName() const override { return "ProjectDetailsEntity"; }
  double expiredTime() const override { return 1; }
  void setParamListWithProjectId(const std::string& projectId);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

// The same details for the edit form.
class EditProjectDataProvider : public ProjectDetailsDataProvider {};

class InsertProjectDataProvider : public PortalDataProvider {
 public:
  double expiredTime() const override { return 1; }
  void setParamListWithUserIdProject(const std::string& userId, const std::string& project);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

// Nothing creates it and its request side is empty; only its row storing
// is complete.
class BelongToProjectDataProvider : public GetProjectDataProvider {
 public:
  BelongToProjectDataProvider();
  void setParamListWithUserIdProjectIdProjectType(const std::string&, const std::string&, int32_t) {}
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override { DataProvider::refresh(); }
  void loadMore() override { DataProvider::loadMore(); }
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};
