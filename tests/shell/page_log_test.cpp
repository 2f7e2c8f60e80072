// Page views and usage events reach the portal's page-view action.
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/bundle.h"
#include "platform/clock.h"
#include "shell/log_recorder.h"
#include "shell/placeholder_page.h"
#include "shell/qz_view_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

// Carries the name and URL of a page that is in the list, so its refusal through needAddLog() is
// the one thing that can keep it from being recorded.
class QuietPage : public PlaceholderViewController {
 public:
  QuietPage(const std::string& url, const shell::Query& q) : PlaceholderViewController("OfficeOAAproveViewController", url, q) {}
  bool needAddLog() const override { return false; }
};

// Fixture that gives the recorder a small known page list and reads the records back from the test
// portal's own request log. The recorder is a process-wide singleton, so the list set here would
// leak into later tests if TearDown did not drop it.
class PageLog : public shelltest::ShellFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    shell::registerShellPageClasses();
    // Three shapes of entry: without a service, with one, and without a URL. The tests tell the
    // cases apart by these differences, so a field added here can turn an expected empty value
    // into a real one.
    LogRecorder::sharedInstance().setPageList(nlohmann::json{
        {"OfficeOAAproveViewController", {{"URL", "vivuruza://OfficeOAAproveViewController"}, {"Model", "通知公告"}}},
        {"ServiceDetailViewController",
         {{"URL", "vivuruza://ServiceDetailViewController"}, {"Model", "服务大厅"}, {"Service", "服务详情"}}},
        {"OfficeMeViewController", {{"Model", "我的"}}},  // no URL: not recorded
    });
    account().userid = "10001";
    // Records are sent only while a vid is set; a later test resets it and sees a listed page go
    // unrecorded.
    account().vid = "v-10001";  // the device is registered
  }
  void TearDown() override {
    // With nullopt the recorder forgets the test's list, and the next pageList() reads the shipped
    // one from the bundle's resources.
    LogRecorder::sharedInstance().setPageList(std::nullopt);
    ShellFixture::TearDown();
  }
  // Loads a page's view (which records it) and answers the page-view
  // requests that reached the portal.
  std::vector<portalserver::RecordedRequest> show(const std::string& name, const std::string& url,
                                                  const shell::Query& query = std::nullopt) {
    // Earlier requests are dropped first, so the answer holds what this one page caused. The page
    // stays alive until pageViews() has waited for its request.
    server_.clearRecords();
    auto page = std::make_shared<PlaceholderViewController>(name, url, query);
    page->view();
    return pageViews();
  }
  // Runs the loop until no request is open, then keeps those sent to addLog.html. The wait matters
  // most where a test expects nothing: without it an empty answer could just mean that the request
  // was still on its way.
  std::vector<portalserver::RecordedRequest> pageViews() {
    pumpUntil([] { return QZRestClient::sharedInstance().allApis.empty(); }, 3000);
    std::vector<portalserver::RecordedRequest> out;
    for (const auto& r : server_.requests()) {
      if (r.path.find("addLog.html") != std::string::npos) out.push_back(r);
    }
    return out;
  }
  static std::string param(const portalserver::RecordedRequest& r, const std::string& key) {
    auto it = r.params.find(key);
    return it == r.params.end() ? "<none>" : it->second;
  }
};

TEST_F(PageLog, ListedPagesAreRecordedWithTheirModuleServiceAndAppCode) {
  auto sent = show("ServiceDetailViewController", "vivuruza://ServiceDetailViewController?x=1",
                   nlohmann::json{{"appcode", "mail"}});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(param(sent[0], "userid"), "10001");
  EXPECT_EQ(param(sent[0], "pageview"), "<none>");
  // The recorded URL is the one from the list, so the "?x=1" of the opened URL is not in it.
  EXPECT_EQ(param(sent[0], "actionurl"), "vivuruza://ServiceDetailViewController");
  EXPECT_EQ(param(sent[0], "model"), "服务大厅");
  EXPECT_EQ(param(sent[0], "service"), "服务详情");
  EXPECT_EQ(param(sent[0], "appcode"), "mail");
  // A full date and time such as "2026-12-30 20:00:00" has 10 + 1 + 8 = 19 characters.
  EXPECT_EQ(param(sent[0], "opertime").size(), 19u);

  sent = show("OfficeOAAproveViewController", "vivuruza://OfficeOAAproveViewController");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "model"), "通知公告");
  // The entry has no service and the page got no query, yet both parameters are sent, as empty
  // texts.
  EXPECT_EQ(param(sent[0], "service"), "");
  EXPECT_EQ(param(sent[0], "appcode"), "");
}

TEST_F(PageLog, UnlistedQuietAndUnregisteredPagesAreNotRecorded) {
  // This page has no entry in the list, while the next one has an entry that lacks a URL; either
  // is enough to stop the record.
  EXPECT_TRUE(show("SettingViewController", "vivuruza://SettingViewController").empty());
  EXPECT_TRUE(show("OfficeMeViewController", "vivuruza://OfficeMeViewController").empty());
  server_.clearRecords();
  std::make_shared<QuietPage>("vivuruza://OfficeOAAproveViewController", std::nullopt)->view();
  EXPECT_TRUE(pageViews().empty());
  // The same page with the same entry is recorded in the test above, so the missing vid alone
  // makes the difference here.
  account().vid.reset();  // the device is not registered with the portal
  EXPECT_TRUE(show("OfficeOAAproveViewController", "vivuruza://OfficeOAAproveViewController").empty());
}

// What counts is whether the entry has a URL text, not whether it says anything: "" is reported as
// an empty actionurl, while the number 7 is treated like no URL and the page is skipped.
TEST_F(PageLog, AnEntryWithAnEmptyUrlIsStillReported) {
  LogRecorder::sharedInstance().setPageList(nlohmann::json{
      {"OfficeOAAproveViewController", {{"URL", ""}, {"Model", "通知公告"}}},
      {"ServiceDetailViewController", {{"URL", 7}, {"Model", "服务大厅"}}},  // not a text: no URL
  });
  auto sent = show("OfficeOAAproveViewController", "vivuruza://OfficeOAAproveViewController");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(param(sent[0], "actionurl"), "");
  EXPECT_EQ(param(sent[0], "model"), "通知公告");
  EXPECT_TRUE(show("ServiceDetailViewController", "vivuruza://ServiceDetailViewController").empty());
}

TEST_F(PageLog, TheTimeIsTheCalendarYearAtTheYearsEnd) {
  server_.clearRecords();
  {
    // 30 December 2026, 12:00 UTC: the week-based year would already be 2027.
    testsupport::SettlingClock clock(1798632000000LL);
    // The manual clock covers just this call, so the time has to be taken when the record is made
    // and not when the request is answered.
    LogRecorder::sharedInstance().logUrlModelServiceAppCode(std::nullopt, "登录", std::nullopt, std::nullopt);
  }
  auto sent = pageViews();
  ASSERT_EQ(sent.size(), 1u);
  // Comparing year and month alone keeps the check free of the time zone: 12:00 UTC on the 30th
  // still falls in December 2026 everywhere on earth.
  EXPECT_EQ(param(sent[0], "opertime").substr(0, 8), "2026-12-");
  EXPECT_EQ(param(sent[0], "model"), "登录");
  // A nullopt URL leaves the parameter out, unlike the empty URL of a list entry, which is sent.
  EXPECT_EQ(param(sent[0], "actionurl"), "<none>");
}

TEST_F(PageLog, TheShippedPageListReads) {
  // The fixture's list has to go first, or pageList() would answer with it and never read the
  // resources.
  LogRecorder::sharedInstance().setPageList(std::nullopt);
  platform::Bundle::main().setResourcePath(ORVIX_RESOURCES_DIR);
  const nlohmann::json& list = LogRecorder::sharedInstance().pageList();
  // Has to be an ASSERT: operator[] on a const json object must not be used with a key that is
  // absent.
  ASSERT_TRUE(list.contains("HomeViewController"));
  EXPECT_EQ(list["HomeViewController"].value("URL", ""), "vivuruza://HomeViewController");
}

}  // namespace

namespace {

TEST_F(PageLog, PageNameRecordsCarryNoActionUrlAndUrlRecordsNoPageName) {
  server_.clearRecords();
  LogRecorder::sharedInstance().logPageView(std::string("公告详情"));
  LogRecorder::sharedInstance().logUrlModelServiceAppCode(std::string("http://x/page"), std::string("M"), std::nullopt,
                                                          std::string("A"));
  auto sent = pageViews();
  ASSERT_EQ(sent.size(), 2u);
  // The two requests run side by side; the page-name record first.
  if (param(sent[0], "pageview") == "<none>") std::swap(sent[0], sent[1]);
  // After the swap sent[0] is the page-name record whichever request arrived first, so the checks
  // below can use fixed places.
  EXPECT_EQ(param(sent[0], "pageview"), "公告详情");
  EXPECT_EQ(param(sent[0], "actionurl"), "<none>");
  EXPECT_EQ(param(sent[0], "model"), "");
  EXPECT_EQ(param(sent[0], "userid"), "10001");
  EXPECT_EQ(param(sent[1], "pageview"), "<none>");
  EXPECT_EQ(param(sent[1], "actionurl"), "http://x/page");
  // A nullopt service is left out here, whereas the page-name record above sends its model as an
  // empty text.
  EXPECT_EQ(param(sent[1], "service"), "<none>");
  EXPECT_EQ(param(sent[1], "appcode"), "A");

  LogRecorder::sharedInstance().setPageList(nlohmann::json{{"A", {{"PageViewName", "甲"}}}});
  EXPECT_EQ(LogRecorder::sharedInstance().pageViewForClass("A"), "甲");
  // A class without an entry gives nullopt, not an empty name.
  EXPECT_EQ(LogRecorder::sharedInstance().pageViewForClass("B"), std::nullopt);
}

}  // namespace

namespace {

// A listed page and a subclass of it, each registered under its own name;
// the parent's name sorts first in the page list.
class LogParentPage : public QZViewController {
 public:
  using QZViewController::QZViewController;
};
// Being also a LogParentPage, it would pick up the parent's entry if the recorder matched by kind
// instead of by the page's own class.
class LogChildPage : public LogParentPage {
 public:
  using LogParentPage::LogParentPage;
};

// Sets TZ for the scope and puts the previous value back.
class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    // The value is copied into a string because the pointer from getenv may no longer hold once
    // setenv has changed the variable.
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
  }
  ~ScopedZone() {
    // A variable that was not set before is removed again, since an empty TZ is not the same as
    // none.
    if (old_) setenv("TZ", old_->c_str(), 1);
    else unsetenv("TZ");
  }

 private:
  std::optional<std::string> old_;
};

// Adds the two pages to the class registry for one test at a time. They are taken out again in
// TearDown because the registry outlives the fixture.
class PageLogClasses : public PageLog {
 protected:
  void SetUp() override {
    PageLog::SetUp();
    shell::registerPageClass("ALogParentPage", shell::pageClassOf<LogParentPage>());
    shell::registerPageClass("BLogChildPage", shell::pageClassOf<LogChildPage>());
  }
  void TearDown() override {
    shell::unregisterPageClass("ALogParentPage");
    shell::unregisterPageClass("BLogChildPage");
    PageLog::TearDown();
  }
  template <typename Page>
  std::vector<portalserver::RecordedRequest> showPage() {
    server_.clearRecords();
    // Every page gets the same unlisted URL, so the entry can be found through the page's class
    // alone.
    std::make_shared<Page>("vivuruza://page", std::nullopt)->view();
    return pageViews();
  }
};

TEST_F(PageLogClasses, APageIsRecordedUnderItsOwnClassOnlyAndAMissingModuleIsLeftOut) {
  const nlohmann::json parent = {{"URL", "vivuruza://ALogParentPage"}, {"Model", "父"}};
  const nlohmann::json child = {{"URL", "vivuruza://BLogChildPage"}};
  // Takes the entry by value, so parent and child stay without a ClassName for the keyed form.
  const auto named = [](nlohmann::json entry, const char* className) {
    entry["ClassName"] = className;
    return entry;
  };
  nlohmann::json keyed = nlohmann::json::object();
  keyed["ALogParentPage"] = parent;
  keyed["BLogChildPage"] = child;
  nlohmann::json listed = nlohmann::json::array();
  // The parent comes first on purpose: a search that stops at the first entry of a fitting kind
  // would give the child the parent's URL.
  listed.push_back(named(parent, "ALogParentPage"));
  listed.push_back(named(child, "BLogChildPage"));
  // The shipped form (keyed by class) and the list form (in order).
  for (const nlohmann::json& list : {keyed, listed}) {
    SCOPED_TRACE(list.dump());
    LogRecorder::sharedInstance().setPageList(list);
    auto sent = showPage<LogChildPage>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "actionurl"), "vivuruza://BLogChildPage");
    // The child's entry has no Model, so the parameter is absent and is not filled from the
    // parent's; the missing service is still sent as "".
    EXPECT_EQ(param(sent[0], "model"), "<none>");
    EXPECT_EQ(param(sent[0], "service"), "");
    sent = showPage<LogParentPage>();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(param(sent[0], "actionurl"), "vivuruza://ALogParentPage");
    EXPECT_EQ(param(sent[0], "model"), "父");
  }
  // A subclass without an entry of its own is not recorded at all.
  nlohmann::json parentOnly = nlohmann::json::object();
  parentOnly["ALogParentPage"] = parent;
  LogRecorder::sharedInstance().setPageList(parentOnly);
  EXPECT_TRUE(showPage<LogChildPage>().empty());
}

TEST_F(PageLog, TheTimeIsShanghaiTimeInEveryDeviceZone) {
  for (const char* zone : {"UTC", "America/New_York", "Asia/Shanghai"}) {
    SCOPED_TRACE(zone);
    // Made anew in each round, so the previous zone is put back before the next one is set.
    ScopedZone tz(zone);
    server_.clearRecords();
    {
      testsupport::SettlingClock clock(1798632000000LL);  // 2026-12-30 12:00:00 UTC
      LogRecorder::sharedInstance().logPageView(std::string("时间"));
    }
    auto sent = pageViews();
    ASSERT_EQ(sent.size(), 1u);
    // 12:00 UTC plus eight hours is 20:00 in Shanghai; a record in device time would read 07:00
    // under New York.
    EXPECT_EQ(param(sent[0], "opertime"), "2026-12-30 20:00:00");
  }
}

}  // namespace
