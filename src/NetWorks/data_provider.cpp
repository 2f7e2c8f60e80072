/*
 * Runs the query cycle shared by the portal's lists. query() reloads the rows from the store, then
 * either reports success at once or calls refresh(), which here only sets the state and tells the
 * delegate that a request begins. The server's answer comes back through the serverApi_ methods,
 * which end in the success or failure path. The fetched results controller reports row changes to
 * this object through a plain pointer, so it is detached before it is replaced and on destruction.
 */
#include "NetWorks/data_provider.h"

#include "NetWorks/networks_tunables.h"
#include "platform/clock.h"

namespace {
// Seconds from 1970 to the platform reference date, 1 January 2001 UTC.
constexpr double kReferenceDateSeconds = 978307200.0;
}  // namespace

DataProvider::~DataProvider() {
  // The controller is shared and may outlive this provider, so it must not keep a pointer to it.
  if (fetchedResultsController_) fetchedResultsController_->setDelegate(nullptr);
}

void DataProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult&) {
  safeDelegate_QuerySuccessed(this);
}

void DataProvider::serverApi_FinishedFailed(ServerApi*, const ServerResult& result) {
  // Without a dictionary from the server, the message is wrapped under "msg", the key that
  // serverApi_RequestFailed() fills too, so a delegate can read both kinds of failure alike.
  dic = result.dic.value_or(nlohmann::json{{"msg", result.msg}});
  safeDelegate_NetRequestFailed(this);
}

void DataProvider::serverApi_RequestFailed(ServerApi*, const networks::RequestError& error) {
  const char* text = error.code == networks::kRequestTimedOutErrorType      ? "访问超时"
                     : error.code == networks::kConnectionFailureErrorType ? "请检查网络"
                                                                           : "请求超时";
  dic = nlohmann::json{{"msg", text}};
  requestError = error;
  safeDelegate_NetRequestFailed(this);
}

std::shared_ptr<networks::FetchedResultsController> DataProvider::customFetchedResultsController() {
  networks::FetchRequest request;
  if (!fetchRequestName.empty()) {
    auto t = networks::PortalStore::fetchTemplate(fetchRequestName, substitutionDictionary);
    if (t) request = *t;
    // The first sort descriptor replaces the template's own sort; with none set, rows come oldest
    // first by "updatetime".
    if (!sortNameArray.empty()) {
      request.sortKey = sortNameArray.front().key;
      request.ascending = sortNameArray.front().ascending;
    } else {
      request.sortKey = "updatetime";
      request.ascending = true;
    }
  } else {
    request.entity = entityName();
  }
  auto controller = std::make_shared<networks::FetchedResultsController>(request, this);
  controller->performFetch();
  return controller;
}

networks::FetchedResultsController& DataProvider::fetchedResultsController() {
  // Made on first use here, but updateAllDatas() makes a new one each time, so a reference
  // returned earlier may not outlast the next query.
  if (!fetchedResultsController_) fetchedResultsController_ = customFetchedResultsController();
  return *fetchedResultsController_;
}

void DataProvider::clearExpirdData() {
  networks::PortalStore& store = networks::PortalStore::shared();
  // Counted first: the rows are read only when there are too many.
  if (store.count(entityName()) > static_cast<size_t>(networks::kTrimThresholdRows)) {
    const std::vector<networks::ObjectPtr> rows = store.findAllSortedBy(entityName(), "updatetime", true);
    if (rows.size() > static_cast<size_t>(networks::kTrimThresholdRows)) {
      // The rows are sorted oldest first, so the deletions start at the front: with a threshold of
      // 3000 and 75 to keep, 3001 rows lose 2926. Cutting far below the threshold keeps the trim
      // from running again at the next few rows.
      const size_t drop = rows.size() - static_cast<size_t>(networks::kTrimKeepRows);
      for (size_t i = 0; i < drop; ++i) store.deleteObject(rows[i]);
    }
  }
  store.save();
}

void DataProvider::clearOldData() {
  if (!isRefresh) return;
  updateAllDatas();
  for (const networks::ObjectPtr& row : allDatas) networks::PortalStore::shared().deleteObject(row);
}

void DataProvider::safeDelegate_QuerySuccessed(DataProvider* provider) {
  // Set before the calls below, so that the delegate and the block already see the final state and
  // may start a new query from there.
  internalStatus = kDone;
  // The delegate or the block may drop the last owner of this provider.
  std::shared_ptr<DataProvider> keep = weak_from_this().lock();
  if (delegate) delegate->querySuccessed(provider);
  safeBlock_QuerySuccessedBlock();
  // Trimmed after the callers have had their rows. refresh() sets the flag and loadMore() clears
  // it, so older pages just loaded are not cut away; an answer from the cache leaves the flag as
  // it was.
  if (isRefresh) clearExpirdData();
}

void DataProvider::safeDelegate_NetRequestBegin(DataProvider* provider) {
  if (delegate) delegate->netRequestBegin(provider);
}

void DataProvider::safeDelegate_NetRequestFailed(DataProvider* provider) {
  internalStatus = kFailed;
  if (delegate) delegate->netRequestFailed(provider);
}

void DataProvider::safeDelegate_DataProviderDidChangeObjectAtIndexPathForChangeTypeNewIndexPath(
    DataProvider* provider, const networks::ObjectPtr& object, std::optional<size_t> indexPath, unsigned type,
    std::optional<size_t> newIndexPath) {
  if (delegate) {
    delegate->dataProviderDidChangeObjectAtIndexPathForChangeTypeNewIndexPath(provider, object, indexPath, type,
                                                                             newIndexPath);
  }
}

bool DataProvider::needToRefreshWhenQuery() {
  // No expiry means every query asks the server, also for rows stored in
  // the same millisecond (a service's welcome text, stored just before).
  if (allDatas.empty() || expiredTime() <= 0) return true;
  const double now = currentTime();
  for (const networks::ObjectPtr& row : allDatas) {
    auto it = row->values.find("updatetime");
    if (it == row->values.end() || !it->is_number()) return true;  // no stamp: infinitely old
    // Stamps count 100000 to the second, so dividing by 10000 gives tenths of a second: a row 60
    // seconds old differs by 6000000, which makes 600. One row over the limit is enough to refresh
    // the whole list.
    if ((now - it->get<double>()) / 10000.0 > expiredTime()) return true;
  }
  return false;
}

void DataProvider::queryWithBlock(std::function<void(DataProvider*)> block) {
  querySuccessedBlock = std::move(block);
  query();
}

void DataProvider::safeBlock_QuerySuccessedBlock() {
  if (querySuccessedBlock) {
    auto block = querySuccessedBlock;  // the block may replace itself
    block(this);
  }
}

void DataProvider::query() {
  // The rows must be current before their age is judged; an empty list leads to a refresh.
  updateAllDatas();
  if (needToRefreshWhenQuery()) {
    refresh();
  } else {
    safeDelegate_QuerySuccessed(this);
  }
}

void DataProvider::refresh() {
  isRefresh = true;
  internalStatus = kRefreshing;
  safeDelegate_NetRequestBegin(this);
}

void DataProvider::loadMore() {
  // Cleared so that clearOldData() leaves the rows already loaded alone.
  isRefresh = false;
  internalStatus = kLoadingMore;
  safeDelegate_NetRequestBegin(this);
}

double DataProvider::currentTime() {
  const double seconds = static_cast<double>(platform::Clock::current().wallMillis()) / 1000.0;
  // One second after the reference date gives 100000. The "updatetime" stamps are compared with
  // this value, so they must use the same scale.
  return (seconds - kReferenceDateSeconds) * 100000.0;
}

double DataProvider::numberValueFromObject(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>() ? 1 : 0;
  if (value.is_string()) {
    const std::string& s = value.get_ref<const std::string&>();
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // Leading digits count, so "12abc" gives 12; text that does not start with a number gives 0.
    return end == s.c_str() ? 0 : d;
  }
  return 0;
}

void DataProvider::updateAllDatas() {
  // The old controller may still be held elsewhere; detached, it can no longer report changes
  // against rows that have been replaced.
  if (fetchedResultsController_) fetchedResultsController_->setDelegate(nullptr);
  fetchedResultsController_ = customFetchedResultsController();
  allDatas = fetchedResultsController_->fetchedObjects();
}

void DataProvider::setValueToExpiredWithEntities(const std::vector<std::string>& entities) {
  networks::PortalStore& store = networks::PortalStore::shared();
  for (const std::string& e : entities) store.findAll(e);
  store.save();
}

void DataProvider::controllerDidChangeObject(networks::FetchedResultsController*, const networks::ObjectPtr& object,
                                             std::optional<size_t> indexPath, unsigned type,
                                             std::optional<size_t> newIndexPath) {
  safeDelegate_DataProviderDidChangeObjectAtIndexPathForChangeTypeNewIndexPath(this, object, indexPath, type,
                                                                              newIndexPath);
  // Taken after the delegate was told, so during that call allDatas may still be the list from
  // before the change.
  allDatas = fetchedResultsController().fetchedObjects();
}
