// The home screens' content: the background picture by type (day "1",
// night "0"), the start-up advert, the news list, the current newspaper
// issue, and the signed-in user's profile (written into the account, no
// rows of its own). None of them pages: loadMore sends nothing.
#pragma once

#include "NetWorks/providers/portal_data_provider.h"

class HomeImageDataProvider : public PortalDataProvider {
 public:
  HomeImageDataProvider();
  std::string entityName() const override { return "HomeImageEntity"; }
  double expiredTime() const override { return 5.0; }
  void setParamWithType(const std::string& type);
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override;
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class AdvertiseListProvider : public PortalDataProvider {
 public:
  AdvertiseListProvider();
  std::string entityName() const override { return "AdvertisementEntity"; }
  double expiredTime() const override { return 0; }
  // The resolution is not kept: every request carries the device's anyway.
  void setAdvertiseListWithTypeResolution(int32_t type, const std::string& resolution);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class NewsListDataProvider : public PortalDataProvider {
 public:
  NewsListDataProvider();
  std::string entityName() const override { return "NewsEntity"; }
  double expiredTime() const override { return 86400.0; }
  void setParamListWithEmployeeId(const std::optional<std::string>& employeeId);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class NewsPaperDataProvider : public PortalDataProvider {
 public:
  NewsPaperDataProvider();
  std::string entityName() const override { return "NewsPaperEntity"; }
  double expiredTime() const override { return 0; }
  void setParam();
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};

class OfficeMeUserInfoDataProvider : public PortalDataProvider {
 public:
  double expiredTime() const override { return 180.0; }
  bool haveDatas() const override;
  void setParamListWithUserid(const std::string& userId);
  void refresh() override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
};
