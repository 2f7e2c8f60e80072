// The base of every portal data source: one list (one cached entity) or one
// server action. A query answers from the cache while every cached row is
// younger than the provider's expiry, otherwise it refreshes from the
// server. Successes and failures reach an optional delegate and a block;
// after a successful refresh an entity of more than 3000 rows is cut to the
// newest 75. Everything runs on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NetWorks/cache/fetched_results_controller.h"
#include "NetWorks/server_api.h"

class DataProvider;

// Every operation is optional.
class DataProviderDelegate {
 public:
  virtual ~DataProviderDelegate() = default;
  virtual void querySuccessed(DataProvider* /*provider*/) {}
  virtual void netRequestBegin(DataProvider* /*provider*/) {}
  virtual void netRequestFailed(DataProvider* /*provider*/) {}
  virtual void dataProviderDidChangeObjectAtIndexPathForChangeTypeNewIndexPath(
      DataProvider* /*provider*/, const networks::ObjectPtr& /*object*/, std::optional<size_t> /*indexPath*/,
      unsigned /*type*/, std::optional<size_t> /*newIndexPath*/) {}
};

class DataProvider : public ServerApiDelegate,
                     public networks::FetchedResultsControllerDelegate,
                     public std::enable_shared_from_this<DataProvider> {
 public:
  enum Status : int32_t { kIdle = 0, kRefreshing = 1, kDone = 2, kFailed = 3, kLoadingMore = 4 };

  DataProvider() = default;
  ~DataProvider() override;

  template <typename T, typename... Args>
  static std::shared_ptr<T> initWithDelegate(DataProviderDelegate* delegate, Args&&... args) {
    auto provider = std::make_shared<T>(std::forward<Args>(args)...);
    provider->delegate = delegate;
    provider->isRefresh = true;
    provider->internalStatus = kIdle;
    return provider;
  }

  // What a provider answers.
  virtual std::string entityName() const { return {}; }
  // Tenths of a second: 600 is one minute.
  virtual double expiredTime() const { return 0; }

  int32_t currentStatus() const { return internalStatus; }
  virtual bool haveDatas() const { return !allDatas.empty(); }

  // Answers of the request descriptors.
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  virtual std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController();
  networks::FetchedResultsController& fetchedResultsController();
  void clearExpirdData();
  void clearOldData();
  void safeDelegate_QuerySuccessed(DataProvider* provider);
  void safeDelegate_NetRequestBegin(DataProvider* provider);
  void safeDelegate_NetRequestFailed(DataProvider* provider);
  void safeDelegate_DataProviderDidChangeObjectAtIndexPathForChangeTypeNewIndexPath(
      DataProvider* provider, const networks::ObjectPtr& object, std::optional<size_t> indexPath, unsigned type,
      std::optional<size_t> newIndexPath);
  bool needToRefreshWhenQuery();
  bool isNeedRefresh() { return needToRefreshWhenQuery(); }
  void queryWithBlock(std::function<void(DataProvider*)> block);
  void safeBlock_QuerySuccessedBlock();
  void query();
  virtual void refresh();
  virtual void loadMore();
  // Seconds since 1 January 2001 (UTC) times 100000, on platform::Clock.
  static double currentTime();
  static double numberValueFromObject(const nlohmann::json& value);
  void updateAllDatas();
  static void setValueToExpiredWithEntities(const std::vector<std::string>& entities);

  void controllerDidChangeObject(networks::FetchedResultsController* controller, const networks::ObjectPtr& object,
                                 std::optional<size_t> indexPath, unsigned type,
                                 std::optional<size_t> newIndexPath) override;

  std::vector<networks::ObjectPtr> allDatas;
  DataProviderDelegate* delegate = nullptr;  // not owned; clears itself before it goes
  bool isRefresh = true;
  int32_t internalStatus = kIdle;
  nlohmann::json substitutionDictionary = nlohmann::json::object();
  int32_t nPage = 0;
  std::string fetchRequestName;
  struct SortDescriptor {
    std::string key;
    bool ascending = true;
  };
  std::vector<SortDescriptor> sortNameArray;  // the sort of a template's fetch (first one)
  nlohmann::json dic;
  std::optional<networks::RequestError> requestError;
  std::function<void(DataProvider*)> querySuccessedBlock;

 protected:
  // Typed weak self for descriptors' delegates.
  std::weak_ptr<ServerApiDelegate> weakDelegate() { return weak_from_this(); }

 private:
  std::shared_ptr<networks::FetchedResultsController> fetchedResultsController_;
};

// Holds one descriptor; nothing uses it.
class RequestProvider {
 public:
  std::shared_ptr<ServerApi> api;
};
