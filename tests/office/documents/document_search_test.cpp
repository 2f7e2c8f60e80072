// Searching a shared folder from its search bar: the veil while the user
// types, the matches with the keyword marked once the server answers, a
// result downloaded and chosen only after the search is closed, and the
// keyboard giving the results their room; a package that cannot be written
// never shows as downloaded.
#include <filesystem>

#include "NetWorks/providers/document_providers.h"
#include "office/documents/doument_list_view_controller.h"
#include "shell/page_registry.h"
#include "shell/sdk_navigation_controller.h"
#include "office/documents/file_info_cell.h"
#include "office/documents/file_search_view_controller.h"
#include "office/office_task_fixture.h"
#include "platform/atomic_file.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "shell/hud.h"

namespace {

// Builds one document the way the server lists it. Each one belongs to folder f1, and its package
// is named after its id, so "d3" gives "d3.zip", the name the tests later pass to
// documentCacheFile. The last argument is the server's is_my_download flag, kept as text: "1"
// makes a row read as downloaded even when no package is on the device.
nlohmann::json searchDoc(const std::string& id, const std::string& title, const std::string& url,
                         const std::string& downloaded = "0") {
  return {{"document_id", id},          {"file_id", "f1"},        {"title", title},
          {"download_name", id + ".zip"}, {"download_url", url},  {"sharer_id", "lisi"},
          {"sharer_name", "李四"},      {"create_time", "2026-03-01 08:00:00.0"},
          {"last_update_time", "2026-03-02 09:30:00.0"}, {"is_my_download", downloaded}};
}

// Wraps documents in the reply of a request that succeeded. An empty array is still a success,
// meaning that nothing was found, which differs from a reply that never arrives.
nlohmann::json answerOf(const nlohmann::json& docs) { return {{"status", 0}, {"msg", "ok"}, {"data", docs}}; }

class DocumentSearch : public officetest::TaskPagesFixture {
 protected:
  // The folder's list, and per keyword what the server finds.
  DoumentListViewController* open(const nlohmann::json& folder, const nlohmann::json& found) {
    // Listing the folder and searching it use the same path, so the server chooses its reply by
    // the keyWord parameter. A keyword that is a key of `found` gets the reply stored there, and a
    // request with another keyword or none gets the folder, which is what a refresh after a search
    // relies on.
    serve("/m/getShareDocumentList.do",
          {{"$pages", {{"param", "keyWord"}, {"answers", found}, {"default", answerOf(folder)}}}});
    host_->openURLWithQueryAnimate("vivuruza://DoumentListViewController?DocumentListName=制度&fileId=f1", std::nullopt,
                                   false);
    auto* page = dynamic_cast<DoumentListViewController*>(host_->topViewController());
    // Null stands for both failures, a wrong page on top and a first load left unanswered, so one
    // ASSERT_NE in a test covers the two.
    return page && answered() ? page : nullptr;
  }
  std::string url(const std::string& path) const { return server_.baseUrl() + path; }
  // Asks the table for the cell at call time, so call it once the results are in. It gives null
  // when the row has no cell or one of another class.
  static std::shared_ptr<FileInfoCell> resultAt(FileSearchViewController& panel, int row) {
    return std::dynamic_pointer_cast<FileInfoCell>(panel.tableView->cellForRowAtIndexPath({0, row}));
  }
  // Null when no panel is in front, or when the front one is not an alert.
  static std::shared_ptr<platform::ui::AlertView> frontAlert() {
    return std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  }
  // Runs a whole search: typing opens the panel, and pressing search sends the request. The ASSERT
  // inside only leaves this helper, not the test that called it, so callers that go on to read a
  // row check it for null first.
  void search(DoumentListViewController& page, const std::string& text) {
    page.searchBar->type(text);
    page.searchBar->pressSearch();
    ASSERT_TRUE(answered());
  }
};

// Follows one page through opening, searching, finding nothing, cancelling and opening again.
// Document d1 has a different title in the search reply than in the folder, so the row checked
// below can only come from the search.
TEST_F(DocumentSearch, TheVeilThenTheMatchesWithTheKeywordMarkedOnce) {
  auto* page = open(nlohmann::json::array({searchDoc("d1", "员工手册", url("/f/d1.zip")),
                                           searchDoc("d2", "报销制度", url("/f/d2.zip"))}),
                    {{"手册", answerOf(nlohmann::json::array({searchDoc("d1", "手册与手册附录", url("/f/d1.zip"), "1")}))},
                     {"没有", answerOf(nlohmann::json::array())}});
  ASSERT_NE(page, nullptr);
  auto& panel = *page->fileSearchViewController;
  EXPECT_TRUE(panel.view()->hidden) << "closed after loading";
  EXPECT_FALSE(host_->isNavigationBarHidden());
  page->searchBar->type("手册");
  EXPECT_FALSE(panel.view()->hidden);
  EXPECT_TRUE(panel.tableView->hidden) << "a veil until the server answers";
  EXPECT_TRUE(host_->isNavigationBarHidden());
  EXPECT_TRUE(page->searchBar->showsCancelButton());
  EXPECT_LT(page->searchBar->frame().maxY(), panel.view()->frame().minY() + 0.5) << "the panel lies under the bar";
  // Loading the folder already used this path, so the count is taken just before the press, and
  // the difference afterwards is what the press alone sent.
  const size_t before = asked("/m/getShareDocumentList.do").size();
  page->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  const auto sent = asked("/m/getShareDocumentList.do");
  ASSERT_EQ(sent.size(), before + 1);
  EXPECT_EQ(param(sent.back(), "keyWord"), "手册");
  EXPECT_EQ(param(sent.back(), "fileId"), "f1");
  EXPECT_EQ(param(sent.back(), "userInfo"), "zhangsan");
  // A search begins at the first page and asks for ten rows.
  EXPECT_EQ(param(sent.back(), "page"), "1");
  EXPECT_EQ(param(sent.back(), "rows"), "10");
  EXPECT_FALSE(panel.tableView->hidden);
  ASSERT_EQ(panel.tableView->numberOfRowsInSection(0), 1);
  auto row = resultAt(panel, 0);
  ASSERT_NE(row, nullptr);
  // The plain title label gives way to SearchLab, which can show the title in two colours.
  EXPECT_TRUE(row->fileNameLab->hidden);
  // The keyword occurs twice in 手册与手册附录, but only the first occurrence is coloured. The title is
  // split there, and the rest, with the second 手册 in it, stays one black run. The double space in
  // the second tag is part of the text compared.
  EXPECT_EQ(row->SearchLab->text(),
            "<font size=17 color='#4F70A1'>手册</font><font  size=17 color=black>与手册附录</font>");
  // The row names the sharer by sharer_id, "lisi", and not by the sharer_name sent beside it. The
  // date below it is create_time cut down to its day.
  EXPECT_EQ(row->lastRefreshlab->text, "分享人: lisi");
  EXPECT_EQ(row->createTimeLab->text, "2026-03-01");
  // Nothing was downloaded in this test; the text comes from the "1" passed for is_my_download.
  EXPECT_EQ(row->downStatusLab->text, "已下载");
  // Nothing found; then opening the search again shows the veil, not the
  // last results.
  page->searchBar->setText("没有");
  page->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  EXPECT_EQ(panel.tableView->numberOfRowsInSection(0), 0);
  EXPECT_EQ(panel.emptyTitle(), "无结果");
  page->searchBar->pressCancel();
  // Cancelling starts a request of its own, so its reply has to be in before the folder's rows are
  // counted.
  ASSERT_TRUE(answered());
  EXPECT_TRUE(panel.view()->hidden);
  EXPECT_FALSE(host_->isNavigationBarHidden());
  EXPECT_EQ(page->searchBar->text(), "");
  EXPECT_EQ(page->dataArray.size(), 2u) << "cancelling refreshes the folder";
  page->searchBar->type("x");
  EXPECT_TRUE(panel.tableView->hidden);
  // An empty text sends nothing; a touch on the veil closes the search.
  page->searchBar->setText("");
  // Taken after the refresh from cancelling was answered, so that request cannot be mistaken for
  // one sent by the empty search.
  const size_t quiet = asked("/m/getShareDocumentList.do").size();
  page->searchBar->pressSearch();
  ASSERT_TRUE(answered());
  EXPECT_EQ(asked("/m/getShareDocumentList.do").size(), quiet);
  panel.veil->simulateTap();
  EXPECT_TRUE(panel.view()->hidden);
}

// Stands in for a viewer of packages under the name the results open.
class SearchViewerProbe : public SDKViewController {
 public:
  using SDKViewController::SDKViewController;
};

// The viewer's route for the length of a test, the router's table put back
// after it (also when the test stops early).
class ScopedSearchViewerProbeRoute {
 public:
  // The member initializer copies the table before the body changes it. If the copy were made
  // after the change, the destructor would put the probe's route back instead of the former one.
  ScopedSearchViewerProbeRoute() : routes_(SDKNavigationController::config()) {
    SDKNavigationController::setViewControllerNameForURL("SearchViewerProbe", "vivuruza://NewDocumentViewController");
    shell::registerPageClass("SearchViewerProbe", shell::pageClassOf<SearchViewerProbe>());
  }
  // Restores the whole table rather than erasing one entry, so a viewer that was registered for
  // this address before the test gets it back.
  ~ScopedSearchViewerProbeRoute() {
    shell::unregisterPageClass("SearchViewerProbe");
    SDKNavigationController::config() = routes_;
  }

 private:
  std::map<std::string, std::string> routes_;
};

TEST_F(DocumentSearch, AResultDownloadsAndIsChosenOnlyAfterTheSearchCloses) {
  // Must stand before the page is used and live to the end of the test, since the route is looked
  // up only when the row is chosen.
  ScopedSearchViewerProbeRoute viewerRoute;
  server_.setFile("/f/d3.zip", "package d3");
  auto* page = open(nlohmann::json::array({searchDoc("d3", "预算表", url("/f/d3.zip"))}),
                    {{"预算", answerOf(nlohmann::json::array({searchDoc("d3", "预算表", url("/f/d3.zip"))}))}});
  ASSERT_NE(page, nullptr);
  auto& panel = *page->fileSearchViewController;
  search(*page, "预算");
  auto row = resultAt(panel, 0);
  ASSERT_NE(row, nullptr);
  // The label changes inside the tap itself, before the clock is pumped, so the next check needs
  // no wait. The finished state does need one, because the package comes from the server.
  row->downStatusIcon->simulateTap();
  EXPECT_EQ(row->downStatusLab->text, "下载中");
  ASSERT_TRUE(pumpClock([&] { return row->downStatusLab->text == "已下载"; }));
  // The report of the download is a separate request, so the label alone does not show that it has
  // been answered.
  ASSERT_TRUE(answered());
  // A missing file turns into an empty text here and fails the comparison instead of throwing.
  EXPECT_EQ(platform::readWholeFile(networks::documentCacheFile("d3.zip")).value_or(""), "package d3");
  ASSERT_EQ(asked("/m/addShareDownload.do").size(), 1u);
  const size_t lists = asked("/m/getShareDocumentList.do").size();
  // The delegate method is called directly, as the table would on a tap. Closing the panel,
  // showing the navigation bar and opening the viewer all happen within this call; only the
  // folder's refresh is left to wait for.
  panel.tableViewDidSelectRowAtIndexPath(*panel.tableView, {0, 0});
  EXPECT_TRUE(panel.view()->hidden) << "the search closed first";
  EXPECT_FALSE(host_->isNavigationBarHidden());
  auto* viewer = dynamic_cast<SearchViewerProbe*>(host_->topViewController());
  ASSERT_NE(viewer, nullptr);
  // The viewer receives the document's id, d3, and not the path or name of its package.
  EXPECT_EQ(viewer->url(), "vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=d3");
  ASSERT_TRUE(answered());
  EXPECT_EQ(asked("/m/getShareDocumentList.do").size(), lists + 1) << "and the folder was refreshed";
}

// The row arrives marked as downloaded with "1" while no package is in the cache, which is the
// state that leads to the question. The folder itself is empty, so the row comes from the search
// alone.
TEST_F(DocumentSearch, AMissingPackageAsksOnceAndIsFetchedWithoutReport) {
  server_.setFile("/f/d4.zip", "package d4");
  auto* page = open(nlohmann::json::array(),
                    {{"纪要", answerOf(nlohmann::json::array({searchDoc("d4", "会议纪要", url("/f/d4.zip"), "1")}))}});
  ASSERT_NE(page, nullptr);
  auto& panel = *page->fileSearchViewController;
  search(*page, "纪要");
  auto row = resultAt(panel, 0);
  ASSERT_NE(row, nullptr);
  panel.tableViewDidSelectRowAtIndexPath(*panel.tableView, {0, 0});
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "找不到该文档,是否重新下载");
  // Button 0 declines and button 1 accepts. Declining leaves the row as it was, so the next tap
  // asks again.
  alert->tapButtonAtIndex(0);
  EXPECT_FALSE(std::filesystem::exists(networks::documentCacheFile("d4.zip")));
  panel.tableViewDidSelectRowAtIndexPath(*panel.tableView, {0, 0});
  frontAlert()->tapButtonAtIndex(1);
  EXPECT_TRUE(row->isDownloading);
  // While it downloads, a tap asks nothing.
  panel.tableViewDidSelectRowAtIndexPath(*panel.tableView, {0, 0});
  EXPECT_EQ(platform::ui::ModalPanel::frontPanel(), nullptr);
  ASSERT_TRUE(pumpClock([&] { return std::filesystem::exists(networks::documentCacheFile("d4.zip")); }));
  ASSERT_TRUE(answered());
  // The download started from the alert sends no addShareDownload, whereas the one started from
  // the row's icon in the test above sends exactly one.
  EXPECT_TRUE(asked("/m/addShareDownload.do").empty());
  EXPECT_FALSE(row->isDownloading);
}

// No search is opened first, so the panel has to follow the keyboard even while it is closed. In
// both states the table's height is the lower limit less the same 64: the keyboard's top edge
// while it is shown, the full screen height once it is hidden.
TEST_F(DocumentSearch, TheKeyboardLeavesTheResultsTheRoomAboveIt) {
  auto* page = open(nlohmann::json::array(), nlohmann::json::object());
  ASSERT_NE(page, nullptr);
  auto& panel = *page->fileSearchViewController;
  const double screen = platform::ui::Screen::bounds().height();
  platform::ui::Keyboard::shared().show();
  EXPECT_DOUBLE_EQ(panel.tableView->frame().height(), platform::ui::Keyboard::shownFrame().minY() - 64);
  platform::ui::Keyboard::shared().hide();
  EXPECT_DOUBLE_EQ(panel.tableView->frame().height(), screen - 64);
}

TEST_F(DocumentSearch, APackageThatCannotBeWrittenIsNeverShownAsDownloaded) {
  server_.setFile("/f/d5.zip", "package d5");
  // Something that is not a file stands where the package would go.
  std::filesystem::create_directories(networks::documentCacheFile("d5.zip") / "in-the-way");
  // One fixed reply without keywords is enough, because this test taps a row of the folder's own
  // table and never searches.
  serve("/m/getShareDocumentList.do", answerOf(nlohmann::json::array({searchDoc("d5", "年报", url("/f/d5.zip"))})));
  host_->openURLWithQueryAnimate("vivuruza://DoumentListViewController?DocumentListName=制度&fileId=f1", std::nullopt,
                                 false);
  auto* page = dynamic_cast<DoumentListViewController*>(host_->topViewController());
  ASSERT_TRUE(page && answered());
  auto row = std::dynamic_pointer_cast<FileInfoCell>(page->tableView->cellForRowAtIndexPath({0, 0}));
  ASSERT_NE(row, nullptr);
  // Drops warnings left from earlier, so the one read below belongs to this download.
  shell::Hud::clearShownWarnings();
  row->downStatusIcon->simulateTap();
  // Waits for the end of the download and not for a label, since a failed one never reaches 已下载.
  ASSERT_TRUE(pumpClock([&] { return !row->isDownloading; }));
  EXPECT_EQ(lastWarning(), "文档保存失败");
  EXPECT_NE(row->downStatusLab->text, "已下载");
  EXPECT_TRUE(row->downStatusLab->hidden);
  EXPECT_FALSE(row->downStatusIcon->hidden) << "the row can be downloaded again";
  std::filesystem::remove_all(networks::documentCacheFile("d5.zip"));
  // The same row object is used again, which shows that the failure left no state behind that
  // blocks a second attempt.
  row->downStatusIcon->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return row->downStatusLab->text == "已下载"; }));
  EXPECT_EQ(platform::readWholeFile(networks::documentCacheFile("d5.zip")).value_or(""), "package d5");
}

// A search in an empty folder whose answer is lost on the way, over a
// connection that is there again, shows the search's own empty text on
// screen. (In a folder with rows the search shows the folder's cached rows
// until an answer comes.)
TEST_F(DocumentSearch, ASearchLostOnTheWayShowsItsOwnEmptyTextOnScreen) {
  auto* page = open(nlohmann::json::array(), nlohmann::json::object());
  ASSERT_NE(page, nullptr);
  auto& panel = *page->fileSearchViewController;
  // Set only after open() has returned, so the folder's first load is answered and the search is
  // the request that gets dropped.
  server_.setBehavior("/m/getShareDocumentList.do", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  shell::setInternetReachable(true);
  search(*page, "手册");
  expectEmptyTextOnScreen(panel, "无结果");
}

}  // namespace
