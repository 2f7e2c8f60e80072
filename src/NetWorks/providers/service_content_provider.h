// The conversation of one service account: every message is cached; the
// page shows them oldest first, built from the cache three at a time going
// back in time, with a time header above the first message after a gap of
// more than five minutes. Received messages are marked read on the server;
// the welcome message is stored once per employee and service.
//
// A message is stored by its code: a message that is already cached is
// replaced, never stored twice. Older pages follow the oldest shown message
// by (time, row id), so messages of equal time are neither skipped nor
// shown twice.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

namespace networks {
constexpr const char* kServiceListUpdateBadgeNotification = "NN_ServiceListUpadteBadge";
}

class ServiceContentDataProvider : public PortalDataProvider {
 public:
  ServiceContentDataProvider();
  std::string entityName() const override { return "ServiceContentListEntity"; }
  double expiredTime() const override { return 0; }

  void setParamListWithEmployeeidServiceResId(const std::string& employeeId, const std::string& serviceResId);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void loadMore() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  void autoInsertWelcomeMessage(const std::string& text);
  networks::ObjectPtr insertNewMessageWith(const nlohmann::json& message);
  void readMessageWithMsgCodes(const std::vector<std::string>& codes);
  void fetchDataFromCache();
  // A row made (or, for a cached code, refilled) from the message; not saved.
  networks::ObjectPtr handleMessageWithIsInsert(const nlohmann::json& message, bool isInsert);
  std::string getWelcomeMessageKey() const;

  std::vector<networks::ObjectPtr> needShowDatas;
  std::vector<bool> isShowMsgTimeDatas;
  std::shared_ptr<PortalApi> contentListApi;
  std::optional<double> oldMessageTime;
  bool isLoadMore = false;
  bool isDeletingRepeatEntity = false;

 private:
  void failed();
  std::optional<networks::FetchPosition> oldestShown_;
};
