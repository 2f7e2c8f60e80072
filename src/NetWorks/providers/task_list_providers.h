// The task board (one list per user and board kind), the tasks of one
// project under a filter (the all-tasks filter pages both ways), and the
// detail of one task, which goes whole into the shared disk cache under
// "Skey_DetailTaskDic" where the detail screen reads it.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

namespace networks {
constexpr const char* kDetailTaskCacheKey = "Skey_DetailTaskDic";
}

class TaskListDataProvider : public PortalDataProvider {
 public:
  TaskListDataProvider();
  std::string entityName() const override { return "TaskListEntity"; }
  double expiredTime() const override { return 600; }
  // The whereresult argument is not kept: the request always gets "".
  void setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult(const std::string& userId, const std::string& pagenum,
                                                                const std::string& pagesize, int32_t taskType,
                                                                const std::string& whereresult);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;

 private:
  void sendPage(networks::Arg page);
};

class GetTaskFromProjectDataProvider : public PortalDataProvider {
 public:
  GetTaskFromProjectDataProvider();
  std::string entityName() const override { return "TaskInfoForProjectEntity"; }
  double expiredTime() const override { return 1; }
  void setParamListWithUserIdProjectIdRequestProjectType(const std::string& userId, const std::string& projectId,
                                                         int32_t requestProjectType);
  void resetRefresh();
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  int32_t refreshPageNum = 0;
  int32_t loadMorePageNum = 0;
  // Shared by every instance for the life of the process.
  static bool firstRefreshSent;

 private:
  void undoCounters();
  bool firstRefreshPending_ = false;  // the request out is the first all-tasks refresh
};

class DetailTaskDataProvider : public PortalDataProvider {
 public:
  DetailTaskDataProvider();
  std::string entityName() const override { return "DetailTaskEntity"; }
  double expiredTime() const override { return 3600; }
  void setParamListWithTaskIdUserName(const std::string& taskId, const std::string& userName);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};
