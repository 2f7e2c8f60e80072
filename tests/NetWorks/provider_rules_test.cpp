// The rules of single providers: the office counts, the two-way paging of a
// project's tasks, the task detail in the disk cache, the task actions, and
// the service conversation's pages, copies and read marks.
#include <set>

#include "NetWorks/providers/disk_cache.h"
#include "NetWorks/providers/office_list_providers.h"
#include "NetWorks/providers/portal_hooks.h"
#include "NetWorks/providers/service_content_provider.h"
#include "NetWorks/providers/task_action_providers.h"
#include "NetWorks/providers/task_list_providers.h"
#include "platform/notification_center.h"
#include "platform/user_defaults.h"
#include "provider_test_support.h"

namespace {

using nlohmann::json;
using portalserver::Behavior;

// Clears the two process-wide receivers after each test, before the base fixture takes down the
// rest, so counts and profiles do not carry over.
class ProviderRules : public nettest::ProviderTest {
 protected:
  void TearDown() override {
    networks::OfficeCountsReceiver::install(nullptr);
    networks::AccountProfileReceiver::install(nullptr);
    ProviderTest::TearDown();
  }
};

TEST_F(ProviderRules, OfficeCountsGoToTheReceiverOnlyForTheirListKind) {
  auto& counts = networks::OfficeCountsReceiver::current();
  // The code is wrapped in an ideographic space, a plain space and a line feed. The approval list
  // strips all three and gives "oa", while the notice list below keeps its blanks.
  server_.setFixture("oaapprovelist.html", {{"status", 0}, {"count", "7"}, {"appcode", "\u3000 oa\n"}, {"data", json::array()}});
  // The count is a fraction and is cut, not rounded: 4.9 becomes 4.
  server_.setFixture("oanotice.html", {{"status", 0}, {"count", 4.9}, {"appcode", " notice\n"}});
  server_.setFixture("reportList.html", {{"status", 0}, {"appcode", "rep"}});
  using networks::OfficeCountsReceiver;
  // Pointers to members let one loop check a different number and code of the same receiver for
  // each provider.
  struct Case {
    std::function<std::shared_ptr<DataProvider>()> make;
    int32_t OfficeCountsReceiver::*number;
    std::string OfficeCountsReceiver::*code;
    int32_t expected;
    std::string expectedCode;
  };
  std::vector<Case> cases = {
      {[&] {
         auto p = DataProvider::initWithDelegate<OaApproveListDataProvider>(&recorder_);
         p->setParamListWithEmployeeIdAndDatetimeTypePageview("e1", 0, 2, 3);  // done list: no count
         return p;
       },
       &OfficeCountsReceiver::oaNumber, &OfficeCountsReceiver::oaAppCode, 0, ""},
      {[&] {
         auto p = DataProvider::initWithDelegate<OaApproveListDataProvider>(&recorder_);
         p->setParamListWithEmployeeIdAndDatetimeTypePageview("e1", 0, 1, 2);
         return p;
       },
       &OfficeCountsReceiver::oaNumber, &OfficeCountsReceiver::oaAppCode, 7, "oa"},  // trimmed, wide blank too
      {[&] {
         auto p = DataProvider::initWithDelegate<OaNoticeDataProvider>(&recorder_);
         p->setParamListWithEmployeeIdTypePagetype("e1", 0, 2);
         return p;
       },
       &OfficeCountsReceiver::noticeNumber, &OfficeCountsReceiver::noticeAppCode, 4, " notice\n"},  // unchanged
      {[&] {
         auto p = DataProvider::initWithDelegate<ReportListDataProvider>(&recorder_);
         p->setParamListWithUseridPageview("u1", 2);
         return p;
       },
       &OfficeCountsReceiver::reportNumber, &OfficeCountsReceiver::reportAppCode, 0, "rep"},  // no count: 0
  };
  // Set to a value other than the expected 0, so the last case passes only if the provider really
  // writes the 0 for a missing count.
  counts.reportNumber = 9;
  // The order of the cases matters, because they share one receiver. The done list comes first and
  // must leave 0 and an empty code; after the second case the fields hold 7 and "oa".
  for (const Case& c : cases) {
    auto p = c.make();
    p->refresh();
    ASSERT_TRUE(settle(*p));
    EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
    EXPECT_EQ(counts.*(c.number), c.expected);
    EXPECT_EQ(counts.*(c.code), c.expectedCode);
  }
}

// Whoever hears of a new count reads the refreshed page without its old
// rows: they are gone before the count is set, the new ones come after.
TEST_F(ProviderRules, TheOldRowsAreGoneWhenTheCountArrives) {
  // Stands in as the receiver and notes how many rows of the entity the store holds at the moment
  // a count is set. A note such as "oa:0" means that the old rows were gone and the new ones not
  // yet stored.
  struct Probe : networks::OfficeCountsReceiver {
    std::string entity;
    std::vector<std::string> seen;
    void look(const char* what) {
      seen.push_back(std::string(what) + ":" +
                     std::to_string(networks::PortalStore::shared().findAll(entity).size()));
    }
    // Looks at the store first and then lets the base class take the number, so the receiver still
    // works as usual.
    void setOaNumber(int32_t n) override { look("oa"); OfficeCountsReceiver::setOaNumber(n); }
    void setNoticeNumber(int32_t n) override { look("notice"); OfficeCountsReceiver::setNoticeNumber(n); }
    void setReportNumber(int32_t n) override { look("report"); OfficeCountsReceiver::setReportNumber(n); }
  };
  auto probe = std::make_shared<Probe>();
  networks::OfficeCountsReceiver::install(probe);
  server_.setFixture("oaapprovelist.html", {{"status", 0}, {"count", 2}, {"data", {{{"taskid", "a"}}, {{"taskid", "b"}}}}});
  server_.setFixture("oanotice.html", {{"status", 0}, {"count", 1}, {"data", {{{"id", "n"}}}}});
  server_.setFixture("reportList.html", {{"status", 0}, {"count", 1}, {"data", {{{"reportid", "r"}}}}});
  struct Case {
    std::string entity;
    std::function<std::shared_ptr<DataProvider>()> make;
    std::string first, second;  // what the count's hearer saw on each refresh
  };
  const std::vector<Case> cases = {
      {"OaApproveEntity",
       [&] {
         auto p = DataProvider::initWithDelegate<OaApproveListDataProvider>(&recorder_);
         p->setParamListWithEmployeeIdAndDatetimeTypePageview("e1", 0, 1, 2);
         return p;
       },
       "oa:0", "oa:0"},
      {"OaNoticeEntity",
       [&] {
         auto p = DataProvider::initWithDelegate<OaNoticeDataProvider>(&recorder_);
         p->setParamListWithEmployeeIdTypePagetype("e1", 0, 2);
         return p;
       },
       "notice:0", "notice:0"},
      {"ReportEntity",
       [&] {
         auto p = DataProvider::initWithDelegate<ReportListDataProvider>(&recorder_);
         p->setParamListWithUseridPageview("u1", 2);
         return p;
       },
       "report:0", "report:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entity);
    // The probe is shared by the three cases, so its entity and notes are set afresh before each
    // provider runs.
    probe->entity = c.entity;
    probe->seen.clear();
    auto p = c.make();
    // The second refresh is the telling one. Before the first the store is empty and would give 0
    // in any order; before the second it holds the first answer's rows, so a count set too early
    // would be noted as "oa:2".
    for (int i = 0; i < 2; ++i) {
      p->refresh();
      ASSERT_TRUE(settle(*p));
      EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
    }
    EXPECT_EQ(probe->seen, (std::vector<std::string>{c.first, c.second}));
    // The rows did arrive in the end, so the zeros above are about the order of steps and not
    // about an empty answer.
    EXPECT_FALSE(p->allDatas.empty());
  }
}

// A count beyond any integer (1e10, 1e300) is unreadable: 0.
TEST_F(ProviderRules, AnOfficeCountOutOfRangeReadsAsZero) {
  auto& counts = networks::OfficeCountsReceiver::current();
  // The receiver's number is an int32_t, which ends at 2147483647. 1e10 and -1e10 lie outside it
  // on either side, and 1e300 does not even fit 64 bits.
  for (const double count : {1e10, -1e10, 1e300}) {
    SCOPED_TRACE(count);
    server_.setFixture("oanotice.html", {{"status", 0}, {"count", count}, {"appcode", "notice"}});
    // A leftover 5 would show that the unreadable count was skipped; it has to be overwritten with
    // 0.
    counts.noticeNumber = 5;
    auto p = DataProvider::initWithDelegate<OaNoticeDataProvider>(&recorder_);
    p->setParamListWithEmployeeIdTypePagetype("e1", 0, 2);
    p->refresh();
    ASSERT_TRUE(settle(*p));
    EXPECT_EQ(p->currentStatus(), DataProvider::kDone);
    EXPECT_EQ(counts.noticeNumber, 0);
  }
}

TEST_F(ProviderRules, FunctionEntriesMadeInOneTickListInTheAnswersReverseOrder) {
  // The clock stands still while the answer is stored: the entries still
  // come out newest first, the last of the answer at the top.
  server_.setFixture("funlist.html", {{"status", 0},
                                      {"data", json::array({{{"id", "a"}}, {{"id", "b"}}, {{"id", "c"}}, {{"id", "d"}}})}});
  auto p = DataProvider::initWithDelegate<FunListDataProvider>(&recorder_);
  p->setParamListWithEmployeeIdContainercode("e1", "APPHOME");
  p->refresh();
  ASSERT_TRUE(settle(*p));
  std::vector<std::string> ids;
  // With equal times the stamp alone cannot decide, so the answer's order a, b, c, d has to be
  // turned round by some other rule to give d, c, b, a.
  for (const auto& row : p->allDatas) ids.push_back(row->valueForKey("fid").get<std::string>());
  EXPECT_EQ(ids, (std::vector<std::string>{"d", "c", "b", "a"}));
}

TEST_F(ProviderRules, AllTasksOfAProjectPageBothWaysAndAFailureAsksForTheSamePageAgain) {
  server_.setBehavior("m/taskForAll.do", Behavior::make(Behavior::Kind::Echo));
  auto p = DataProvider::initWithDelegate<GetTaskFromProjectDataProvider>(&recorder_);
  p->setParamListWithUserIdProjectIdRequestProjectType("zhangsan", "p1", 1);
  // Makes the next refresh a first one, which asks with sort 1 and page 1.
  p->resetRefresh();
  std::vector<std::pair<std::string, std::string>> sent;
  // Makes one request, waits for it and notes the sort and page number the server received. The
  // ASSERT leaves only this lambda, so a step that does not settle adds no pair and the comparison
  // below fails as well.
  auto step = [&](bool refresh) {
    refresh ? p->refresh() : p->loadMore();
    ASSERT_TRUE(settle(*p));
    sent.emplace_back(lastParam("m/taskForAll.do", "sort"), lastParam("m/taskForAll.do", "pagenum"));
  };
  step(true);
  step(false);
  server_.setBehavior("m/taskForAll.do", Behavior::make(Behavior::Kind::NotJson));
  step(false);  // fails: page 3 is asked again next time
  server_.setBehavior("m/taskForAll.do", Behavior::make(Behavior::Kind::Echo));
  step(false);
  step(true);
  step(true);
  // Each direction counts its own pages. The first refresh and the two load-mores give sort 1 with
  // pages 1, 2 and 3, and the failed page 3 is repeated. The later refreshes go the other way with
  // sort -1 and start at page 1, although the first direction had got to 3.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"1", "1"}, {"1", "2"}, {"1", "3"}, {"1", "3"}, {"-1", "1"}, {"-1", "2"}};
  EXPECT_EQ(sent, expected);

  // A later refresh adds to the rows held, and stays a refresh for the
  // one who listens: it hears isRefresh set.
  struct RefreshSeen : DataProviderDelegate {
    std::vector<bool> refreshes;
    void querySuccessed(DataProvider* provider) override { refreshes.push_back(provider->isRefresh); }
  } seen;
  // The local listener replaces the recorder for one step. It is declared after p and so is
  // destroyed before it, which is why the recorder is put back below.
  p->delegate = &seen;
  const size_t held = p->allDatas.size();
  step(true);
  // Compared as a whole list, so it also shows that the refresh was reported exactly once.
  EXPECT_EQ(seen.refreshes, std::vector<bool>{true});
  EXPECT_GE(p->allDatas.size(), held) << "a later refresh keeps what is held";
  p->delegate = &recorder_;

  // A failed first refresh is undone whole: the retry is sort 1, page 1.
  p->resetRefresh();
  server_.setBehavior("m/taskForAll.do", Behavior::make(Behavior::Kind::NotJson));
  step(true);
  server_.setBehavior("m/taskForAll.do", Behavior::make(Behavior::Kind::Echo));
  step(true);
  // A retry sent as "-1" would mean the failed attempt had already been counted as the first
  // refresh.
  EXPECT_EQ(sent.back(), (std::pair<std::string, std::string>{"1", "1"}));
}

// Builds a board answer with count rows, numbered from 0 behind the prefix. "data" is present in
// each answer, empty unless listKey names it. With "rows" the answer therefore holds an empty
// "data" beside the filled list, and with a null listKey just the empty "data".
json boardAnswer(const char* listKey, int count, const std::string& prefix) {
  json rows = json::array();
  for (int i = 0; i < count; ++i) rows.push_back({{"ID", prefix + std::to_string(i)}, {"TaskName", "任务"}});
  json answer = {{"status", 0}, {"tomorrow", "2026-01-02"}, {"data", json::array()}};
  if (listKey) answer[listKey] = rows;
  return answer;
}

// The next board page counts the rows held in tens, whatever page size the
// board asked for.
TEST_F(ProviderRules, BoardLoadMoreCountsTheRowsHeldInTens) {
  struct Case {
    int held;
    const char* page;
  };
  // The page is the number of tens held, rounded up, plus one: 0 rows give 1, 20 give 3, and 25
  // count as three tens and give 4. The page size of 15 sent along plays no part in this.
  for (const Case& c : {Case{0, "1"}, Case{20, "3"}, Case{25, "4"}}) {
    SCOPED_TRACE(c.held);
    server_.setFixture("m/getTaskForMy.do", boardAnswer("data", c.held, "t"));
    auto p = DataProvider::initWithDelegate<TaskListDataProvider>(&recorder_);
    // Each case has its own user, "zhangsan0", "zhangsan20" and "zhangsan25". The store is shared
    // by the three rounds, so rows kept for one user must not count for the next.
    p->setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult("zhangsan" + std::to_string(c.held), "1", "15", 1,
                                                               "ignored");
    p->refresh();
    ASSERT_TRUE(settle(*p));
    ASSERT_EQ(p->allDatas.size(), static_cast<size_t>(c.held));
    p->loadMore();
    ASSERT_TRUE(settle(*p));
    EXPECT_EQ(lastParam("m/getTaskForMy.do", "pagenum"), c.page);
    EXPECT_EQ(lastParam("m/getTaskForMy.do", "pagesize"), "15");
    // The caller's "ignored" does not reach the server; the parameter is sent, but empty.
    EXPECT_EQ(lastParam("m/getTaskForMy.do", "whereresult"), "");
  }
}

// Rows come from "data", else "rows"; every row carries the answer's
// "tomorrow"; a refresh replaces only its own user's rows of its kind.
TEST_F(ProviderRules, BoardRowsAreKeptPerUserAndKind) {
  server_.setFixture("m/getTodoListForTaskAll.do", boardAnswer("data", 2, "todo"));
  auto todo = DataProvider::initWithDelegate<TaskListDataProvider>(&recorder_);
  // The same user takes part in both boards, so only the kind, 0 here and 2 below, tells their
  // rows apart.
  todo->setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult("zhangsan", "1", "10", 0, "");
  todo->refresh();
  ASSERT_TRUE(settle(*todo));
  ASSERT_EQ(todo->allDatas.size(), 2u);

  // The list is under "rows" and "data" is empty, so the provider has to fall back to the second
  // key.
  server_.setFixture("m/taskForMyAttention.do", boardAnswer("rows", 3, "f"));
  auto followed = DataProvider::initWithDelegate<TaskListDataProvider>(&recorder_);
  followed->setParamListWithUserIDPagenumPagesizeTaskTypeWhereresult("zhangsan", "1", "10", 2, "");
  followed->refresh();
  ASSERT_TRUE(settle(*followed));
  ASSERT_EQ(followed->allDatas.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(followed->allDatas[i]->valueForKey("uid"), "f" + std::to_string(i));  // the answer's order
    EXPECT_EQ(followed->allDatas[i]->valueForKey("tomorrow"), "2026-01-02");
    // The kind was passed as the number 2 and is stored as text.
    EXPECT_EQ(followed->allDatas[i]->valueForKey("taskType"), "2");
    EXPECT_EQ(followed->allDatas[i]->valueForKey("userid"), "zhangsan");
  }

  // An answer with neither list empties the followed board only.
  server_.setFixture("m/taskForMyAttention.do", boardAnswer(nullptr, 0, ""));
  followed->refresh();
  ASSERT_TRUE(settle(*followed));
  EXPECT_EQ(followed->currentStatus(), DataProvider::kDone);
  EXPECT_TRUE(followed->allDatas.empty());
  // Read again from the store after the followed board was emptied; the two rows of the other kind
  // must still be there.
  todo->updateAllDatas();
  EXPECT_EQ(todo->allDatas.size(), 2u);
}

TEST_F(ProviderRules, TaskDetailStaysInTheDiskCacheUntilTheNextSuccess) {
  auto p = DataProvider::initWithDelegate<DetailTaskDataProvider>(&recorder_);
  server_.setFixture("m/getTaskInfo.do", {{"status", 0}, {"taskname", "A"}});
  p->setParamListWithTaskIdUserName("a", "zhangsan");
  p->query();
  ASSERT_TRUE(settle(*p));
  // The second request, for task "b", is answered but refused with status 3, which must not touch
  // the cached detail.
  server_.setBehavior("m/getTaskInfo.do", Behavior::make(Behavior::Kind::Json, {{"status", 3}, {"msg", "no"}}));
  p->setParamListWithTaskIdUserName("b", "zhangsan");
  p->refresh();
  ASSERT_TRUE(settle(*p));
  EXPECT_EQ(p->currentStatus(), DataProvider::kFailed);
  // One key serves all tasks. After a failure the entry may thus belong to an earlier task than
  // the one last asked for: here it is still "A", though "b" was requested.
  auto cached = networks::DiskCache::sharedCache().objectForKey(networks::kDetailTaskCacheKey);
  ASSERT_TRUE(cached.has_value());
  EXPECT_EQ(cached->value("taskname", ""), "A");
}

TEST_F(ProviderRules, TaskActionsSendTheirValuesAndFeedbackPicksItsFormByIsComplete) {
  server_.setBehavior("", Behavior::make(Behavior::Kind::Echo));
  auto approve = DataProvider::initWithDelegate<TaskApproveProvider>(&recorder_);
  // Put there beforehand to show that successful actions leave dic alone; it is checked after both
  // answers are in.
  approve->dic = {{"msg", "earlier"}};
  approve->setParamListWithUserIDTaskIDOpinionRemindCodeOperateTypeWhereresult("zhangsan", "t1", "同意 & 好",
                                                                               "true,true", "OK", "");
  approve->query();
  approve->query();  // no rows: every query sends
  // Two requests are under way at once. The test first waits until both reached the server, then
  // until the client has none left, so the checks below see the finished state.
  ASSERT_TRUE(server_.waitForArrivals(2));
  ASSERT_TRUE(pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(requestsTo("m/taskApprove.do"), 2u);
  // The text holds an ampersand and characters beyond ASCII. If the value were not encoded, the
  // ampersand would end the parameter early.
  EXPECT_EQ(lastParam("m/taskApprove.do", "opinion"), "同意 & 好");
  EXPECT_EQ(approve->dic.value("msg", ""), "earlier");

  auto forward = DataProvider::initWithDelegate<TaskForwardProvider>(&recorder_);
  forward->setParamListWithUserIDConvalueDealerTaskeidWhereresult("zhangsan", "请办", "lisi,wangwu", "t9", "");
  forward->refresh();
  ASSERT_TRUE(settle(*forward));
  EXPECT_EQ(lastParam("m/taskForward.do", "taskid"), "t9");

  auto feedback = DataProvider::initWithDelegate<FeedbackProvider>(&recorder_);
  // The last argument picks the form. True sends the text as taskcontent to taskForFillOver.do
  // with an empty whereresult; false sends it as ontimecontent to taskForOnTime.do without a
  // whereresult. The "anything" passed in is not sent in either case.
  feedback->setParamListWithUserIDItemidIsrtxIsinfoTaskcontentWhereresultIsComplete("zhangsan", "i1", "1", "0",
                                                                                    "做完了", "anything", true);
  feedback->refresh();
  ASSERT_TRUE(settle(*feedback));
  EXPECT_EQ(lastParam("m/taskForFillOver.do", "taskcontent"), "做完了");
  EXPECT_EQ(lastParam("m/taskForFillOver.do", "whereresult"), "");
  // "<absent>" stands for a request that arrived without this parameter, which is different from
  // one that carried it empty.
  EXPECT_EQ(lastParam("m/taskForFillOver.do", "filename"), "<absent>");
  feedback->setParamListWithUserIDItemidIsrtxIsinfoTaskcontentWhereresultIsComplete("zhangsan", "i1", "1", "0",
                                                                                    "进行中", "anything", false);
  feedback->refresh();
  ASSERT_TRUE(settle(*feedback));
  EXPECT_EQ(lastParam("m/taskForOnTime.do", "ontimecontent"), "进行中");
  EXPECT_EQ(lastParam("m/taskForOnTime.do", "whereresult"), "<absent>");
}

// ---- the service conversation

class ServiceConversation : public ProviderRules {
 protected:
  // The account's userid "10001" differs from the employee id "e1" given to the provider, so a
  // test can tell which of the two a request used.
  void SetUp() override {
    ProviderRules::SetUp();
    auto account = std::make_shared<networks::AccountProfileReceiver>();
    account->userid_ = "10001";
    networks::AccountProfileReceiver::install(account);
    provider_ = DataProvider::initWithDelegate<ServiceContentDataProvider>(&recorder_);
    provider_->setParamListWithEmployeeidServiceResId("e1", "mail");
  }
  // Builds one message the way the server sends it. The time is given in seconds and sent in
  // milliseconds, so 1000 becomes 1000000.
  static json message(const std::string& code, double seconds, const std::string& text = "hi") {
    return {{"type", 1}, {"datetime", seconds * 1000}, {"msgcode", code},
            {"contents", json::array({{{"text", text}}})}};
  }
  // Sets what the next list requests get; it replaces the previous answer and sends nothing
  // itself.
  void answer(const std::vector<json>& messages) {
    server_.setFixture("content/list.html", {{"status", 0}, {"data", messages}});
  }
  // The codes in the order shown, with the oldest message first and the newest last.
  std::vector<std::string> shownCodes() const {
    std::vector<std::string> out;
    for (const auto& row : provider_->needShowDatas) out.push_back(row->valueForKey("msgcode").get<std::string>());
    return out;
  }
  std::shared_ptr<ServiceContentDataProvider> provider_;
};

TEST_F(ServiceConversation, PagesOfThreeGoBackInTimeWithoutSkippingOrDoublingEqualTimes) {
  // Seven messages, four of them at the same second.
  answer({message("m1", 1000), message("m2", 2000), message("m3", 2000), message("m4", 2000), message("m5", 2000),
          message("m6", 3000), message("m7", 4000)});
  provider_->query();
  ASSERT_TRUE(settle(*provider_));
  EXPECT_EQ(shownCodes().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    // The server has nothing older to give, so the remaining messages come from those stored by
    // the first query. With pages of three the list grows from 3 to 6 to 7, and the third call
    // finds nothing more.
    answer({});
    provider_->loadMore();
    ASSERT_TRUE(settle(*provider_));
  }
  std::vector<std::string> all = shownCodes();
  EXPECT_EQ(all.size(), 7u);
  // Seven codes in the list and seven different ones in the set: together they rule out both
  // doubled and missing messages.
  const std::set<std::string> seen(all.begin(), all.end());
  EXPECT_EQ(seen.size(), 7u);
  EXPECT_EQ(all.front(), "m1");
  EXPECT_EQ(all.back(), "m7");
  // A message sent again by the server replaces its row: still seven rows.
  answer({message("m7", 4000, "edited")});
  provider_->refresh();
  ASSERT_TRUE(settle(*provider_));
  EXPECT_EQ(networks::PortalStore::shared().count("ServiceContentListEntity"), 7u);
  EXPECT_EQ(provider_->needShowDatas.back()->valueForKey("content"), "edited");
}

TEST_F(ServiceConversation, TimeHeadersReadMarksAndTheWelcomeMessage) {
  int badgeUpdates = 0;
  // The handler holds a reference to the local counter, so the observer is removed before the test
  // returns.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, networks::kServiceListUpdateBadgeNotification, [&](const platform::Notification&) { ++badgeUpdates; });
  answer({message("a", 1000), message("b", 1200), message("c", 1400)});
  provider_->query();
  ASSERT_TRUE(settle(*provider_));
  // The gap is counted from the last message that has a header, not from the one before. b comes
  // 200 s after a and gets none. c comes just 200 s after b but 400 s after a, so it gets one.
  EXPECT_EQ(provider_->isShowMsgTimeDatas, (std::vector<bool>{true, false, true}));
  // The read mark is a request of its own that follows the list, so a settled provider does not
  // mean it has been answered yet.
  ASSERT_TRUE(pumpUntil([&] { return badgeUpdates == 1; }));
  EXPECT_EQ(lastParam("isread.html", "msgcode"), "a,b,c");
  // The account's id, not the "e1" the provider was set up with.
  EXPECT_EQ(lastParam("isread.html", "employeeid"), "10001");

  // A sent message 200 s after the last one gets no header.
  provider_->insertNewMessageWith(message("d", 1600));
  // c at 1400 s has a header, so d at 1600 s is measured from there.
  EXPECT_FALSE(provider_->isShowMsgTimeDatas.back());

  provider_->autoInsertWelcomeMessage("欢迎");
  // The second call must not add another row. The welcome message is stored with an empty msgcode,
  // which is how the fetch below finds it.
  provider_->autoInsertWelcomeMessage("欢迎");
  networks::FetchRequest welcome;
  welcome.entity = "ServiceContentListEntity";
  welcome.predicate = {{"msgcode", "=", ""}};
  EXPECT_EQ(networks::PortalStore::shared().fetch(welcome).size(), 1u);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Elements of "data" that are no message (a number, a plain text, null)
// are neither stored nor marked read; a text holding a message counts.
TEST_F(ServiceConversation, ElementsThatAreNoMessageAreSkipped) {
  // Five elements, of which two are messages. The last is a message written out as JSON text, so
  // being a string is not what rules an element out; "not a message" fails because it does not
  // hold one.
  answer({json(5), json("not a message"), json(nullptr), message("a", 1000),
          json(message("b", 1200).dump())});
  provider_->query();
  ASSERT_TRUE(settle(*provider_));
  EXPECT_EQ(shownCodes(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(networks::PortalStore::shared().count("ServiceContentListEntity"), 2u);
  // The list can settle before the read mark reaches the server. Until then lastParam gives "<no
  // request>", so the loop runs on until a real value appears.
  ASSERT_TRUE(pumpUntil([&] { return lastParam("isread.html", "msgcode") != "<no request>"; }));
  EXPECT_EQ(lastParam("isread.html", "msgcode"), "a,b");
}

// Each read mark that succeeds updates the hall's badges, also when a later
// one was sent before it was answered; a refused one is dropped.
TEST_F(ServiceConversation, EveryReadMarkThatSucceedsUpdatesTheBadges) {
  int badgeUpdates = 0;
  platform::NotificationCenter::defaultCenter().addObserver(
      this, networks::kServiceListUpdateBadgeNotification, [&](const platform::Notification&) { ++badgeUpdates; });
  server_.setFixture("isread.html", {{"status", 0}});
  // Answers are held back so that both read marks are open at the same time; otherwise the first
  // might be finished before the second is sent.
  server_.hold();
  provider_->readMessageWithMsgCodes({"a"});
  provider_->readMessageWithMsgCodes({"b", "c"});
  ASSERT_TRUE(server_.waitForArrivals(2));
  server_.release();
  // Two successes give two updates. If the second mark pushed the first aside, the count would
  // stop at 1.
  ASSERT_TRUE(pumpUntil([&] { return badgeUpdates == 2; }));
  // One call is one request: the codes "b" and "c" travel together as "b,c". Requests without a
  // msgcode are passed over.
  std::multiset<std::string> sent;  // the two may arrive in either order
  for (const auto& r : server_.requests()) {
    auto code = r.params.find("msgcode");
    if (code != r.params.end()) sent.insert(code->second);
  }
  EXPECT_EQ(sent, (std::multiset<std::string>{"a", "b,c"}));
  server_.setBehavior("isread.html", Behavior::make(Behavior::Kind::Json, {{"status", 4}, {"msg", "no"}}));
  const int failures = recorder_.failures;
  provider_->readMessageWithMsgCodes({"d"});
  // There is no notification to wait for when a mark is refused, so the test waits until the
  // client has no request left and then checks that nothing changed.
  ASSERT_TRUE(pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }));
  EXPECT_EQ(badgeUpdates, 2);
  // A refused read mark is not reported to the delegate as a failure either.
  EXPECT_EQ(recorder_.failures, failures);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(ServiceConversation, FailuresShowTheCacheAndLateAnswersAreIgnored) {
  // With the server down and no message stored yet there is nothing to show, so the refresh ends
  // as kFailed with a message of the client's own.
  server_.stop();
  provider_->refresh();
  ASSERT_TRUE(settle(*provider_));
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kFailed);
  EXPECT_EQ(provider_->dic.value("msg", ""), "请检查网络");

  ASSERT_GT(server_.start(), 0);
  // The restarted server may listen on another port, so the hosts are built again from its current
  // address.
  networks::PortalHosts h = nettest::testHosts();
  h.production = server_.baseUrl() + "/tormi3v";
  ServerQZInfo::sharedInstance().setHosts(h);
  answer({message("x", 1000)});
  provider_->refresh();
  ASSERT_TRUE(settle(*provider_));
  // The server answers but refuses. Unlike the first failure there is now a stored message "x", so
  // the provider shows it and ends as kDone.
  server_.setBehavior("content/list.html", Behavior::make(Behavior::Kind::Json, {{"status", 9}, {"msg", "忙"}}));
  provider_->refresh();
  ASSERT_TRUE(settle(*provider_));
  EXPECT_EQ(provider_->currentStatus(), DataProvider::kDone);  // the cache is shown
  EXPECT_EQ(shownCodes(), std::vector<std::string>{"x"});

  // An answer to a request that a newer one replaced changes nothing.
  server_.clearBehaviors();
  answer({message("late", 5000)});
  server_.hold();
  provider_->refresh();
  ASSERT_TRUE(server_.waitForArrivals(server_.requests().size()));
  // Holding the first request keeps the object alive after the next refresh replaces it, so its
  // address cannot be reused by the new one and the two stay distinguishable.
  std::shared_ptr<PortalApi> first = provider_->contentListApi;
  provider_->refresh();
  ServerResult stale;
  // A valid, successful answer with a newer message, handed over directly in the name of the
  // replaced request. The provider can turn it away only by noticing which request it belongs to.
  stale.dic = json{{"status", 0}, {"data", json::array({message("ghost", 6000)})}};
  provider_->serverApi_FinishedSuccessed(first.get(), stale);
  server_.release();
  ASSERT_TRUE(settle(*provider_));
  // Checked after the real answer was released, so the ghost must be missing from the final list
  // as well.
  for (const std::string& code : shownCodes()) EXPECT_NE(code, "ghost");
}

}  // namespace
