/*
 * Turns server answers into cached rows and builds the shown page from the cache, so a list
 * request that succeeds and one that fails both end in fetchDataFromCache. refresh and loadMore
 * send the request and remember it in contentListApi; the callbacks drop a list answer that
 * belongs to another request. needShowDatas and isShowMsgTimeDatas run in parallel, one flag per
 * row, and have to change together, while oldestShown_ marks where the next older page begins. The
 * employee and service must be kept first, because the list requests, the cache filter and the new
 * rows read them.
 */
#include "NetWorks/providers/service_content_provider.h"

#include <cmath>

#include "NetWorks/providers/portal_hooks.h"
#include "NetWorks/qz_rest_client.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "platform/checked_numbers.h"

using T = networks::Attribute::Type;

namespace {

// The comparison is strict: a distance of exactly 300 seconds gives no header, 301 does.
constexpr double kHeaderGapSeconds = 300;
constexpr int kPageRows = 3;
// Wider than a page, so a pair of copies that straddles the edge of the coming page is still seen
// whole before the page is cut.
constexpr int kDuplicateWindowRows = 10;
constexpr int kListRequestNum = 10;

// Each new provider calls the registration; the flag lets it run a single time for the process.
std::once_flag g_service_content_entities;
void registerServiceContentEntities() {
  networks::registerEntitiesOnce(
      g_service_content_entities,
      {{"ServiceContentListEntity",
        {{"sid", T::Text}, {"type", T::Double}, {"picurl", T::Text}, {"url", T::Text}, {"content", T::Text},
         {"datetime", T::Double}, {"title", T::Text}, {"briefIntro", T::Text}, {"msgcode", T::Text},
         {"employeeid", T::Text}, {"serviceresid", T::Text}},
        // A screen reads a window of one service's newest messages.
        {{"employeeid", "serviceresid", "datetime"}}}});
}

// A row without a numeric time counts as 0, so header and duplicate checks can compare any two
// rows.
double datetimeOf(const networks::ObjectPtr& row) {
  const nlohmann::json v = row->valueForKey("datetime");
  return v.is_number() ? v.get<double>() : 0;
}

}  // namespace

ServiceContentDataProvider::ServiceContentDataProvider() { registerServiceContentEntities(); }

// Call this before refresh, loadMore or a welcome message: the kept pair goes into the request,
// the cache filter, the stored rows and the welcome key.
void ServiceContentDataProvider::setParamListWithEmployeeidServiceResId(const std::string& employeeId,
                                                                        const std::string& serviceResId) {
  keep({{"employeeid", employeeId}, {"serviceresid", serviceResId}});
}

// Joins the kept pair, for example "17" and "oa" into "17-oa". A value that is not a text counts
// as empty, so the key is still formed when nothing is kept.
std::string ServiceContentDataProvider::getWelcomeMessageKey() const {
  const auto text = [this](const char* key) {
    const nlohmann::json v = keptValue(key);
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  return text("employeeid") + "-" + text("serviceresid");
}

// Reads newest first so that the limit cuts off the old end; fetchDataFromCache turns the rows
// round for display.
std::shared_ptr<networks::FetchedResultsController> ServiceContentDataProvider::customFetchedResultsController() {
  networks::FetchRequest r;
  r.entity = entityName();
  r.predicate = {{"employeeid", "=", keptValue("employeeid")}, {"serviceresid", "=", keptValue("serviceresid")}};
  r.sortKey = "datetime";
  r.ascending = false;
  // The same query serves two passes of fetchDataFromCache: ten rows while it looks for copies,
  // then three for the page itself.
  r.limit = isDeletingRepeatEntity ? kDuplicateWindowRows : kPageRows;
  // Only a load-more continues past the oldest shown row. A refresh starts at the newest one, even
  // though the old page is still in oldestShown_.
  if (isLoadMore && !needShowDatas.empty()) r.after = oldestShown_;
  auto c = std::make_shared<networks::FetchedResultsController>(r, this);
  c->performFetch();
  return c;
}

void ServiceContentDataProvider::refresh() {
  DataProvider::refresh();
  std::shared_ptr<PortalApi> next = PortalApi::make("ServerServiceContentListApi", weakDelegate());
  next->setParamList("setParamListWithEmployeeid:serviceResId:start:num:",
                     {kept("employeeid"), kept("serviceresid"), 0, kListRequestNum});
  // Set before the request goes out, so its answer is recognised however soon it comes. Replacing
  // the pointer also makes the answer to an earlier list request stale.
  contentListApi = next;
  QZRestClient::execute(next);
}

void ServiceContentDataProvider::loadMore() {
  DataProvider::loadMore();
  // This flag, not the request, makes the call a step back in time: the request is the one refresh
  // sends, and fetchDataFromCache then reads the rows beyond oldestShown_. It stays set until an
  // answer or a failure has been handled.
  isLoadMore = true;
  oldMessageTime = needShowDatas.empty() ? std::nullopt : std::optional<double>(datetimeOf(needShowDatas.front()));
  std::shared_ptr<PortalApi> next = PortalApi::make("ServerServiceContentListApi", weakDelegate());
  next->setParamList("setParamListWithEmployeeid:serviceResId:start:num:",
                     {kept("employeeid"), kept("serviceresid"), 0, kListRequestNum});
  contentListApi = next;
  QZRestClient::execute(next);
}

// Maps a message to columns by its type, then looks for a cached row with the same code and either
// refills that row or creates one. Anything but an object gives null. Callers save afterwards,
// which lets a whole answer be written with one save.
networks::ObjectPtr ServiceContentDataProvider::handleMessageWithIsInsert(const nlohmann::json& message, bool) {
  if (!message.is_object()) return nullptr;
  nlohmann::json row = nlohmann::json::object();
  const nlohmann::json contents = networks::arrayOf(message, "contents");
  const nlohmann::json first = contents.empty() || !contents[0].is_object() ? nlohmann::json::object() : contents[0];
  // A message without a numeric type is stored as type 0 and gets no content.
  const double type = networks::numberOf(message, "type").value_or(0);
  row["type"] = std::floor(type);
  if (type == 1 || type == 2) networks::putText(row, "content", first, "text");
  if (type == 2) {
    networks::putText(row, "sid", first, "id");
    networks::putText(row, "picurl", first, "imgPath");
    networks::putText(row, "url", first, "webUrl");
    networks::putText(row, "title", first, "title");
    networks::putText(row, "briefIntro", first, "briefIntro");
  } else if (type == 3) {
    // Type 3 keeps the whole contents list, not just its first element, written out as JSON
    // because the column holds text.
    row["content"] = platform::dumpReplacing(contents);
  }
  // Milliseconds become seconds, so 90500 is stored as 90.5. Without a time the column is not set,
  // and datetimeOf reads such a row as 0.
  if (auto ms = networks::numberOf(message, "datetime")) row["datetime"] = *ms / 1000.0;
  networks::putText(row, "msgcode", message, "msgcode");
  row["employeeid"] = keptValue("employeeid");
  row["serviceresid"] = keptValue("serviceresid");
  row["updatetime"] = currentTime();

  networks::PortalStore& store = networks::PortalStore::shared();
  const std::string code = row.value("msgcode", "");
  // A message without a code cannot be recognised again, so it always becomes a new row.
  if (!code.empty()) {
    networks::FetchRequest same;
    same.entity = entityName();
    same.predicate = {{"employeeid", "=", row["employeeid"]},
                      {"serviceresid", "=", row["serviceresid"]},
                      {"msgcode", "=", code}};
    same.limit = 1;
    std::vector<networks::ObjectPtr> found = store.fetch(same);
    if (!found.empty()) {
      networks::ObjectPtr existing = found.front();
      nlohmann::json values = nlohmann::json::object();
      for (auto it = row.begin(); it != row.end(); ++it) values[it.key()] = it.value();
      // The values are replaced as a whole, so a column the new message lacks does not keep its
      // old content. The row keeps its objectID, by which insertNewMessageWith finds it on the
      // page.
      existing->values = values;
      store.updateObject(existing);
      return existing;
    }
  }
  return store.createObject(entityName(), std::move(row));
}

// Sends the codes as one comma-separated text, "a" and "b" as "a,b", for the account currently
// signed in rather than the kept employee. The request is not remembered in contentListApi, so a
// failed read mark is ignored by the failure callbacks.
void ServiceContentDataProvider::readMessageWithMsgCodes(const std::vector<std::string>& codes) {
  std::string joined;
  for (const std::string& c : codes) joined += (joined.empty() ? "" : ",") + c;
  std::shared_ptr<PortalApi> read = PortalApi::make("ServerReadServiceMsgApi", weakDelegate());
  read->setParamList("setParamListWithEmployeeid:msgcode:",
                     {networks::AccountProfileReceiver::current().userid(), joined});
  QZRestClient::execute(read);
}

// Puts one page from the cache above the rows already shown. Callers clear both lists first for a
// refresh and leave them for a load-more. If the cache has nothing to give, the lists and
// oldestShown_ stay as they are.
void ServiceContentDataProvider::fetchDataFromCache() {
  // Copies that lie next to each other among the newest rows (same code and
  // time) go; the newer of each pair is the one removed.
  isDeletingRepeatEntity = true;
  updateAllDatas();
  networks::PortalStore& store = networks::PortalStore::shared();
  for (size_t i = 0; i + 1 < allDatas.size(); ++i) {
    const networks::ObjectPtr& a = allDatas[i];
    const networks::ObjectPtr& b = allDatas[i + 1];
    if (a->valueForKey("msgcode") == b->valueForKey("msgcode") && datetimeOf(a) == datetimeOf(b)) {
      store.deleteObject(a->objectID > b->objectID ? a : b);
    }
  }
  isDeletingRepeatEntity = false;
  // Reads again with the flag off: this gives the page of three and leaves out the copies just
  // deleted.
  updateAllDatas();
  if (allDatas.empty()) return;

  std::vector<networks::ObjectPtr> page(allDatas.rbegin(), allDatas.rend());  // oldest first
  std::vector<bool> headers;
  double headerTime = 0;
  for (const networks::ObjectPtr& row : page) {
    const double t = datetimeOf(row);
    // The distance is taken from the last row that got a header, not from the row before. Rows at
    // 1000, 1200 and 1400 get a header, none and a header: 1400 is only 200 after its neighbour
    // but 400 after the last header. Each page starts again from 0, so its first row normally has
    // one.
    const bool header = std::fabs(t - headerTime) > kHeaderGapSeconds;
    if (header) headerTime = t;
    headers.push_back(header);
  }
  needShowDatas.insert(needShowDatas.begin(), page.begin(), page.end());
  isShowMsgTimeDatas.insert(isShowMsgTimeDatas.begin(), headers.begin(), headers.end());
  const networks::ObjectPtr& oldest = needShowDatas.front();
  // Time and row id together give the place to continue from; the time alone could not separate
  // rows of the same second.
  oldestShown_ = networks::FetchPosition{datetimeOf(oldest), oldest->objectID};
}

// Stores a single message and shows it at once without rereading the cache. A row not yet on the
// page goes to the bottom whatever its time.
networks::ObjectPtr ServiceContentDataProvider::insertNewMessageWith(const nlohmann::json& message) {
  if (!message.is_object()) return nullptr;
  networks::ObjectPtr row = handleMessageWithIsInsert(message, true);
  if (!row) return nullptr;
  networks::PortalStore::shared().save();
  for (networks::ObjectPtr& shown : needShowDatas) {
    if (shown->objectID == row->objectID) {  // a code already on the page: refreshed in place
      shown = row;
      return row;
    }
  }
  const double last = needShowDatas.empty() ? 0 : datetimeOf(needShowDatas.back());
  // Here the distance is taken from the last shown row: after a row at 1000, a message at 1300
  // gets no header and one at 1301 does. On an empty page it is measured from 0.
  isShowMsgTimeDatas.push_back(std::fabs(datetimeOf(row) - last) > kHeaderGapSeconds);
  needShowDatas.push_back(row);
  return row;
}

// Adds the greeting unless the stored flag for this employee and service is a non-zero number or
// true. Time 0 makes it the oldest row, so it comes up at the very top of the conversation.
void ServiceContentDataProvider::autoInsertWelcomeMessage(const std::string& text) {
  platform::UserDefaults& prefs = platform::UserDefaults::standard();
  const std::string key = getWelcomeMessageKey();
  const std::optional<nlohmann::json> flag = prefs.objectForKey(key);
  if (flag && ((flag->is_number() && flag->get<double>() != 0) || (flag->is_boolean() && flag->get<bool>()))) return;
  networks::PortalStore& store = networks::PortalStore::shared();
  store.createObject(entityName(), {{"employeeid", keptValue("employeeid")},
                                    {"serviceresid", keptValue("serviceresid")},
                                    {"type", 1},
                                    {"datetime", 0},
                                    {"msgcode", ""},
                                    {"updatetime", currentTime()},
                                    {"content", text}});
  store.save();
  // Set after the save, so a stop between the two repeats the greeting instead of losing it.
  prefs.setInteger(key, 1);
}

// Handles two kinds of answer: a read mark only posts a notification, while a message list is
// stored, marked read and then shown through fetchDataFromCache.
void ServiceContentDataProvider::serverApi_FinishedSuccessed(ServerApi* a, const ServerResult& result) {
  // Every read mark that succeeds tells the hall, an earlier one still out
  // when a later page sent its own included.
  if (const auto* sent = dynamic_cast<PortalApi*>(a); sent && sent->className() == "ServerReadServiceMsgApi") {
    platform::NotificationCenter::defaultCenter().post(networks::kServiceListUpdateBadgeNotification);
    return;
  }
  if (!contentListApi || a != contentListApi.get()) return;  // an answer to an older request
  const nlohmann::json data =
      networks::arrayOf(result.dic && result.dic->is_object() ? *result.dic : nlohmann::json::object(), "data");
  std::vector<std::string> codes;
  for (const nlohmann::json& element : data) {
    // A message is an object, or a text holding one; anything else is no
    // message and is neither stored nor marked read.
    nlohmann::json message = element;
    // Parsing without exceptions turns a broken text into a discarded value, which the object
    // check below then skips.
    if (element.is_string()) message = nlohmann::json::parse(element.get<std::string>(), nullptr, false);
    if (!message.is_object()) continue;
    if (networks::ObjectPtr row = handleMessageWithIsInsert(message, false)) {
      const nlohmann::json& code = row->valueForKey("msgcode");
      if (code.is_string() && !code.get<std::string>().empty()) codes.push_back(code.get<std::string>());
    }
  }
  if (!codes.empty()) {
    readMessageWithMsgCodes(codes);
    networks::PortalStore::shared().save();
  }
  // A refresh shows the newest page again rather than stacking a second
  // copy of it above the rows already shown.
  if (!isLoadMore) {
    needShowDatas.clear();
    isShowMsgTimeDatas.clear();
  }
  fetchDataFromCache();
  // Reset only after the fetch, which still needs the flag to choose its starting point.
  isLoadMore = false;
  safeDelegate_QuerySuccessed(this);
}

// Falls back on the cache. Success or failure is judged by the page just read: cached rows are
// reported as a success, and only an empty page tells the delegate that the request failed.
void ServiceContentDataProvider::failed() {
  if (!isLoadMore) {
    needShowDatas.clear();
    isShowMsgTimeDatas.clear();
  }
  fetchDataFromCache();
  isLoadMore = false;
  if (!allDatas.empty()) {
    safeDelegate_QuerySuccessed(this);
  } else {
    safeDelegate_NetRequestFailed(this);
  }
}

void ServiceContentDataProvider::serverApi_FinishedFailed(ServerApi* a, const ServerResult& result) {
  if (!contentListApi || a != contentListApi.get()) return;
  // The server's own answer is kept if there is one, otherwise its message under "msg". It is set
  // before failed(), which calls the delegate.
  dic = result.dic.value_or(nlohmann::json{{"msg", result.msg}});
  failed();
}

void ServiceContentDataProvider::serverApi_RequestFailed(ServerApi* a, const networks::RequestError& error) {
  if (!contentListApi || a != contentListApi.get()) return;
  // The texts say access timed out, check the network and, for any other error, request timed out.
  const char* text = error.code == networks::kRequestTimedOutErrorType      ? "访问超时"
                     : error.code == networks::kConnectionFailureErrorType ? "请检查网络"
                                                                           : "请求超时";
  dic = nlohmann::json{{"msg", text}};
  requestError = error;
  failed();
}
