// The shared document list against the test portal: its rows, a package
// downloaded (replacing a stale file of the same name), a
// dropped download that restores its row and works when tapped again, and
// taking a document out of sharing, kept when the server refuses.
#include <filesystem>

#include "NetWorks/providers/document_providers.h"
#include "office/documents/doument_list_view_controller.h"
#include "office/documents/file_info_cell.h"
#include "office/office_task_fixture.h"
#include "platform/atomic_file.h"
#include "platform/ui/alert_view.h"
#include "shell/hud.h"
#include "shell/page_registry.h"
#include "shell/sdk_navigation_controller.h"

namespace {

nlohmann::json document(const std::string& id, const std::string& title, const std::string& sharer,
                        const std::string& url, const std::string& downloaded = "0") {
  return {{"document_id", id},      {"file_id", "f1"},         {"title", title},
          {"download_name", id + ".zip"}, {"download_url", url}, {"sharer_id", sharer},
          {"sharer_name", sharer == "zhangsan" ? "张三" : ""},   {"create_time", "2026-03-01 08:00:00.0"},
          {"last_update_time", "2026-03-02 09:30:00.0"},        {"is_my_download", downloaded}};
}

class DocumentList : public officetest::TaskPagesFixture {
 protected:
  DoumentListViewController* open(const nlohmann::json& docs) {
    serve("/m/getShareDocumentList.do", {{"status", 0}, {"msg", "ok"}, {"data", docs}});
    host_->openURLWithQueryAnimate("vivuruza://DoumentListViewController?DocumentListName=制度&fileId=f1", std::nullopt,
                                   false);
    auto* page = dynamic_cast<DoumentListViewController*>(host_->topViewController());
    if (!page || !pumpClock([&] { return page->dataArray.size() == docs.size() && QZRestClient::sharedInstance().allApis.empty(); })) {
      return nullptr;
    }
    return page;
  }
  std::shared_ptr<FileInfoCell> cellAt(DoumentListViewController& page, int row) {
    return std::dynamic_pointer_cast<FileInfoCell>(page.tableView->cellForRowAtIndexPath({0, row}));
  }
  std::string url(const std::string& path) const { return server_.baseUrl() + path; }
  static std::shared_ptr<platform::ui::AlertView> frontAlert() {
    return std::dynamic_pointer_cast<platform::ui::AlertView>(platform::ui::ModalPanel::frontPanel());
  }
};

TEST_F(DocumentList, RowsShowTitleSharerDateAndDownloadState) {
  auto* page = open(nlohmann::json::array({document("d1", "员工手册", "zhangsan", url("/files/d1.zip")),
                                           document("d2", "报销制度", "lisi", url("/files/d2.zip"), "1")}));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->title(), "制度");
  auto own = cellAt(*page, 0);
  auto other = cellAt(*page, 1);
  ASSERT_TRUE(own && other);
  EXPECT_EQ(own->fileNameLab->text, "员工手册");
  EXPECT_EQ(own->lastRefreshlab->text, "分享人:我");
  EXPECT_EQ(own->createTimeLab->text, "2026-03-02");
  EXPECT_FALSE(own->downStatusIcon->hidden);
  EXPECT_EQ(other->lastRefreshlab->text, "分享人: lisi");
  EXPECT_TRUE(other->downStatusIcon->hidden);
  EXPECT_EQ(other->downStatusLab->text, "已下载");
  EXPECT_TRUE(page->tableViewCanEditRowAtIndexPath(*page->tableView, {0, 0}));
  EXPECT_FALSE(page->tableViewCanEditRowAtIndexPath(*page->tableView, {0, 1}));
}

TEST_F(DocumentList, ADownloadReplacesAStaleFile) {
  server_.setFile("/files/d1.zip", "fresh package d1");
  ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile("d1.zip"), "stale d1"));
  ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile("d2.zip"), "another document"));
  auto* page = open(nlohmann::json::array({document("d1", "员工手册", "lisi", url("/files/d1.zip"))}));
  ASSERT_NE(page, nullptr);
  auto cell = cellAt(*page, 0);
  ASSERT_NE(cell, nullptr);
  cell->downStatusIcon->simulateTap();
  EXPECT_EQ(cell->downStatusLab->text, "下载中");
  ASSERT_TRUE(pumpClock([&] { return cell->downStatusLab->text == "已下载"; }));
  ASSERT_TRUE(answered());
  EXPECT_EQ(platform::readWholeFile(networks::documentCacheFile("d1.zip")).value_or(""), "fresh package d1");
  EXPECT_EQ(platform::readWholeFile(networks::documentCacheFile("d2.zip")).value_or(""), "another document");
  // The download is reported to the server.
  ASSERT_EQ(asked("/m/addShareDownload.do").size(), 1u);
  EXPECT_EQ(param(asked("/m/addShareDownload.do")[0], "documentId"), "d1");
  // A downloaded row asks for its document page, which the router does not
  // know: nothing opens.
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  EXPECT_EQ(host_->topViewController(), page);
}

// Stands in for a viewer of packages under the name the rows open.
class ViewerProbe : public SDKViewController {
 public:
  using SDKViewController::SDKViewController;
};

// The viewer's route for the length of a test, the router's table put back
// after it (also when the test stops early).
class ScopedViewerProbeRoute {
 public:
  ScopedViewerProbeRoute() : routes_(SDKNavigationController::config()) {
    SDKNavigationController::setViewControllerNameForURL("ViewerProbe", "vivuruza://NewDocumentViewController");
    shell::registerPageClass("ViewerProbe", shell::pageClassOf<ViewerProbe>());
  }
  ~ScopedViewerProbeRoute() {
    shell::unregisterPageClass("ViewerProbe");
    SDKNavigationController::config() = routes_;
  }

 private:
  std::map<std::string, std::string> routes_;
};

TEST_F(DocumentList, ATapOpensAZipPackageOnTheDeviceAndDownloadsAMissingOne) {
  ScopedViewerProbeRoute viewerRoute;
  ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile("d7.zip"), "package d7"));
  ASSERT_TRUE(platform::writeFileAtomically(networks::documentCacheFile("d8.zip"), "package d8"));
  std::filesystem::remove(networks::documentCacheFile("d9.zip"));
  server_.setFile("/files/d9.zip", "package d9");
  nlohmann::json notZip = document("d8", "扫描件", "lisi", url("/files/d8.pdf"));
  notZip["download_name"] = "d8.pdf";
  auto* page = open(nlohmann::json::array({document("d7", "员工手册", "lisi", url("/files/d7.zip")), notZip,
                                           document("d9", "预算表", "lisi", url("/files/d9.zip"), "1")}));
  ASSERT_NE(page, nullptr);
  // A package that is not a zip is not opened; the row is left as it is.
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 1});
  EXPECT_EQ(host_->topViewController(), page);
  EXPECT_FALSE(cellAt(*page, 1)->isDownloading);
  // The record says downloaded but the package is gone: it is fetched again.
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 2});
  EXPECT_EQ(cellAt(*page, 2)->downStatusLab->text, "下载中");
  ASSERT_TRUE(pumpClock([&] { return std::filesystem::exists(networks::documentCacheFile("d9.zip")); }));
  ASSERT_TRUE(answered());
  // A zip package on the device opens in the viewer, named by its document id.
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  auto* viewer = dynamic_cast<ViewerProbe*>(host_->topViewController());
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->url(), "vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=d7");
}

// A second tap while the package is still on its way queues nothing and
// reports nothing more to the server.
TEST_F(DocumentList, ATapOnADownloadUnderWayIsReportedOnce) {
  std::filesystem::remove(networks::documentCacheFile("d5.zip"));
  server_.setFile("/files/d5.zip", "package d5");
  server_.hold("/files/d5.zip");
  auto* page = open(nlohmann::json::array({document("d5", "制度汇编", "lisi", url("/files/d5.zip"))}));
  ASSERT_NE(page, nullptr);
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  server_.release();
  ASSERT_TRUE(pumpClock([&] { return std::filesystem::exists(networks::documentCacheFile("d5.zip")); }));
  ASSERT_TRUE(answered());
  EXPECT_EQ(asked("/m/addShareDownload.do").size(), 1u);
}

TEST_F(DocumentList, ADroppedDownloadRestoresTheRowAndSaysSo) {
  server_.setFile("/files/d3.zip", "package d3");
  server_.setBehavior("/files/d3.zip", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  auto* page = open(nlohmann::json::array({document("d3", "预算表", "lisi", url("/files/d3.zip"))}));
  ASSERT_NE(page, nullptr);
  auto cell = cellAt(*page, 0);
  ASSERT_NE(cell, nullptr);
  shell::Hud::clearShownWarnings();
  cell->downStatusIcon->simulateTap();
  ASSERT_TRUE(pumpClock([&] { return !shell::Hud::shownWarnings().empty(); }));
  EXPECT_EQ(lastWarning(), "下载失败");
  EXPECT_FALSE(cell->downStatusIcon->hidden);
  EXPECT_TRUE(cell->downStatusLab->hidden);
  EXPECT_FALSE(cell->isDownloading);
  EXPECT_FALSE(std::filesystem::exists(networks::documentCacheFile("d3.zip")));
  // Tapped again once the server is back: the row downloads.
  server_.clearBehaviors();
  page->tableViewDidSelectRowAtIndexPath(*page->tableView, {0, 0});
  ASSERT_TRUE(pumpClock([&] { return cell->downStatusLab->text == "已下载"; }));
  EXPECT_EQ(platform::readWholeFile(networks::documentCacheFile("d3.zip")).value_or(""), "package d3");
}

TEST_F(DocumentList, AnAddressOutsideThePolicyIsNotDownloaded) {
  auto* page = open(nlohmann::json::array({document("d4", "外链", "lisi", "file:///etc/passwd")}));
  ASSERT_NE(page, nullptr);
  shell::Hud::clearShownWarnings();
  cellAt(*page, 0)->downStatusIcon->simulateTap();
  EXPECT_EQ(lastWarning(), "下载地址不可用");
  EXPECT_FALSE(cellAt(*page, 0)->downStatusIcon->hidden);
}

TEST_F(DocumentList, ARemovalGoesOnlyOnceTheServerTookIt) {
  auto* page = open(nlohmann::json::array({document("d5", "会议纪要", "zhangsan", url("/files/d5.zip")),
                                           document("d6", "通讯录", "zhangsan", url("/files/d6.zip"))}));
  ASSERT_NE(page, nullptr);
  // "取消" keeps the row and sends nothing.
  page->tableViewCommitEditingStyleForRowAtIndexPath(*page->tableView, platform::ui::TableViewCellEditingStyle::Delete, {0, 0});
  auto alert = frontAlert();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->message, "您确定从共享中删除该文档");
  alert->tapButtonAtIndex(0);
  EXPECT_EQ(page->dataArray.size(), 2u);
  // Refused by the server: the row stays, and the page says so.
  serve("/m/deleteShareDocument.do", {{"status", 1}, {"msg", "无权删除"}});
  shell::Hud::clearShownWarnings();
  page->tableViewCommitEditingStyleForRowAtIndexPath(*page->tableView, platform::ui::TableViewCellEditingStyle::Delete, {0, 0});
  frontAlert()->tapButtonAtIndex(1);
  EXPECT_EQ(page->dataArray.size(), 2u);  // not before the answer
  ASSERT_TRUE(answered());
  EXPECT_EQ(page->dataArray.size(), 2u);
  EXPECT_EQ(lastWarning(), "删除失败");
  // Taken: the row goes, the other one stays.
  serve("/m/deleteShareDocument.do", {{"status", 0}, {"msg", "ok"}});
  page->tableViewCommitEditingStyleForRowAtIndexPath(*page->tableView, platform::ui::TableViewCellEditingStyle::Delete, {0, 1});
  frontAlert()->tapButtonAtIndex(1);
  ASSERT_TRUE(pumpClock([&] { return page->dataArray.size() == 1; }));
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 1);
  EXPECT_EQ(cellAt(*page, 0)->fileNameLab->text, "会议纪要");
  const auto sent = asked("/m/deleteShareDocument.do");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(param(sent[1], "documentId"), "d6");
  EXPECT_EQ(param(sent[1], "userInfo"), "zhangsan");
}

TEST_F(DocumentList, AnEmptyFolderSaysSo) {
  auto* page = open(nlohmann::json::array());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->emptyTitle(), "该分类中暂无文档");
  EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 0);
}

// A folder whose list could not be fetched over a connection that is there
// again shows the page's own empty text on screen, over the list.
TEST_F(DocumentList, AListLostOnTheWayShowsTheFoldersOwnEmptyTextOnScreen) {
  server_.setBehavior("/m/getShareDocumentList.do", portalserver::Behavior::make(portalserver::Behavior::Kind::Drop));
  shell::setInternetReachable(true);
  host_->openURLWithQueryAnimate("vivuruza://DoumentListViewController?DocumentListName=制度&fileId=f1", std::nullopt,
                                 false);
  auto* page = dynamic_cast<DoumentListViewController*>(host_->topViewController());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(answered());
  expectEmptyTextOnScreen(*page, "该分类中暂无文档");
}

}  // namespace
