/*
 * Shows one folder's shared documents, downloads their packages and takes the user's own documents
 * out of sharing. Rows are drawn from dataArray, which is refilled from dataProvider's allDatas
 * when the page loads, refreshes or gets a list answer. The list provider and the removal provider
 * both report to this page, so querySuccessed and netRequestFailed tell them apart by pointer. A
 * removal runs from swipe to confirmation to server call, with the record kept in removing until
 * the answer. The search bar, the panel and the list are arranged together by
 * setSearchControllerHidden.
 */
#include "office/documents/doument_list_view_controller.h"

#include <filesystem>

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/bar_adjustments.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/documents/document_rows.h"
#include "office/documents/file_info_cell.h"
#include "office/documents/file_search_view_controller.h"
#include "office/projects/project_rows.h"
#include "office/zip_package.h"
#include "platform/ui/screen.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// Keeps the date of a date and time: "2015-03-04 10:20" gives "2015-03-04". Without a blank, find
// returns npos and the whole text stays.
std::string beforeBlank(const std::string& s) { return s.substr(0, s.find(' ')); }

constexpr double kDocumentSearchBarHeight = 44;
// Where the bar sits while the search is open and the navigation bar is
// away: below the status bar.
constexpr double kDocumentStatusBarPoints = 20;
}  // namespace

// Call this before refresh(), which reads both values back to build the request.
void DocumentRemovalProvider::setParamListWithUserInfoDocumentId(const std::string& user, const std::string& documentId) {
  keep({{"userInfo", user}, {"documentId", documentId}});
}

void DocumentRemovalProvider::refresh() {
  DataProvider::refresh();
  send("REZAServeDeleteDocumentApi", "setParamListWithWithUserId:DocumentID:Type:",
       {kept("userInfo"), kept("documentId"), int64_t{1}});
}

void DocumentRemovalProvider::serverApi_FinishedSuccessed(ServerApi*, const ServerResult&) {
  safeDelegate_QuerySuccessed(this);
}

// Each object that was given this page as its delegate is told to forget it, since it may outlive
// the page. The null checks cover a page whose view never loaded or whose providers were already
// released at exit.
DoumentListViewController::~DoumentListViewController() {
  if (dataProvider) dataProvider->delegate = nullptr;
  if (removalProvider) removalProvider->delegate = nullptr;
  if (deleteAlert_) deleteAlert_->delegate = nullptr;
  if (searchBar) searchBar->delegate = nullptr;
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

// The file name has to match the id + ".zip" that startDownload passes on, because a tap looks
// here to choose between opening and downloading.
std::string DoumentListViewController::packagePath(const networks::ManagedObject& row) {
  return networks::documentCacheFile(office::documentText(row, "documentID") + ".zip").string();
}

// A "fileId" among the page's parameters wins over one in its address. The list and the folder
// search both use this, so they cover the same folder.
std::string DoumentListViewController::folderId() const {
  auto folder = params().find("fileId");
  return folder == params().end() ? queryText("fileId") : folder->second;
}

void DoumentListViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  view()->backgroundColor = Color::rgb255(244, 246, 249);
  searchBar = std::make_shared<platform::ui::SearchBar>(Rect(0, 0, w, kDocumentSearchBarHeight));
  searchBar->placeholder = "搜索";
  view()->addSubview(searchBar);
  tableView = std::make_shared<platform::ui::TableView>(
      Rect(0, kDocumentSearchBarHeight, w, std::max(0.0, h - kDocumentSearchBarHeight)), platform::ui::TableViewStyle::Plain);
  tableView->backgroundColor = Color::rgb255(244, 246, 249);
  tableView->separatorColor = Color::rgb255(206, 214, 213);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  addRefreshLoadMoreView(0);
  // From system 7 the page places its list itself, under the search bar.
  if (!platform::ui::Device::current().systemVersionBefore(7)) automaticallyAdjustsScrollViewInsets = false;
  // Needs the bar and the list in place, because it ends by laying both out in the closed state.
  setUpSearch();
  auto name = params().find("DocumentListName");
  const std::string title = name == params().end() ? queryText("DocumentListName") : name->second;
  QZViewController::setTitle(title);
  SDKViewController::setTitle(title);
  if (refreshLoadMoreView) refreshLoadMoreView->startRefreshWithExpansionWithoutDelegate();
  dataProvider = DataProvider::initWithDelegate<DocumentListDataProvider>(this);
  // The providers go before the portal store they cache in, also at exit.
  networks::releaseAtExit(weak_from_this(), [weak = std::weak_ptr<ViewController>(weak_from_this())] {
    // The page is held weakly, so the registration does not keep it alive and a page already gone
    // is skipped. The search panel's provider is dropped here as well.
    auto page = std::static_pointer_cast<DoumentListViewController>(weak.lock());
    if (!page) return;
    page->setMyProvider(nullptr);
    page->dataProvider.reset();
    page->removalProvider.reset();
    if (page->fileSearchViewController) {
      page->fileSearchViewController->setMyProvider(nullptr);
      page->fileSearchViewController->documentListDataProvider.reset();
    }
  });
  setMyProvider(dataProvider);
  dataProvider->setParamListWithFileIDUserIDPageNumPageSize(folderId(), QZUtils::getLoginName(), 1, 10);
  dataProvider->query();
  // Shows at once whatever the provider already holds; querySuccessed replaces it when the answer
  // arrives.
  dataArray = dataProvider->allDatas;
  tableView->reloadData();
}

void DoumentListViewController::setUpSearch() {
  bar_adjustments::amendSearchBarView(*searchBar);
  searchBar->delegate = this;
  fileSearchViewController = std::make_shared<FileSearchViewController>();
  addChildViewController(fileSearchViewController);
  fileSearchViewController->superViewContrller = weak_from_this();
  auto panel = fileSearchViewController->view();
  // 44 + 20 = 64, the bottom edge of the bar while the search is open, so the panel starts right
  // below it and leaves it usable.
  const double top = kDocumentSearchBarHeight + kDocumentStatusBarPoints;
  Rect f = panel->frame();
  panel->setFrame(Rect(0, top, f.size.width, f.size.height));
  view()->addSubview(panel);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The panel is owned by the page and stores these callbacks, so a strong pointer in them would
  // form a cycle and neither would be freed.
  auto self = [weak] { return std::static_pointer_cast<DoumentListViewController>(weak.lock()); };
  fileSearchViewController->touchViewEndEventBlock = [self] {
    auto s = self();
    if (!s) return;
    s->searchBar->setText("");
    s->searchBar->textField().resignFirstResponder();
    s->setSearchControllerHidden(true);
  };
  // Unlike the touch callback above, this one follows the panel's wish to open or close and also
  // refreshes the list.
  fileSearchViewController->superViewSetSearchBarHidden = [self](bool hidden) {
    auto s = self();
    if (!s) return;
    s->searchBar->setText("");
    s->searchBar->textField().resignFirstResponder();
    s->setSearchControllerHidden(hidden);
    s->customStartRefresh();
  };
  setSearchControllerHidden(true);
}

// The navigation bar is shown exactly when the panel is hidden. On a page 568 high, opening puts a
// 44-point bar at 20 and the list at 64 with 504 points; closing puts them at 0 and 44 with 524.
void DoumentListViewController::setSearchControllerHidden(bool hidden) {
  if (fileSearchViewController) fileSearchViewController->setSearchControllerHidden(hidden);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(!hidden, false);
  if (!searchBar || !tableView) return;
  // Open: the bar just below the status bar; closed: at the top of the
  // page, under the navigation bar. The list follows the bar.
  const double barTop = hidden ? 0 : kDocumentStatusBarPoints;
  Rect bar = searchBar->frame();
  bar.origin.y = barTop;
  searchBar->setFrame(bar);
  Rect list = tableView->frame();
  list.origin.y = bar.maxY();
  list.size.height = std::max(0.0, view()->bounds().size.height - bar.maxY());
  tableView->setFrame(list);
  if (!hidden && fileSearchViewController) view()->bringSubviewToFront(fileSearchViewController->view().get());
}

bool DoumentListViewController::searchBarShouldBeginEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(true, true);
  bar_adjustments::amendCancelBtn(bar);
  return true;
}

void DoumentListViewController::searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) {
  setSearchControllerHidden(false);
  bar.setText("");
}

// Only the cancel button goes when editing ends; the panel stays open, so its results can still be
// read once the keyboard is away.
void DoumentListViewController::searchBarTextDidEndEditing(platform::ui::SearchBar& bar) {
  bar.setShowsCancelButton(false, true);
}

// The search runs on the keyboard's search button, not while typing, and an empty text is ignored.
void DoumentListViewController::searchBarSearchButtonClicked(platform::ui::SearchBar& bar) {
  if (bar.text().empty() || !fileSearchViewController) return;
  fileSearchViewController->searchContactWithKeyWordFileIDType(bar.text(), folderId(),
                                                               FileSearchViewController::kFolderSearchType);
}

void DoumentListViewController::searchBarCancelButtonClicked(platform::ui::SearchBar& bar) {
  bar.setText("");
  setSearchControllerHidden(true);
  bar.textField().resignFirstResponder();
  customStartRefresh();
}

// The table is not reloaded here but in querySuccessed, so until then the row callbacks depend on
// their range checks against dataArray.
void DoumentListViewController::customStartRefresh() {
  if (!dataProvider) return;
  dataProvider->refresh();
  dataArray = dataProvider->allDatas;
}

void DoumentListViewController::querySuccessed(DataProvider* provider) {
  if (provider == removalProvider.get()) {
    // The server took the removal: only now does the row go.
    for (size_t i = 0; i < dataArray.size(); ++i) {
      // The record is found by identity, not by the swiped index, since the list may have been
      // refilled while the server worked. If it is no longer there, no row is deleted.
      if (dataArray[i] != removing) continue;
      // The record goes first: when the table applies the deletion, the data source must already
      // report one row fewer.
      dataArray.erase(dataArray.begin() + static_cast<std::ptrdiff_t>(i));
      tableView->beginUpdates();
      tableView->deleteRowsAtIndexPaths({{0, static_cast<int>(i)}}, platform::ui::TableViewRowAnimation::Left);
      tableView->endUpdates();
      break;
    }
    removing.reset();
    return;
  }
  QZListViewController::querySuccessed(provider);
  if (refreshLoadMoreView) refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(std::string("已经加载最新数据！"), nullptr);
  // An answer from some other provider gets the shared handling above but leaves this list alone.
  if (provider != dataProvider.get()) return;
  dataArray = dataProvider->allDatas;
  tableView->reloadData();
}

// A failed removal has nothing to undo, because the record never left dataArray; the reload just
// draws its row afresh.
void DoumentListViewController::netRequestFailed(DataProvider* provider) {
  if (provider == removalProvider.get()) {
    removing.reset();
    tableView->reloadData();
    shell::Hud::showWarningWithText("删除失败");
    return;
  }
  QZListViewController::netRequestFailed(provider);
  if (refreshLoadMoreView) refreshLoadMoreView->endRefreshWithRemindsWordsRemindImage(std::string("已经加载最新数据！"), nullptr);
}

int DoumentListViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(dataArray.size());
}

platform::ui::TableViewCellPtr DoumentListViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                        platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<FileInfoCell>(table.dequeueReusableCellWithIdentifier(FileInfoCell::kReuseIdentifier));
  if (!cell) {
    cell = FileInfoCell::loadFromXib();
    cell->isDownloading = false;
  }
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArray.size()) return cell;
  const auto& row = *dataArray[static_cast<size_t>(ip.row)];
  cell->fileNameLab->text = office::documentText(row, "title");
  cell->createTimeLab->text = beforeBlank(office::documentText(row, "lastUpdateTime"));
  const std::string sharer = office::documentText(row, "sharerID");
  const std::string sharerName = office::documentText(row, "sharerName");
  // The user's own documents name "我" as the sharer; others show the sharer's name, or the id when
  // no name is stored.
  cell->lastRefreshlab->text =
      sharer == QZUtils::getLoginName() ? "分享人:我" : "分享人: " + (sharerName.empty() ? sharer : sharerName);
  // The status comes from the record's field, as a text or a number 1, while a tap checks for the
  // file itself, so the two can disagree.
  if (office::documentText(row, "isMydownload") == "1") {
    cell->showDownloadedStatus("已下载");
  } else {
    cell->showDownloadIcon();
  }
  // Clears the progress a reused cell may still show from another row.
  cell->setProgressFrame(0, 0);
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The record is captured instead of the row number, because rows shift: once row 1 is removed,
  // row 4 is row 3. The download callback looks up the current position when it runs.
  const networks::ObjectPtr record = dataArray[static_cast<size_t>(ip.row)];
  cell->onDownload = [weak, record](FileInfoCell& c) {
    auto self = std::static_pointer_cast<DoumentListViewController>(weak.lock());
    if (!self) return;
    for (size_t i = 0; i < self->dataArray.size(); ++i) {
      if (self->dataArray[i] == record) self->startDownload(c, i);
    }
  };
  cell->onFailed = [](FileInfoCell&) { shell::Hud::showWarningWithText("下载失败"); };
  return cell;
}

void DoumentListViewController::startDownload(FileInfoCell& cell, size_t row) {
  if (row >= dataArray.size() || !dataProvider) return;
  const auto& record = *dataArray[row];
  const std::string url = office::documentText(record, "downloadURL");
  // The package address is outside input: only what the link policy
  // allows is fetched.
  if (!shell::links::isAllowedWebLink(url)) {
    shell::Hud::showWarningWithText("下载地址不可用");
    return;
  }
  cell.showDownloading();
  cell.isDownloading = true;
  // The download is given a shared pointer to the cell, so the cell must itself be owned by one;
  // shared_from_this() throws otherwise.
  auto shared = std::dynamic_pointer_cast<FileInfoCell>(cell.shared_from_this());
  const std::string id = office::documentText(record, "documentID");
  dataProvider->addDownloadTaskWithUserIdAndDocuemntIDAndDocumentNameWithFileInfoCell(url, QZUtils::getLoginName(), id,
                                                                                    id + ".zip", shared);
}

void DoumentListViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArray.size()) return;
  const auto& row = *dataArray[static_cast<size_t>(ip.row)];
  std::error_code ec;
  // With the error_code form a failed lookup does not throw but counts as no package, which leads
  // to a download.
  if (std::filesystem::exists(packagePath(row), ec)) {
    // A package that is present but whose download name is not a zip is neither opened nor fetched
    // again.
    if (!office::endsWithZip(office::documentText(row, "downloadName"))) return;
    if (auto nav = navigator()) {
      // The id is encoded so that its own characters cannot split the query: "a&b" travels as
      // "a%26b".
      nav->openString("vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=" +
                      utils::percentEncodeUnreserved(office::documentText(row, "documentID")));
    }
    return;
  }
  if (auto cell = std::dynamic_pointer_cast<FileInfoCell>(table.cellForRowAtIndexPath(ip))) {
    startDownload(*cell, static_cast<size_t>(ip.row));
  }
}

// Only documents the logged-in user shared can be swiped away, the same test that labels the row
// "我".
bool DoumentListViewController::tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) {
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= dataArray.size()) return false;
  return office::documentText(*dataArray[static_cast<size_t>(ip.row)], "sharerID") == QZUtils::getLoginName();
}

// Nothing is removed yet: the row is remembered and the question shown, and
// alertViewClickedButtonAtIndex carries on from there.
void DoumentListViewController::tableViewCommitEditingStyleForRowAtIndexPath(platform::ui::TableView&,
                                                                            platform::ui::TableViewCellEditingStyle,
                                                                            platform::ui::IndexPath ip) {
  deleteIndexPath = ip;
  deleteAlert_ = platform::ui::AlertView::make("", "您确定从共享中删除该文档", this, "取消", {"删除"});
  deleteAlert_->show();
}

void DoumentListViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  if (&alert != deleteAlert_.get()) return;
  // Copied and cleared before anything else, so one confirmation can start at most one removal.
  const auto ip = deleteIndexPath;
  deleteIndexPath.reset();
  // Button 0 is "取消" and 1 is "删除". The range is checked again because the list may have become
  // shorter while the question was open.
  if (index != 1 || !ip || ip->row < 0 || static_cast<size_t>(ip->row) >= dataArray.size()) {
    tableView->reloadData();
    return;
  }
  removing = dataArray[static_cast<size_t>(ip->row)];
  // An earlier removal still under way is cut off first. Its late answer would no longer match
  // removalProvider and would be taken for an answer about the list.
  if (removalProvider) removalProvider->delegate = nullptr;
  removalProvider = DataProvider::initWithDelegate<DocumentRemovalProvider>(this);
  removalProvider->setParamListWithUserInfoDocumentId(QZUtils::getLoginName(), office::documentText(*removing, "documentID"));
  removalProvider->refresh();
}
