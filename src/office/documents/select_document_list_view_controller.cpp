/*
 * Lists documents or folders page by page and hands the tapped one back to the opener through a
 * callback. The mode read in viewDidLoad decides which of two providers is created, and shownRows
 * gives the table callbacks the rows that go with that mode. A tapped folder is handed back at
 * once. A tapped document is handed back only if its package is on the device; otherwise an alert
 * offers a download, which leaves the page open. The tap stores the row and its cell for the
 * alert's later answer.
 */
#include "office/documents/select_document_list_view_controller.h"

#include <filesystem>

#include "NetWorks/cache/release_at_exit.h"
#include "Utils/qz_utils.h"
#include "Utils/safe_file_name.h"
#include "office/documents/document_rows.h"
#include "office/documents/doument_list_view_controller.h"
#include "office/documents/file_info_cell.h"
#include "office/projects/project_rows.h"
#include "office/zip_package.h"
#include "platform/checked_numbers.h"
#include "platform/paths.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/image.h"
#include "shell/hud.h"
#include "shell/link_policy.h"

namespace {
using platform::ui::Rect;
}  // namespace

// The providers, the alert and the table were given this page as delegate or data source and may
// be held elsewhere too, so the links are cut before the page goes. The null checks are needed: at
// most one provider is made, and the alert exists only once a package was found missing.
SelectDocumentListViewController::~SelectDocumentListViewController() {
  if (documentListDataProvider) documentListDataProvider->delegate = nullptr;
  if (dataProvider) dataProvider->delegate = nullptr;
  if (redownloadAlert_) redownloadAlert_->delegate = nullptr;
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

// The page's params win; the query text is asked only when the key is absent there.
std::string SelectDocumentListViewController::param(const std::string& key) const {
  auto it = params().find(key);
  return it == params().end() ? queryText(key) : it->second;
}

void SelectDocumentListViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 0, w, h), platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  addRefreshLoadMoreView(2);
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withTitle(
      "返回", platform::ui::BarButtonItemStyle::Plain, [this](platform::ui::BarButtonItem&) { dismissWithoutChoice(); }));
  // Read before the title and the provider are chosen below, as both depend on it. Text without a
  // leading number gives the fallback 0.
  selectType = platform::leadingInteger<int>(param("openSelectType"), 0);
  // The releaser holds the page weakly, so registering it does not keep a closed page alive; if
  // the page is gone, it does nothing. The provider set on the base class is cleared along with
  // the page's own two pointers.
  networks::releaseAtExit(weak_from_this(), [weak = std::weak_ptr<ViewController>(weak_from_this())] {
    auto page = std::static_pointer_cast<SelectDocumentListViewController>(weak.lock());
    if (!page) return;
    page->setMyProvider(nullptr);
    page->documentListDataProvider.reset();
    page->dataProvider.reset();
  });
  const std::string info = param("getDocumentInfo");
  // Just these two spellings switch it on; "TRUE" or an absent value leaves it off.
  getDocumentInfo = info == "1" || info == "true";
  const std::string title = selectType == 4 ? "选择上传文件夹" : "我的文档";
  QZViewController::setTitle(title);
  SDKViewController::setTitle(title);
  if (selectType == 4) {
    dataProvider = DataProvider::initWithDelegate<FileDocumentDataProvider>(this);
    // The parameters must be in place before query() is called: here page 1 with 10 rows.
    dataProvider->setParamListWithUserIdPageNumPageSize(QZUtils::getLoginName(), 1, 10);
    setMyProvider(dataProvider);
    dataProvider->query();
  } else {
    documentListDataProvider = DataProvider::initWithDelegate<DocumentListDataProvider>(this);
    setMyProvider(documentListDataProvider);
    documentListDataProvider->setParamListWithUserIDPageNumPageSizeType(QZUtils::getLoginName(), 1, 10, 2);
    documentListDataProvider->query();
  }
  tableView->reloadData();
}

void SelectDocumentListViewController::dismissWithoutChoice() { dismissViewControllerAnimated(true); }

// Returns a copy of the list, so a caller can check an index and use it on the same rows. Without
// a provider, as after the exit releaser ran, the list is empty.
std::vector<networks::ObjectPtr> SelectDocumentListViewController::shownRows() const {
  if (selectType == 2) return documentListDataProvider ? documentListDataProvider->allDatas : std::vector<networks::ObjectPtr>{};
  return dataProvider ? dataProvider->allDatas : std::vector<networks::ObjectPtr>{};
}

void SelectDocumentListViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  tableView->reloadData();
}

int SelectDocumentListViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(shownRows().size());
}

platform::ui::TableViewCellPtr SelectDocumentListViewController::tableViewCellForRowAtIndexPath(
    platform::ui::TableView& table, platform::ui::IndexPath ip) {
  // The cast gives null both when there is no cell to reuse and when the cell is of another type;
  // a new one is loaded in either case.
  auto cell = std::dynamic_pointer_cast<FileInfoCell>(table.dequeueReusableCellWithIdentifier(FileInfoCell::kReuseIdentifier));
  if (!cell) {
    cell = FileInfoCell::loadFromXib();
    cell->showsStatus = false;
    cell->downStatusIcon->hidden = true;
    cell->downStatusLab->hidden = true;
    cell->arrowIcon->hidden = true;
  }
  const auto rows = shownRows();
  // The list may have changed since the table counted its rows, so the index is checked again, and
  // a cell is returned even when it no longer fits.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return cell;
  const auto& row = *rows[static_cast<size_t>(ip.row)];
  if (selectType == 2) {
    cell->fileNameLab->text = office::documentText(row, "title");
    // Set in both modes, because the cell may be a reused one.
    cell->createTimeLab->hidden = true;
    const std::string created = office::documentText(row, "createTime");
    // Keeps the part before the first space: "2020-01-02 10:30" becomes "2020-01-02". Without a
    // space find gives npos, and substr keeps the whole text.
    cell->lastRefreshlab->text = "创建时间: " + created.substr(0, created.find(' '));
    cell->typeIcon->image = platform::ui::Image::pictureNamed("oa_file_icon");
    cell->typeIcon->accessibilityLabel = "oa_file_icon";
    return cell;
  }
  cell->fileNameLab->text = office::documentText(row, "fileName");
  const std::string last = office::documentText(row, "lastDocumentTitle");
  cell->lastRefreshlab->text = last.empty() ? "该文件夹没有数据" : "最近更新＜" + last + "＞";
  const std::string when = office::documentText(row, "lastDocumentCreateTime");
  cell->createTimeLab->hidden = false;
  cell->createTimeLab->text = when.substr(0, when.find(' '));
  cell->typeIcon->image = platform::ui::Image::pictureNamed("File-Folder");
  cell->typeIcon->accessibilityLabel = "File-Folder";
  return cell;
}

void SelectDocumentListViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                        platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (selectType == 4) {
    const auto rows = shownRows();
    if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return;
    const std::string folder = office::documentText(*rows[static_cast<size_t>(ip.row)], "fileDoumentID");
    // The page closes after this even if no callback was set.
    if (sendValue_) sendValue_(folder);
    dismissViewControllerAnimated(true);
    return;
  }
  if (selectType != 2 || !documentListDataProvider || ip.row < 0 ||
      static_cast<size_t>(ip.row) >= documentListDataProvider->allDatas.size()) {
    return;
  }
  const networks::ObjectPtr row = documentListDataProvider->allDatas[static_cast<size_t>(ip.row)];
  // Kept for the alert's answer, which shows the download in this cell. It is null when the table
  // returns no FileInfoCell, and the answer is then ignored.
  selectCell = std::dynamic_pointer_cast<FileInfoCell>(table.cellForRowAtIndexPath(ip));
  // With an error code the filesystem calls below report failure instead of throwing. A failed
  // existence check counts as a missing package and leads to the alert.
  std::error_code ec;
  const std::string package = DoumentListViewController::packagePath(*row);
  if (std::filesystem::exists(package, ec)) {
    const std::string name = office::documentText(*row, "downloadName");
    // A package whose download name is not a zip name is not handed back, and the page stays open.
    if (!office::endsWithZip(name)) return;
    if (!getDocumentInfo) {
      // A copy for the opener under a name made from the title, inside
      // the home's tmp folder. A file already there is replaced: it may be
      // another document's of the same title, whose package would be
      // handed back instead. A failed copy does not stop the hand-back.
      const auto copy = platform::Paths::homeFolder() / "tmp" / utils::safeFileName(office::documentText(*row, "title") + ".zip");
      // copy_file does not create missing folders, so the target's folder is made first.
      std::filesystem::create_directories(copy.parent_path(), ec);
      std::filesystem::copy_file(package, copy, std::filesystem::copy_options::overwrite_existing, ec);
      if (sendTitleDocumentID_) sendTitleDocumentID_(copy.string(), office::documentText(*row, "documentID"));
    } else if (chosen_) {
      chosen_({{"title", office::documentText(*row, "title")},
               {"documentID", office::documentText(*row, "documentID")},
               {"downloadURL", office::documentText(*row, "downloadURL")}});
    }
    dismissViewControllerAnimated(true);
    return;
  }
  // While this cell is downloading, a further tap must not offer a second download.
  if (selectCell && selectCell->isDownloading) return;
  selected_ = row;
  redownloadAlert_ = platform::ui::AlertView::make("", "找不到该文档,是否重新下载", this, "取消", {"重新下载"});
  redownloadAlert_->show();
}

void SelectDocumentListViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  // Answers only for the latest alert and its button 1, the download; any other button leaves the
  // row as it was.
  if (&alert != redownloadAlert_.get() || index != 1 || !selected_ || !selectCell) return;
  const std::string url = office::documentText(*selected_, "downloadURL");
  // Checked before the cell is marked as downloading, so a refused address leaves the row free to
  // be tapped again.
  if (!shell::links::isAllowedWebLink(url)) {
    shell::Hud::showWarningWithText("下载地址不可用");
    return;
  }
  selectCell->isDownloading = true;
  selectCell->onFailed = [](FileInfoCell&) { shell::Hud::showWarningWithText("下载失败"); };
  // The file is named after the document id, so id "57" is stored as "57.zip".
  documentListDataProvider->addDownloadTaskAndDocumentNameWithFileInfoCellWithNoStatus(
      url, office::documentText(*selected_, "documentID") + ".zip", selectCell, true);
}
