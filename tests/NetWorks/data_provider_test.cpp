// The data provider over the cache store, under the manual clock.
#include "NetWorks/data_provider.h"

#include "NetWorks/portal_api.h"
#include "network_test_support.h"
#include "platform/clock.h"
#include "portal-server/portal_server.h"

namespace {

using networks::PortalStore;
using portalserver::Behavior;

const char* kEntity = "TestNotice";

// The list has no "updatetime", though rows are stored with it and sorted by it below. An
// attribute that is neither listed nor supplied by the store is dropped, as "nosuch" is in
// ValuesAreBoundAndNamesChecked, so these tests rely on the store supplying that column.
void registerNoticeEntity() {
  PortalStore::registerEntity({kEntity,
                               {{"id", networks::Attribute::Type::Text},
                                {"title", networks::Attribute::Type::Text},
                                {"page", networks::Attribute::Type::Integer}}});
}

// Notices of one page: a provider the way the office lists are built.
class NoticeProvider : public DataProvider {
 public:
  std::string entityName() const override { return kEntity; }
  // The unit is tenths of a second, while currentTime() counts 100000 to the second. The limit of
  // 600 is thus 6000000 units of "updatetime".
  double expiredTime() const override { return 600; }  // one minute

  // The predicate limits the provider to its own page, so rows stored under page 1 never enter
  // allDatas although they count in the store. Passing this as the delegate is what brings the
  // store's changes back to the provider.
  std::shared_ptr<networks::FetchedResultsController> customFetchedResultsController() override {
    networks::FetchRequest r;
    r.entity = kEntity;
    r.predicate = {{"page", "=", page}};
    auto c = std::make_shared<networks::FetchedResultsController>(r, this);
    c->performFetch();
    return c;
  }
  // query() reaches the server through this override, since only refresh() and loadMore() call
  // send(). The base call comes first because it sets the status: the answer is handled by the
  // same method in both cases, and this call is all that tells clearOldData() whether to drop the
  // cached page.
  void refresh() override {
    DataProvider::refresh();
    send();
  }
  void loadMore() override {
    DataProvider::loadMore();
    send();
  }
  void send() {
    api = PortalApi::make("ServerOaNoticeApi", weakDelegate());
    api->setParamList("setParamListWithEmployeeid:type:start:num:", {"e1", "1", 0, 20});
    QZRestClient::execute(api);
  }
  // The order matters. Old rows go before new ones are created, or the clearing would take the new
  // ones too. The save comes before updateAllDatas(), and success is announced last, so a delegate
  // that reads allDatas sees the new page. A failed request never gets here, which is why its rows
  // survive.
  void serverApi_FinishedSuccessed(ServerApi*, const ServerResult& result) override {
    clearOldData();
    for (const auto& row : result.dic->at("list")) {
      PortalStore::shared().createObject(
          kEntity, {{"id", row.at("id")}, {"title", row.at("title")}, {"page", page}, {"updatetime", currentTime()}});
    }
    PortalStore::shared().save();
    updateAllDatas();
    safeDelegate_QuerySuccessed(this);
  }

  int page = 2;
  std::shared_ptr<PortalApi> api;
};

class Recorder : public DataProviderDelegate {
 public:
  void querySuccessed(DataProvider*) override { ++successes; }
  void netRequestBegin(DataProvider*) override { ++begins; }
  void netRequestFailed(DataProvider*) override { ++failures; }
  void dataProviderDidChangeObjectAtIndexPathForChangeTypeNewIndexPath(DataProvider*, const networks::ObjectPtr&,
                                                                       std::optional<size_t>, unsigned type,
                                                                       std::optional<size_t>) override {
    changes.push_back(type);
  }
  int successes = 0, begins = 0, failures = 0;
  std::vector<unsigned> changes;
};

class DataProviderTest : public nettest::NetworkTest {
 protected:
  // The server has to be running before its base URL, with the port it got, can go into the hosts.
  // The entity is registered before a provider exists that could fetch from it.
  void SetUp() override {
    NetworkTest::SetUp();
    registerNoticeEntity();
    ASSERT_GT(server_.start(), 0);
    networks::PortalHosts h = nettest::testHosts();
    h.production = server_.baseUrl() + "/tormi3v";
    ServerQZInfo::sharedInstance().setHosts(h);
    provider_ = DataProvider::initWithDelegate<NoticeProvider>(&recorder_);
  }
  // Left to the fixture's destructor, the provider would outlive the base class's teardown.
  void TearDown() override {
    provider_.reset();
    NetworkTest::TearDown();
  }
  // Seconds count from kStartMillis, not from the last call: 59 and then 61 moves the clock by two
  // seconds.
  void setWallSeconds(double s) { clock_->setWallMillis(kStartMillis + static_cast<int64_t>(s * 1000)); }
  // Stamps rise by one per row, so the age order is unambiguous. Ids restart at "old-0" on each
  // call, and the trim test needs such a repeat to count as a further row. A failed ASSERT here
  // leaves only this helper, not the calling test.
  void insertRows(int n, int page, double firstStamp) {
    for (int i = 0; i < n; ++i) {
      PortalStore::shared().createObject(kEntity, {{"id", "old-" + std::to_string(i)},
                                                   {"page", page},
                                                   {"updatetime", firstStamp + i}});
    }
    ASSERT_TRUE(PortalStore::shared().save());
  }
  // A status left over from an earlier step satisfies this at once, so use it only after a call
  // that has already changed the status.
  bool pumpStatus(int32_t status) {
    return pumpUntil([&] { return provider_->currentStatus() == status; });
  }

  static constexpr int64_t kStartMillis = 1767225600000LL;
  // Members are destroyed in reverse order, so the clock outlasts the server, and the recorder
  // outlasts the provider that was given its address.
  platform::ScopedManualClock clock_{kStartMillis};
  portalserver::PortalServer server_;
  Recorder recorder_;
  std::shared_ptr<NoticeProvider> provider_;
};

TEST_F(DataProviderTest, FreshCacheAnswersWithoutARequestAndAStaleOneRefreshes) {
  provider_->query();  // empty cache: always the server
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kRefreshing);
  ASSERT_TRUE(pumpStatus(DataProvider::kDone));
  EXPECT_EQ(server_.requests().size(), 1u);
  ASSERT_EQ(provider_->allDatas.size(), 1u);
  EXPECT_EQ(provider_->allDatas[0]->valueForKey("title"), "放假通知");

  // The row was stamped at second 0, so it is now 590 tenths old, under the limit of 600. At 61
  // seconds it is 610 tenths old and the server is asked again.
  setWallSeconds(59);
  int blockCalls = 0;
  provider_->queryWithBlock([&](DataProvider*) { ++blockCalls; });
  EXPECT_EQ(recorder_.successes, 2);  // before query returned
  EXPECT_EQ(blockCalls, 1);
  EXPECT_EQ(server_.requests().size(), 1u);

  setWallSeconds(61);
  provider_->query();
  ASSERT_TRUE(pumpUntil([&] { return recorder_.successes == 3; }));
  EXPECT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(blockCalls, 2);  // the block stays until replaced
  // Only the first and third queries went to the server; an answer from the cache reports success
  // without a begin.
  EXPECT_EQ(recorder_.begins, 2);
  EXPECT_EQ(PortalStore::shared().count(kEntity), 1u);  // the page replaced the cached one
}

TEST_F(DataProviderTest, FailedRefreshKeepsTheRows) {
  provider_->query();
  ASSERT_TRUE(pumpStatus(DataProvider::kDone));
  server_.setBehavior("oanotice.html", Behavior::make(Behavior::Kind::Drop));
  provider_->refresh();
  ASSERT_TRUE(pumpStatus(DataProvider::kFailed));
  EXPECT_EQ(recorder_.failures, 1);
  EXPECT_EQ(provider_->dic.at("msg"), "请检查网络");
  ASSERT_TRUE(provider_->requestError);
  EXPECT_EQ(provider_->allDatas.size(), 1u);
  // Reading the rows again shows that the store kept them, not just the array from before the
  // failure.
  provider_->updateAllDatas();
  EXPECT_EQ(provider_->allDatas.size(), 1u);

  server_.clearBehaviors();
  // Here the request itself succeeds but the answer carries a nonzero status. That counts as a
  // failure too, and the message is the server's own instead of the network one.
  server_.setBehavior("oanotice.html", Behavior::make(Behavior::Kind::Json, {{"status", 9}, {"msg", "无权限"}}));
  provider_->refresh();
  ASSERT_TRUE(pumpUntil([&] { return recorder_.failures == 2; }));
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kFailed);
  EXPECT_EQ(provider_->dic.at("msg"), "无权限");
  EXPECT_EQ(PortalStore::shared().count(kEntity), 1u);
}

TEST_F(DataProviderTest, ThreeThousandAndOneRowsTrimToTheNewestSeventyFive) {
  // 1e9 units are 10000 seconds, so even base + 5000 is older than the row a refresh adds.
  const double base = DataProvider::currentTime() - 1e9;
  insertRows(2999, 1, base);
  provider_->refresh();  // adds one row: 3000 in all, kept
  ASSERT_TRUE(pumpStatus(DataProvider::kDone));
  EXPECT_EQ(PortalStore::shared().count(kEntity), 3000u);

  insertRows(1, 1, base + 5000);  // the whole entity counts, not only page 2
  provider_->refresh();           // 3001: cut to 75
  ASSERT_TRUE(pumpUntil([&] { return recorder_.successes == 2; }));
  ASSERT_EQ(PortalStore::shared().count(kEntity), 75u);
  auto rows = PortalStore::shared().findAllSortedBy(kEntity, "updatetime", true);
  // The 75 kept are the refreshed row, the one at base + 5000, and 73 of the first batch: base +
  // 2926 to base + 2998.
  EXPECT_EQ(rows.front()->valueForKey("updatetime"), base + 2926);  // the oldest kept
  EXPECT_EQ(rows.back()->valueForKey("page"), 2);
}

TEST_F(DataProviderTest, LoadMoreKeepsRowsAndChangesArriveAfterSave) {
  provider_->query();
  ASSERT_TRUE(pumpStatus(DataProvider::kDone));
  EXPECT_EQ(recorder_.changes, std::vector<unsigned>{networks::kChangeInsert});
  // send() asks for the same start again, so the same notice arrives twice and is stored as a
  // second row.
  provider_->loadMore();
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kLoadingMore);
  ASSERT_TRUE(pumpStatus(DataProvider::kDone));
  EXPECT_EQ(provider_->allDatas.size(), 2u);  // no clearing on load-more

  recorder_.changes.clear();
  auto row = provider_->allDatas[0];
  row->values["title"] = "改名";
  PortalStore::shared().updateObject(row);
  EXPECT_TRUE(recorder_.changes.empty());  // nothing before the save
  PortalStore::shared().save();
  EXPECT_EQ(recorder_.changes.size(), 1u);
  EXPECT_EQ(provider_->allDatas[0]->valueForKey("title"), "改名");
}

TEST_F(DataProviderTest, StalenessCountsTenthsOfASecondAndRowsWithoutAStamp) {
  EXPECT_TRUE(provider_->needToRefreshWhenQuery());
  PortalStore::shared().createObject(kEntity, {{"id", "x"}, {"page", 2}});
  PortalStore::shared().save();
  // Brings the row into allDatas, so the next check meets a row without a stamp and not an empty
  // cache.
  provider_->updateAllDatas();
  EXPECT_TRUE(provider_->needToRefreshWhenQuery());  // no "updatetime": infinitely old
  // The difference is 788918400 seconds, which gives 78891840000000 units.
  EXPECT_DOUBLE_EQ(DataProvider::currentTime(), (1767225600.0 - 978307200.0) * 100000.0);
  EXPECT_EQ(DataProvider::numberValueFromObject("12.5"), 12.5);
  EXPECT_EQ(DataProvider::numberValueFromObject(nullptr), 0);
  EXPECT_EQ(DataProvider::numberValueFromObject("abc"), 0);
}

class PortalStoreTest : public nettest::NetworkTest {};

TEST_F(PortalStoreTest, ModelMismatchRecreatesTheEntity) {
  PortalStore::registerEntity({"Versioned", {{"a", networks::Attribute::Type::Text}}});
  PortalStore::shared().createObject("Versioned", {{"a", "kept?"}});
  // The second store opens the file by its path, so the row must be saved before it can be seen
  // there.
  ASSERT_TRUE(PortalStore::shared().save());
  const std::string path = PortalStore::shared().path();
  {
    // The inner scope closes this second store before the model changes and the entity is
    // recreated.
    PortalStore again(path);  // same model: the rows stay
    EXPECT_EQ(again.count("Versioned"), 1u);
  }
  // The same name with one more attribute replaces the model. The rows are dropped, not migrated,
  // and the shared store notices although it is already open.
  PortalStore::registerEntity({"Versioned", {{"a", networks::Attribute::Type::Text}, {"b", networks::Attribute::Type::Integer}}});
  EXPECT_EQ(PortalStore::shared().count("Versioned"), 0u);
  EXPECT_TRUE(PortalStore::shared().createObject("Versioned", {{"a", "x"}, {"b", 7}}));
  PortalStore::shared().save();
  EXPECT_EQ(PortalStore::shared().findAll("Versioned")[0]->valueForKey("b"), 7);
}

TEST_F(PortalStoreTest, AFileThatIsNotADatabaseIsReplaced) {
  registerNoticeEntity();
  const std::string path = (home_ / "broken.sqlite").string();
  // SQLite checks a file's header only when it first reads it, so the test also creates and saves
  // a row instead of relying on isOpen() alone.
  testsupport::writeFile(path, std::string(4096, 'x'));
  PortalStore store(path);
  ASSERT_TRUE(store.isOpen());
  EXPECT_TRUE(store.createObject(kEntity, {{"id", "1"}}));
  EXPECT_TRUE(store.save());
}

TEST_F(PortalStoreTest, ValuesAreBoundAndNamesChecked) {
  registerNoticeEntity();
  PortalStore& store = PortalStore::shared();
  const std::string evil = "x'); DROP TABLE TestNotice; --";
  store.createObject(kEntity, {{"id", evil}, {"title", "\"quoted\""}, {"page", 1}, {"nosuch", 1}});
  store.createObject(kEntity, {{"id", "plain"}, {"page", 1}});
  store.save();
  networks::FetchRequest r;
  r.entity = kEntity;
  r.predicate = {{"id", "=", evil}};
  auto rows = store.fetch(r);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->valueForKey("title"), "\"quoted\"");
  EXPECT_FALSE(rows[0]->values.contains("nosuch"));
  // Names and operators cannot be bound like values, so unknown ones make the fetch return
  // nothing. Pasted into the SQL, this one would read "id = id OR 1 = 1" and match both rows.
  r.predicate = {{"id = id OR 1", "=", 1}};
  EXPECT_TRUE(store.fetch(r).empty());
  r.predicate = {{"id", "; DELETE", 1}};
  EXPECT_TRUE(store.fetch(r).empty());
  EXPECT_EQ(store.count(kEntity), 2u);
  EXPECT_EQ(store.createObject("No Such; Entity"), nullptr);
  store.rollback();
}

}  // namespace
