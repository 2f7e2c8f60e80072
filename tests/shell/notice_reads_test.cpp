// Notices read against the test portal, which keeps read marks per
// employee: a notice opened from the notices screen stays read and
// uncounted in the next answers for that employee, not for another.
#include <curl/curl.h>

#include "platform/ui/window.h"
#include "shell/app_delegate.h"
#include "shell/module_button.h"
#include "shell/oa_notice_list_cell.h"
#include "shell/oa_notice_view_controller.h"
#include "shell/placeholder_page.h"
#include "shell/sdk_navigation_controller.h"
#include "support/settling_clock.h"
#include "shell_test_support.h"

namespace {

size_t collect(char* data, size_t size, size_t n, void* out) {
  static_cast<std::string*>(out)->append(data, size * n);
  return size * n;
}

// Opens a page as the notice's web page does: one GET of its address.
std::optional<std::string> fetchPage(const std::string& url) {
  CURL* curl = curl_easy_init();
  if (!curl) return std::nullopt;
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  long status = 0;
  const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status == 200;
  curl_easy_cleanup(curl);
  return ok ? std::optional<std::string>(body) : std::nullopt;
}

class NoticeReads : public shelltest::SettingsHostFixture {
 protected:
  void SetUp() override {
    ShellFixture::SetUp();
    startPortal();
    AppDelegate app;
    app.mappingOAControllers();
    showSettingsHost();
  }
  void TearDown() override {
    window_->setRootViewController(nullptr);
    ShellFixture::TearDown();
  }
  // Serves the run loop and moves the manual clock while no request
  // awaits its answer (an answer lands at the time it was asked at).
  bool pumpClock(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      platform::RunLoop::main().runUntilIdle();
      if (done()) return true;
      if (QZRestClient::sharedInstance().allApis.empty()) clock_->advance(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  // The notices screen of an employee, with its group list fetched anew.
  OaNoticeViewController* openAs(const std::string& employee) {
    account().userid = employee;
    host_->openURLWithQuery("vivuruza://OaNoticeViewController", nlohmann::json{{"model", "公告"}, {"appcode", "notice"}});
    auto* page = dynamic_cast<OaNoticeViewController*>(host_->topViewController());
    if (!page) return nullptr;
    fetched(*page);
    return page;
  }
  void fetched(OaNoticeViewController& page) {
    ASSERT_TRUE(pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }));
    page.providerOfType(1)->refresh();
    ASSERT_TRUE(pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }));
    ASSERT_EQ(page.tableView->numberOfRowsInSection(0), 1);
  }
  // The notice count as the office home's list of the employee's notices sets it.
  int homeCount(const std::string& employee) {
    DataProviderDelegate quiet;
    auto home = DataProvider::initWithDelegate<OaNoticeDataProvider>(&quiet);
    home->setParamListWithEmployeeIdTypePagetype(employee, 0, OfficeDataManager::kPageOfficeHome);
    OfficeDataManager::sharedInstance().setNoticeNumber(-100);
    home->refresh();
    EXPECT_TRUE(pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }));
    return OfficeDataManager::sharedInstance().noticeNumber();
  }
  std::shared_ptr<OaNoticeListCell> cell(OaNoticeViewController& page) {
    return std::dynamic_pointer_cast<OaNoticeListCell>(page.tableView->cellForRowAtIndexPath({0, 0}));
  }

  testsupport::SettlingClock clock_{std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count()};
};

TEST_F(NoticeReads, AnOpenedNoticeStaysReadForItsReaderOnly) {
  EXPECT_EQ(homeCount("10001"), 1);
  auto* page = openAs("10001");
  ASSERT_NE(page, nullptr);
  ASSERT_NE(cell(*page), nullptr);
  EXPECT_FALSE(cell(*page)->isReadImageView->hidden);
  const std::string url = shell::textValue(*page->providerOfType(1)->allDatas[0], "url");
  ASSERT_EQ(url.rfind(server_.baseUrl() + "/notice/", 0), 0u) << url;

  OfficeDataManager::sharedInstance().setNoticeNumber(1);
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  EXPECT_EQ(OfficeDataManager::sharedInstance().noticeNumber(), 0);
  // The notice's page, opened as its web page would.
  auto html = fetchPage(url);
  ASSERT_TRUE(html.has_value());
  EXPECT_NE(html->find("放假通知"), std::string::npos);
  host_->popToViewController(page, false);

  // The next answer agrees: read, and no longer counted.
  fetched(*page);
  EXPECT_TRUE(cell(*page)->isReadImageView->hidden);
  EXPECT_EQ(homeCount("10001"), 0);

  // Another employee has not read it.
  host_->popToRootViewControllerAnimated(false);
  auto* other = openAs("10002");
  ASSERT_NE(other, nullptr);
  EXPECT_FALSE(cell(*other)->isReadImageView->hidden);
  EXPECT_EQ(homeCount("10002"), 1);
}

// The screen records its own page view, only for a registered device; an
// opened notice's page gets the screen's module and code and the title of
// the segment it was listed under.
TEST_F(NoticeReads, TheScreenRecordsItselfOnARegisteredDeviceAndNamesTheSegmentOfANotice) {
  auto pageViews = [&] {
    EXPECT_TRUE(pumpClock([] { return QZRestClient::sharedInstance().allApis.empty(); }));
    std::vector<std::pair<std::string, std::string>> seen;
    for (const auto& r : server_.requests()) {
      if (r.path.find("addLog.html") == std::string::npos) continue;
      auto url = r.params.find("actionurl");
      auto model = r.params.find("model");
      if (url == r.params.end() || url->second != "zozazez://notice") continue;
      seen.emplace_back(url->second, model == r.params.end() ? "" : model->second);
    }
    return seen;
  };
  struct Case {
    std::optional<std::string> vid;
    size_t views;
  };
  for (const Case& c : {Case{std::nullopt, 0}, Case{"", 0}, Case{"V1", 1}}) {
    SCOPED_TRACE(c.vid.value_or("(none)"));
    server_.clearRecords();
    account().vid = c.vid;
    auto* page = openAs("10001");
    ASSERT_NE(page, nullptr);
    const auto seen = pageViews();
    ASSERT_EQ(seen.size(), c.views);
    if (c.views) {
      EXPECT_EQ(seen[0].second, "公告");
    }
    host_->popToRootViewControllerAnimated(false);
  }
  auto* page = openAs("10001");
  ASSERT_NE(page, nullptr);
  // The notice's web address opens a page that keeps its query.
  auto& table = SDKNavigationController::config();
  const auto saved = table.find("http") == table.end() ? std::nullopt : std::optional<std::string>(table["http"]);
  SDKNavigationController::setViewControllerNameForURL("SettingViewController", "http");
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  if (saved) {
    table["http"] = *saved;
  } else {
    table.erase("http");
  }
  auto* opened = dynamic_cast<SDKViewController*>(host_->topViewController());
  ASSERT_NE(opened, nullptr);
  ASSERT_NE(opened, page);
  EXPECT_EQ(*opened->query(), (nlohmann::json{{"model", "公告"}, {"service", "集团"}, {"appcode", "notice"}}));
}

TEST_F(NoticeReads, AnUnknownNoticePageIsNotFoundAndMarksNothing) {
  EXPECT_FALSE(fetchPage(server_.baseUrl() + "/notice/nothing.html?employeeid=10001").has_value());
  auto* page = openAs("10001");
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(cell(*page)->isReadImageView->hidden);
  EXPECT_EQ(homeCount("10001"), 1);
}

}  // namespace
