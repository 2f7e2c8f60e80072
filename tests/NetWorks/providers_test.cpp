// Every list provider against the test portal: first page, next page, an
// empty answer, a refusal, an answer that is not JSON, and an HTTP error.
#include <functional>
#include <set>

#include "NetWorks/providers/contact_providers.h"
#include "NetWorks/providers/document_providers.h"
#include "NetWorks/providers/home_providers.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/providers/project_providers.h"
#include "NetWorks/providers/service_providers.h"
#include "NetWorks/providers/task_list_providers.h"
#include "provider_test_support.h"

namespace {

using nlohmann::json;
using portalserver::Behavior;

struct ListCase {
  const char* name;
  std::function<std::shared_ptr<DataProvider>(DataProviderDelegate*)> make;
  const char* keyword;   // the action's path suffix
  const char* listKey;   // where the rows stand in the answer
  json element;          // one row of the answer
  // The parameter that names the page, its value on a refresh and on the
  // load-more that follows two rows ("" for a list without paging).
  const char* pageParam;
  const char* firstPage;
  const char* nextPage;
};

template <typename T>
std::shared_ptr<T> makeProvider(DataProviderDelegate* d) {
  return DataProvider::initWithDelegate<T>(d);
}

std::vector<ListCase> listCases() {
  return {
      {"approvals",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<OaApproveListDataProvider>(d);
         p->setParamListWithEmployeeIdAndDatetimeTypePageview("e1", 1767225600.5, 1, 2);
         return p;
       },
       "oaapprovelist.html", "data", {{"taskid", "t"}, {"title", "请假"}, {"datetime", 1767225600123LL}}, "start",
       "1", "3"},
      {"notices",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<OaNoticeDataProvider>(d);
         p->setParamListWithEmployeeIdTypePagetype("e1", 1, 5);
         return p;
       },
       "oanotice.html", "data", {{"id", "n"}, {"docsubject", "通知"}, {"datetime", 1767225600000LL}}, "start", "1",
       "2"},
      {"reports",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<ReportListDataProvider>(d);
         p->setParamListWithUseridPageview("u1", 2);
         return p;
       },
       "reportList.html", "data", {{"reportid", "r"}, {"title", "日报"}, {"reportdate", 1767225600000LL}}, "start",
       "0", "2"},
      {"task board",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<TaskListDataProvider>(d);
         p->setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult("zhangsan", "1", "10", 1, "ignored");
         return p;
       },
       "m/getTaskForMy.do", "data", {{"ID", "t1"}, {"TaskName", "任务"}}, "pagenum", "1", "2"},
      {"project tasks (done)",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<GetTaskFromProjectDataProvider>(d);
         p->setParamListWithUserIdProjectIdRequestProjectType("zhangsan", "p1", 4);
         return p;
       },
       "m/taskForOver.do", "rows", {{"ID", "t1"}, {"TaskName", "任务"}}, "pagenum", "1", "2"},
      {"projects",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<GetProjectDataProvider>(d);
         p->setParamListWithUserIdProjectTypeGetProjectRequestType("zhangsan", 1, 1);
         return p;
       },
       "m/projectcount.do", "info", {{"ID", "p1"}, {"TaskName", "项目"}, {"Createtime", "/Date(1420070400000)/"}},
       "pagenum", "1", "2"},
      {"members",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<GetUserDataProvider>(d);
         p->setParamListWithOrgIDUserNamePageIndexPageSizeMemberRequestType("org1", "", 1, 2, 2);
         return p;
       },
       "m/getUser.do", "Data", {{"username", "lisi"}, {"all", 3}}, "pageindex", "1", "2"},
      {"member search",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<SearchContactDataProvider>(d);
         p->setParamListWithOrgIDUserNamePageIndexPageSize("org1", "li", 1, 2);
         return p;
       },
       "m/getUser.do", "Data", {{"username", "lisi"}}, "pageindex", "1", "2"},
      {"shared documents",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<DocumentListDataProvider>(d);
         p->setParamListWithUserIDPageNumPageSizeType("zhangsan", 1, 10, 2);
         return p;
       },
       "/m/getShareDocumentListByUser.do", "data",
       {{"document_id", "d1"}, {"title", "文档"}, {"create_time", "2026-01-01 08:00:00.0"}}, "page", "1", "2"},
      {"sub-units",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<GetSubOrgsDataProvider>(d);
         p->setParamListWithOrgCodeMemberRequestType("org1", 3);
         return p;
       },
       "m/getSubOrgs.do", "data", {{"orgCode", "o2"}, {"shortName", "部门"}}, "", "", ""},
      {"news",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<NewsListDataProvider>(d);
         p->setParamListWithEmployeeId(std::nullopt);
         return p;
       },
       "newslist.html", "data", {{"id", "n1"}, {"title", "新闻"}}, "", "", ""},
      {"service hall",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<ServiceListDataProvider>(d);
         p->setParamListWithEmployeeIdContainerCode("e1", "SERVICE");
         return p;
       },
       "api/service/list.html", "data", {{"id", "s1"}, {"appcode", "mail"}, {"serviceName", "邮件"}}, "", "", ""},
      {"service menu",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<ServiceMenuDataProvider>(d);
         p->setParamListWithEmployeeidServiceResId("e1", "mail");
         return p;
       },
       "menu.html", "data", {{"id", "m1"}, {"name", "菜单"}, {"submenus", json::array({{{"id", "x"}}})}}, "", "", ""},
      {"folders",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<FileDocumentDataProvider>(d);
         p->setParamListWithUserIdPageNumPageSize("zhangsan", 1, 10);
         return p;
       },
       "m/getShareFileList.do", "data", {{"file_id", "f1"}, {"file_name", "制度"}}, "", "", ""},
      {"contacts of a unit",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<GetContactsByOrgCodeDataProvider>(d);
         p->setParamListWithOrgCode("org1");
         return p;
       },
       "m/getContactsByOrgCode.do", "data", {{"username", "lisi"}, {"employeeName", "李四"}}, "", "", ""},
      {"my feedback",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<ServiceMyFeedbackProvider>(d);
         p->setParamListWithUserid("e1");
         return p;
       },
       "load.html", "data", {{"id", "f1"}, {"content", "建议"}, {"createTime", "2015-03-01 08:30:05.250"}}, "", "",
       ""},
      {"function entries",
       [](DataProviderDelegate* d) {
         auto p = makeProvider<FunListDataProvider>(d);
         p->setParamListWithEmployeeIdContainercode("e1", "APPHOME");
         return p;
       },
       "funlist.html", "data", {{"id", "f1"}, {"title", "入口"}, {"urltype", 2}}, "", "", ""},
  };
}

json answerWith(const ListCase& c, int rows, const std::string& tag = "") {
  json list = json::array();
  for (int i = 0; i < rows; ++i) {
    json e = c.element;
    e["n"] = tag + std::to_string(i);
    list.push_back(e);
  }
  return {{"status", 0}, {"msg", "ok"}, {c.listKey, list}};
}

class Providers : public nettest::ProviderTest {};

TEST_F(Providers, FirstPageNextPageEmptyRefusalAndBadAnswers) {
  for (const ListCase& c : listCases()) {
    SCOPED_TRACE(c.name);
    server_.clearBehaviors();
    server_.clearRecords();
    nettest::ProviderRecorder rec;
    std::shared_ptr<DataProvider> p = c.make(&rec);

    // First page: two rows.
    if (*c.pageParam) {
      server_.setFixture(c.keyword, {{"$pages",
                                      {{"param", c.pageParam},
                                       {"answers", {{c.firstPage, answerWith(c, 2, "a")},
                                                    {c.nextPage, answerWith(c, 1, "b")}}}}}});
    } else {
      server_.setFixture(c.keyword, answerWith(c, 2));
    }
    p->refresh();
    ASSERT_TRUE(settle(*p));
    EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
    EXPECT_EQ(p->allDatas.size(), 2u);
    if (*c.pageParam) {
      EXPECT_EQ(lastParam(c.keyword, c.pageParam), c.firstPage);
      // Next page: asked for by what is held, added to it.
      p->loadMore();
      ASSERT_TRUE(settle(*p));
      EXPECT_EQ(lastParam(c.keyword, c.pageParam), c.nextPage);
      EXPECT_EQ(p->allDatas.size(), 3u);
    }
    const size_t held = p->allDatas.size();

    // A refusal, an answer that is not JSON (or JSON but no object), an HTTP
    // error and a connection closed without an answer keep the rows and are
    // reported with their message.
    struct Bad {
      Behavior behavior;
      json status;  // null: no answer at all
    };
    Behavior status500 = Behavior::make(Behavior::Kind::NotJson);
    status500.httpStatus = 500;
    for (const Bad& bad : {Bad{Behavior::make(Behavior::Kind::Json, {{"status", 5}, {"msg", "拒绝"}}), 5},
                           Bad{Behavior::make(Behavior::Kind::NotJson), 7001},
                           Bad{Behavior::make(Behavior::Kind::Empty), 7002},
                           Bad{Behavior::make(Behavior::Kind::Array), 7003}, Bad{status500, 7001},
                           Bad{Behavior::make(Behavior::Kind::Drop), nullptr}}) {
      server_.setBehavior(c.keyword, bad.behavior);
      const int failuresBefore = rec.failures;
      p->refresh();
      ASSERT_TRUE(settle(*p));
      EXPECT_EQ(p->currentStatus(), DataProvider::kFailed);
      EXPECT_EQ(rec.failures, failuresBefore + 1);
      EXPECT_EQ(p->dic.value("status", json()), bad.status);
      EXPECT_FALSE(p->dic.value("msg", "").empty());
      p->updateAllDatas();
      EXPECT_EQ(p->allDatas.size(), held);
    }

    // An empty list replaces the rows held.
    server_.clearBehaviors();
    server_.setFixture(c.keyword, {{"status", 0}, {"msg", "ok"}, {c.listKey, json::array()}});
    p->refresh();
    ASSERT_TRUE(settle(*p));
    EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
    EXPECT_TRUE(p->allDatas.empty());
  }
}

// The folder list has no further page: a load-more sends nothing and ends
// at once, leaving the folders as they were (a footer that waited for an
// answer would spin for ever).
TEST_F(Providers, AFolderLoadMoreEndsAtOnceWithTheFoldersHeld) {
  auto p = makeProvider<FileDocumentDataProvider>(&recorder_);
  p->setParamListWithUserIdPageNumPageSize("zhangsan", 1, 10);
  server_.setFixture("m/getShareFileList.do",
                     {{"status", 0}, {"data", json::array({{{"file_id", "f1"}}, {{"file_id", "f2"}}})}});
  p->refresh();
  ASSERT_TRUE(settle(*p));
  ASSERT_EQ(p->allDatas.size(), 2u);
  const size_t requests = server_.requests().size();
  const int successes = recorder_.successes, begins = recorder_.begins;

  p->loadMore();
  EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
  EXPECT_EQ(recorder_.begins, begins + 1);
  EXPECT_EQ(recorder_.successes, successes + 1);
  EXPECT_FALSE(p->isRefresh);
  EXPECT_EQ(p->allDatas.size(), 2u);
  EXPECT_TRUE(QZRestClient::sharedInstance().allApis.empty());  // nothing was sent
  EXPECT_EQ(server_.requests().size(), requests);
}

// A folder's documents are refreshed alone: another folder's rows, held in
// the same store, stay; a share asked for is marked done by the next list.
TEST_F(Providers, AFolderRefreshReplacesOnlyThatFoldersDocumentsAndAShareIsMarkedDone) {
  auto folder = [&](const std::string& id) {
    auto p = makeProvider<DocumentListDataProvider>(&recorder_);
    p->setParamListWithFileIDUserIDPageNumPageSize(id, "zhangsan", 1, 10);
    return p;
  };
  auto docs = [](const std::string& folderId, std::vector<std::string> ids) {
    json list = json::array();
    for (const auto& id : ids) {
      list.push_back({{"document_id", id}, {"file_id", folderId}, {"last_update_time", "2026-01-01 08:00:00.0"}});
    }
    return json{{"status", 0}, {"data", list}};
  };
  auto idsOf = [](const DocumentListDataProvider& p) {
    std::set<std::string> out;
    for (const auto& row : p.allDatas) out.insert(row->valueForKey("documentID").get<std::string>());
    return out;
  };
  auto a = folder("A"), b = folder("B");
  server_.setFixture("/m/getShareDocumentList.do", docs("A", {"a1", "a2"}));
  a->refresh();
  ASSERT_TRUE(settle(*a));
  ASSERT_EQ(idsOf(*a), (std::set<std::string>{"a1", "a2"}));
  server_.setFixture("/m/getShareDocumentList.do", docs("B", {"b1"}));
  b->refresh();
  ASSERT_TRUE(settle(*b));
  ASSERT_EQ(idsOf(*b), (std::set<std::string>{"b1"}));
  server_.setFixture("/m/getShareDocumentList.do", docs("A", {"a3"}));
  a->addShareDocumentWithUserInfoFileIDDocumentIdType("zhangsan", "A", "a1", 2);
  EXPECT_FALSE(a->shareSuccess);
  a->refresh();
  ASSERT_TRUE(settle(*a));
  EXPECT_EQ(idsOf(*a), (std::set<std::string>{"a3"}));
  b->updateAllDatas();  // read again from the store
  EXPECT_EQ(idsOf(*b), (std::set<std::string>{"b1"}));
  EXPECT_TRUE(a->shareSuccess);
  EXPECT_EQ(a->shareType, 3);
}

// A feedback's creation text is a Shanghai time kept as seconds since 1970
// with its fraction; a text that does not read gives 0.
TEST_F(Providers, AFeedbackTimeIsShanghaiSecondsWithTheFraction) {
  const std::pair<const char*, double> cases[] = {
      {"2015-03-01 08:30:05.250", 1425169805.25}, {"2015-03-01 08:30:05.0", 1425169805.0}, {"yesterday", 0}};
  for (const auto& [text, seconds] : cases) {
    SCOPED_TRACE(text);
    server_.setFixture("load.html", {{"status", 0}, {"data", json::array({{{"id", "f1"}, {"createTime", text}}})}});
    auto p = makeProvider<ServiceMyFeedbackProvider>(&recorder_);
    p->setParamListWithUserid("e1");
    p->refresh();
    ASSERT_TRUE(settle(*p));
    ASSERT_EQ(p->allDatas.size(), 1u);
    EXPECT_DOUBLE_EQ(p->allDatas[0]->valueForKey("datetime").get<double>(), seconds);
  }
}

TEST_F(Providers, ATransportFailureNamesTheCause) {
  auto p = makeProvider<OaNoticeDataProvider>(&recorder_);
  p->setParamListWithEmployeeIdTypePagetype("e1", 1, 5);
  server_.stop();
  p->refresh();
  ASSERT_TRUE(settle(*p));
  EXPECT_EQ(p->currentStatus(), DataProvider::kFailed);
  EXPECT_EQ(p->dic.value("msg", ""), "请检查网络");
  ASSERT_TRUE(p->requestError.has_value());
}

TEST_F(Providers, FreshListsAnswerFromTheCacheUntilTheirExpiry) {
  auto p = makeProvider<OaNoticeDataProvider>(&recorder_);  // 180 tenths: 18 s
  p->setParamListWithEmployeeIdTypePagetype("e1", 1, 5);
  server_.setFixture("oanotice.html", {{"status", 0}, {"data", json::array({{{"id", "n1"}}})}});
  p->query();
  ASSERT_TRUE(settle(*p));
  ASSERT_EQ(requestsTo("oanotice.html"), 1u);
  clock_->setWallMillis(kStartMillis + 17000);
  p->query();
  EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
  EXPECT_EQ(requestsTo("oanotice.html"), 1u);
  clock_->setWallMillis(kStartMillis + 19000);
  p->query();
  ASSERT_TRUE(settle(*p));
  EXPECT_EQ(requestsTo("oanotice.html"), 2u);
}

TEST_F(Providers, ARefreshCutsAnOverfullEntityToItsNewestRows) {
  auto p = makeProvider<OaNoticeDataProvider>(&recorder_);
  p->setParamListWithEmployeeIdTypePagetype("e1", 1, 5);
  networks::PortalStore& store = networks::PortalStore::shared();
  for (int i = 0; i < 3001; ++i) {
    store.createObject("OaNoticeEntity", {{"onid", std::to_string(i)}, {"employeeid", "someone else"},
                                          {"updatetime", static_cast<double>(i)}});
  }
  ASSERT_TRUE(store.save());
  server_.setFixture("oanotice.html", {{"status", 0}, {"data", json::array({{{"id", "new"}}})}});
  p->loadMore();  // a load-more never trims
  ASSERT_TRUE(settle(*p));
  EXPECT_EQ(store.count("OaNoticeEntity"), 3002u);
  p->refresh();
  ASSERT_TRUE(settle(*p));
  EXPECT_EQ(store.count("OaNoticeEntity"), 75u);
  EXPECT_EQ(p->allDatas.size(), 1u);  // the newest row, just stored, stays
}

TEST_F(Providers, EachPageViewAndTypeKeepsItsOwnRows) {
  server_.setFixture("oaapprovelist.html",
                     {{"status", 0}, {"data", json::array({{{"taskid", "a"}, {"type", 1}}, {{"taskid", "b"}, {"type", 2}}})}});
  auto home = makeProvider<OaApproveListDataProvider>(&recorder_);
  home->setParamListWithEmployeeIdAndDatetimeTypePageview("e1", 0, 1, 2);
  auto done = makeProvider<OaApproveListDataProvider>(&recorder_);
  done->setParamListWithEmployeeIdAndDatetimeTypePageview("e1", 0, 2, 3);
  home->refresh();
  ASSERT_TRUE(settle(*home));
  done->refresh();
  ASSERT_TRUE(settle(*done));
  EXPECT_EQ(home->allDatas.size(), 2u);  // page view 2: any type
  // Page view 3 reads its type only (the answer's "type" is the row's).
  ASSERT_EQ(done->allDatas.size(), 1u);
  EXPECT_EQ(done->allDatas[0]->valueForKey("oaid"), "b");
  server_.setFixture("oaapprovelist.html", {{"status", 0}, {"data", json::array()}});
  done->refresh();
  ASSERT_TRUE(settle(*done));
  home->updateAllDatas();
  EXPECT_EQ(home->allDatas.size(), 2u);
}

}  // namespace
