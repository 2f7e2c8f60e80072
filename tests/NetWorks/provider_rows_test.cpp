// How answers become rows: value kinds, separate rows per screen and type,
// the service hall's order and count-only mode, and the profile.
#include "NetWorks/providers/contact_providers.h"
#include "NetWorks/providers/home_providers.h"
#include "NetWorks/providers/portal_hooks.h"
#include "NetWorks/providers/project_providers.h"
#include "NetWorks/providers/service_providers.h"
#include "provider_test_support.h"

namespace {

using nlohmann::json;

// Adds run() to the provider fixture: one request carried through to its stored rows, with the
// outcome checked on the way.
class ProviderRows : public nettest::ProviderTest {
 protected:
  void TearDown() override {
    // The receiver is shared by the whole process, so it is reset here and not left to the next
    // test.
    networks::AccountProfileReceiver::install(nullptr);
    ProviderTest::TearDown();
  }
  // Expects kDone, so it suits calls that send a request and succeed. It uses EXPECT because
  // gtest's ASSERT macros need a function that returns void; after a failure the caller therefore
  // carries on with p.
  template <typename T>
  std::shared_ptr<T> run(std::shared_ptr<T> p, bool loadMore = false) {
    loadMore ? p->loadMore() : p->refresh();
    EXPECT_TRUE(settle(*p));
    EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
    return p;
  }
};

TEST_F(ProviderRows, HomeContentKeepsDayAndNightAndReadsMissingTextsAsEmpty) {
  auto day = DataProvider::initWithDelegate<HomeImageDataProvider>(&recorder_);
  // Both providers store into HomeImageEntity, and this parameter keeps their rows apart: "1" for
  // day, "0" for night.
  day->setParamWithType("1");
  auto night = DataProvider::initWithDelegate<HomeImageDataProvider>(&recorder_);
  night->setParamWithType("0");
  server_.setFixture("background.html", {{"status", 0}, {"backgroundurl", "day.png"}});
  run(day);
  server_.setFixture("background.html", {{"status", 0}, {"backgroundurl", "night.png"}});
  run(night);
  EXPECT_EQ(networks::PortalStore::shared().count("HomeImageEntity"), 2u);
  // The day list is read again after the night picture was stored; it must still find its own row
  // and not the newer one.
  day->updateAllDatas();
  EXPECT_EQ(day->allDatas.at(0)->valueForKey("imageurl"), "day.png");
  // A new day picture replaces only the day row.
  server_.setFixture("background.html", {{"status", 0}, {"backgroundurl", "day2.png"}});
  run(day);
  EXPECT_EQ(networks::PortalStore::shared().count("HomeImageEntity"), 2u);
  ASSERT_EQ(day->allDatas.size(), 1u);
  EXPECT_EQ(day->allDatas[0]->valueForKey("imageurl"), "day2.png");
  night->updateAllDatas();
  EXPECT_EQ(night->allDatas.at(0)->valueForKey("imageurl"), "night.png");

  auto advert = DataProvider::initWithDelegate<AdvertiseListProvider>(&recorder_);
  advert->setAdvertiseListWithTypeResolution(1, "1334*750");
  // Only an id and ifskip are sent. The text "1" becomes the number 1.0, the missing photourl
  // reads as an empty text, and the missing isupdate stays null.
  server_.setFixture("getsyncadvert.html", {{"status", 0}, {"id", "ad1"}, {"ifskip", "1"}});
  run(advert);
  EXPECT_EQ(advert->allDatas.at(0)->valueForKey("photourl"), "");
  EXPECT_EQ(advert->allDatas.at(0)->valueForKey("isskip"), 1.0);
  EXPECT_TRUE(advert->allDatas.at(0)->valueForKey("isupdate").is_null());
  EXPECT_EQ(lastParam("getsyncadvert.html", "resolution"), "1334*750");  // the device's, from the base parameters

  auto news = DataProvider::initWithDelegate<NewsListDataProvider>(&recorder_);
  news->setParamListWithEmployeeId(std::nullopt);
  // Here the list arrives as a text holding JSON, further down as a real array; both forms give
  // rows.
  server_.setFixture("newslist.html", {{"status", 0}, {"data", "[{\"id\":\"n1\"},{\"id\":\"n2\"}]"}});
  run(news);
  ASSERT_EQ(news->allDatas.size(), 2u);
  EXPECT_EQ(news->allDatas[1]->valueForKey("newsid"), "n2");
  const size_t sent = requestsTo("newslist.html");
  // Called directly and not through run(), since the status stays at kLoadingMore and never gets
  // to kDone here.
  news->loadMore();
  EXPECT_EQ(news->currentStatus(), DataProvider::kLoadingMore);
  EXPECT_EQ(requestsTo("newslist.html"), sent);  // nothing is sent
  // No list in the answer: the old rows go and the empty list is a success.
  for (const json& answer : {json{{"status", 0}}, json{{"status", 0}, {"data", 5}}}) {
    // Each round first stores one row, so the empty list afterwards shows that a row was removed
    // and not that none was ever there.
    server_.setFixture("newslist.html", {{"status", 0}, {"data", json::array({{{"id", "n3"}}})}});
    run(news);
    ASSERT_EQ(news->allDatas.size(), 1u);
    server_.setFixture("newslist.html", answer);
    run(news);
    EXPECT_TRUE(news->allDatas.empty()) << answer.dump();
    EXPECT_EQ(networks::PortalStore::shared().count("NewsEntity"), 0u);
  }

  // The newspaper: one row from the top of the answer, asked for on every query.
  networks::PortalHosts hosts = ServerQZInfo::sharedInstance().hosts();
  // The newspaper has a host entry of its own. It is pointed at the test server in a copy of the
  // current hosts, which leaves the other entries as they were.
  hosts.newspaper = server_.baseUrl() + "/newspaper";
  ServerQZInfo::sharedInstance().setHosts(hosts);
  auto paper = DataProvider::initWithDelegate<NewsPaperDataProvider>(&recorder_);
  paper->setParam();
  server_.setFixture("newslist", {{"status", 0}, {"title", "公司报"}, {"datetime", "2026-01-01"}, {"ifread", "1"}});
  run(paper);
  ASSERT_EQ(paper->allDatas.size(), 1u);
  EXPECT_EQ(paper->allDatas[0]->valueForKey("release_time"), "2026-01-01");
  EXPECT_EQ(paper->allDatas[0]->valueForKey("ifread"), 1.0);
  EXPECT_EQ(paper->allDatas[0]->valueForKey("url"), "");
  const size_t asked = requestsTo("/news/newslist");
  // A row is already held, yet query() sends again; the new answer replaces the row, so the count
  // stays at 1.
  paper->query();
  EXPECT_TRUE(settle(*paper));
  EXPECT_EQ(requestsTo("/news/newslist"), asked + 1);
  EXPECT_EQ(networks::PortalStore::shared().count("NewsPaperEntity"), 1u);
}

TEST_F(ProviderRows, TheProfileGoesIntoTheAccount) {
  auto p = DataProvider::initWithDelegate<OfficeMeUserInfoDataProvider>(&recorder_);
  EXPECT_FALSE(p->haveDatas());
  p->setParamListWithUserid("10001");
  run(p);  // the demo server's own answer
  EXPECT_EQ(networks::AccountProfileReceiver::current().profile().value("name", ""), "张三");
  EXPECT_EQ(networks::AccountProfileReceiver::current().profile().value("employeeId", ""), "10001");
  // An empty imageurl is filled from the user id, giving "10001.jpg", and the numeric tel is kept
  // as the text "123". The typed value() calls below would throw if tel were still a number.
  server_.setFixture("userinfo.html",
                     {{"status", 0}, {"data", {{"userid", "10001"}, {"name", "张三"}, {"imageurl", ""}, {"tel", 123}}}});
  run(p);
  const json& profile = networks::AccountProfileReceiver::current().profile();
  EXPECT_EQ(profile.value("imageurl", ""), "10001.jpg");
  EXPECT_EQ(profile.value("tel", ""), "123");
  EXPECT_TRUE(p->haveDatas());
}

TEST_F(ProviderRows, MemberScreensKeepTheirOwnRowsAndContactsReplaceTheUnit) {
  server_.setFixture("m/getUser.do", {{"status", 0}, {"Data", json::array({{{"username", "a"}}})}});
  auto stats = DataProvider::initWithDelegate<GetUserDataProvider>(&recorder_);
  // The two providers differ only in the last argument, 2 against 3, which is what keeps their
  // rows separate.
  stats->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType("org1", "", 1, 200, 2);
  auto picker = DataProvider::initWithDelegate<GetUserDataProvider>(&recorder_);
  picker->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType("org1", "", 1, 200, 3);
  run(stats);
  run(picker);
  // The second run for stats replaces its own row; the picker's row has to survive that.
  run(stats);
  picker->updateAllDatas();
  EXPECT_EQ(picker->allDatas.size(), 1u);
  EXPECT_TRUE(stats->allDatas.at(0)->valueForKey("tatolTask").is_null());  // missing, not 0

  // An empty list is a valid answer: run() expects kDone, and UserInfoEntity holds no row
  // afterwards.
  server_.setFixture("m/getContactsByOrgCode.do", {{"status", 0}, {"data", json::array()}});
  auto contacts = DataProvider::initWithDelegate<GetContactsByOrgCodeDataProvider>(&recorder_);
  contacts->setParamListWithOrgCode("org1");
  run(contacts);
  EXPECT_EQ(networks::PortalStore::shared().count("UserInfoEntity"), 0u);
}

TEST_F(ProviderRows, ProjectsPageByTypeAndTakeTheirStampFromTheCreationTime) {
  json info = json::array();
  for (int i = 0; i < 3; ++i) {
    // The stamp is the number inside "/Date(...)/". For i = 2 that is 1420070400002, the latest of
    // the three, so p2 comes first.
    info.push_back({{"ID", "p" + std::to_string(i)}, {"Createtime", "/Date(" + std::to_string(1420070400000LL + i) + ")/"}});
  }
  // An entry without a creation time is stored too and makes the fourth row; its place in the
  // order is not checked.
  info.push_back({{"ID", "nodate"}});
  server_.setFixture("m/projectcount.do", {{"status", 0}, {"info", info}});
  auto p = DataProvider::initWithDelegate<GetProjectDataProvider>(&recorder_);
  p->setParamListWithUserIdProjectTypeGetProjectRequestType("zhangsan", 0, 1);
  run(p);
  EXPECT_EQ(lastParam("m/projectcount.do", "pagesize"), "15");
  ASSERT_EQ(p->allDatas.size(), 4u);
  EXPECT_EQ(p->allDatas[0]->valueForKey("projectId"), "p2");  // newest first
  EXPECT_EQ(p->allDatas[0]->valueForKey("updatetime"), 1420070400002.0);
  // Loading more after the first page asks for page 2.
  run(p, true);
  EXPECT_EQ(lastParam("m/projectcount.do", "pagenum"), "2");

  auto search = DataProvider::initWithDelegate<GetProjectDataProvider>(&recorder_);
  // The request type 2 with a project name asks for 50 rows a page, where the plain list above
  // asked for 15.
  search->setParamListWithUserIdProjectTypeGetProjectRequestTypeProjectName("zhangsan", 0, 2, "年度");
  run(search);
  EXPECT_EQ(lastParam("m/projectcount.do", "pagesize"), "50");
  EXPECT_EQ(lastParam("m/projectcount.do", "projectname"), "年度");
}

TEST_F(ProviderRows, ServiceHallOrderAndCountOnlyMode) {
  json data = json::array();
  // The order 3, 1, 2 is neither ascending nor descending, so sorting by orderNo and keeping the
  // answer's order give different first rows: s1 and s3.
  for (int order : {3, 1, 2}) data.push_back({{"id", "s" + std::to_string(order)}, {"orderNo", order}, {"appcode", "a"}});
  server_.setFixture("api/service/list.html", {{"status", 0}, {"data", data}});
  auto home = DataProvider::initWithDelegate<ServiceListDataProvider>(&recorder_);
  home->setParamListWithEmployeeIdContainerCode("e1", "OAHOME");
  auto hall = DataProvider::initWithDelegate<ServiceListDataProvider>(&recorder_);
  hall->setParamListWithEmployeeIdContainerCode("e1", "SERVICE");
  run(home);
  run(hall);
  // Read again after the hall stored the same three services, to show that the home container
  // still has exactly its own three rows.
  home->updateAllDatas();
  ASSERT_EQ(home->sortedDatas().size(), 3u);
  EXPECT_EQ(home->sortedDatas()[0]->valueForKey("sid"), "s1");
  EXPECT_EQ(hall->sortedDatas()[0]->valueForKey("sid"), "s3");  // the answer's order

  server_.setFixture("synccount.html", {{"status", 0}, {"data", json::array({{{"appcode", "mail"}, {"count", "4"}}})}});
  auto counts = DataProvider::initWithDelegate<ServiceListDataProvider>(&recorder_);
  // The last argument switches to counts: the request goes to synccount.html and the result lands
  // in listDatas, with the text "4" read as 4.0.
  counts->setParamListWithEmployeeIdContainerCodeTakeNumber("e1", "SERVICE", true);
  counts->query();
  ASSERT_TRUE(settle(*counts));
  counts->query();  // fresh counts in memory still ask again
  ASSERT_TRUE(settle(*counts));
  EXPECT_EQ(requestsTo("synccount.html"), 2u);
  ASSERT_EQ(counts->listDatas.size(), 1u);
  EXPECT_EQ(counts->listDatas[0].count, 4.0);
  // Three rows for each of the two containers; the count-only provider added none.
  EXPECT_EQ(networks::PortalStore::shared().count("ServiceListEntity"), 6u);
}

}  // namespace
