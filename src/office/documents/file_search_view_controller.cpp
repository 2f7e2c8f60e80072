/*
 * Searches one shared folder by keyword and turns the results into rows that can be downloaded or
 * opened. viewDidLoad has to run first, because it creates the provider that
 * searchContactWithKeyWordFileIDType queries; the reply arrives in querySuccessed, which reveals
 * the table and reloads it from the provider's allDatas. A tap on a status icon and a confirmed
 * re-download both add a task to that provider and pass the row along to show its progress.
 * Between drawing and tapping, a document is remembered by its record and not by its row number,
 * since a new query can move it.
 */
#include "office/documents/file_search_view_controller.h"

#include <filesystem>

#include "Utils/controls/rt_label.h"
#include "Utils/qz_utils.h"
#include "Utils/string_helpers.h"
#include "office/documents/document_rows.h"
#include "office/documents/doument_list_view_controller.h"
#include "office/documents/file_info_cell.h"
#include "office/zip_package.h"
#include "platform/notification_center.h"
#include "platform/ui/animation.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/screen.h"
#include "shell/hud.h"
#include "shell/link_policy.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Color;
using platform::ui::Rect;

// The room above the results: the search bar and the status bar.
constexpr double kFileSearchTopPoints = 64;
constexpr double kFileSearchKeyboardSeconds = 0.25;

}  // namespace

// The provider and the alert are shared objects that can outlive the page, and the keyboard
// observers capture this. All are detached here so that a late reply, button press or notification
// does not call into a destroyed page.
FileSearchViewController::~FileSearchViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  if (documentListDataProvider) documentListDataProvider->delegate = nullptr;
  if (redownloadAlert_) redownloadAlert_->delegate = nullptr;
}

void FileSearchViewController::viewDidLoad() {
  QZListViewController::viewDidLoad();
  documentListDataProvider = DataProvider::initWithDelegate<DocumentListDataProvider>(this);
  veil = addVeilAndResultsTable("关闭搜索", platform::ui::Screen::bounds().height() - kFileSearchTopPoints);
  tableView->backgroundColor = Color::rgb255(244, 246, 249);
  tableView->separatorColor = Color::rgb255(206, 214, 213);
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {platform::ui::kKeyboardWillShowNotification, platform::ui::kKeyboardWillHideNotification}) {
    center.addObserver(this, name, [this](const platform::Notification& n) { keyboardMoved(n.userInfo); });
  }
}

// Showing and hiding the keyboard take the same path, because only the top edge of its final frame
// counts. With that edge at 409 the table becomes 409 - 64 = 345 points high; with it at 667 the
// table grows to 603.
void FileSearchViewController::keyboardMoved(const nlohmann::json& info) {
  if (!tableView) return;
  auto it = info.find(platform::ui::kKeyboardFrameEndUserInfoKey);
  // Reading a non-number as double would throw, so a frame that is not an array of four with a
  // numeric second item leaves the table as it is.
  if (it == info.end() || !it->is_array() || it->size() != 4 || !(*it)[1].is_number()) return;
  const double keyboardTop = (*it)[1].get<double>();
  platform::ui::animateWithDuration(kFileSearchKeyboardSeconds, [this, keyboardTop] {
    Rect f = tableView->frame();
    // A keyboard top above the 64-point line gives height 0 and not a negative one.
    f.size.height = std::max(0.0, keyboardTop - kFileSearchTopPoints);
    tableView->setFrame(f);
  });
}

void FileSearchViewController::searchContactWithKeyWordFileIDType(const std::string& keyWord,
                                                                  const std::string& fileId, int searchType) {
  // The keyword and type are kept even when no query follows; cells read currentKeyWord later to
  // mark the titles.
  currentKeyWord = keyWord;
  type = searchType;
  if (searchType != kFolderSearchType || !documentListDataProvider) return;
  // Each search starts again at page 1 with ten records to a page.
  documentListDataProvider->setParamListWithFileIDUserIDKeyWordPageNumPageSize(fileId, QZUtils::getLoginName(), keyWord,
                                                                              1, 10);
  setMyProvider(documentListDataProvider);
  documentListDataProvider->query();
}

void FileSearchViewController::querySuccessed(DataProvider* provider) {
  QZListViewController::querySuccessed(provider);
  view()->backgroundColor = Color::white();
  tableView->hidden = false;
  tableView->reloadData();
}

void FileSearchViewController::netRequestFailed(DataProvider* provider) {
  // The veil stays; the base page says what went wrong.
  QZListViewController::netRequestFailed(provider);
}

int FileSearchViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return documentListDataProvider ? static_cast<int>(documentListDataProvider->allDatas.size()) : 0;
}

platform::ui::TableViewCellPtr FileSearchViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<FileInfoCell>(table.dequeueReusableCellWithIdentifier(FileInfoCell::kReuseIdentifier));
  if (!cell) {
    cell = FileInfoCell::loadFromXib();
    // The swap of title labels is needed once per new cell, since nothing below changes it when
    // the cell is reused.
    cell->fileNameLab->hidden = true;
    cell->SearchLab->hidden = false;
    cell->isDownloading = false;
  }
  const auto& rows = documentListDataProvider->allDatas;
  // The table may ask with an index the provider's list no longer has; the cell is then returned
  // without being filled.
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return cell;
  const networks::ObjectPtr record = rows[static_cast<size_t>(ip.row)];
  cell->arrowIcon->hidden = true;
  const std::string title = office::documentText(*record, "title");
  cell->SearchLab->setText(QZRTLabel::getAttributedStringWithStrKeyWord(title, currentKeyWord));
  cell->SearchLab->accessibilityLabel = title;
  const std::string created = office::documentText(*record, "createTime");
  // Keeps the part before the first space: "2020-01-02 08:30" becomes "2020-01-02". Without a
  // space, find returns npos and the whole text stays.
  cell->createTimeLab->text = created.substr(0, created.find(' '));
  cell->lastRefreshlab->text = "分享人: " + office::documentText(*record, "sharerID");
  // The status comes from the record's flag and not from the disk; the row tap checks the disk
  // itself.
  if (office::documentText(*record, "isMydownload") == "1") {
    cell->showDownloadedStatus("已下载");
  } else {
    cell->showDownloadIcon();
  }
  // A reused cell may still carry another document's bar.
  cell->setProgressFrame(0, 0);
  // The cell holds the page weakly, so a cell that outlives the page neither keeps it alive nor
  // calls into it.
  std::weak_ptr<ViewController> weak = weak_from_this();
  cell->onDownload = [weak, record](FileInfoCell& c) {
    auto self = std::static_pointer_cast<FileSearchViewController>(weak.lock());
    if (!self || !self->documentListDataProvider) return;
    const auto& now = self->documentListDataProvider->allDatas;
    for (size_t i = 0; i < now.size(); ++i) {
      // The position is looked up at tap time. A record drawn at row 3 that now sits at row 5
      // starts row 5's download, and one that has left the list starts nothing.
      if (now[i] == record) self->startDownload(c, i);
    }
  };
  cell->onFailed = [](FileInfoCell&) { shell::Hud::showWarningWithText("下载失败"); };
  return cell;
}

void FileSearchViewController::startDownload(FileInfoCell& cell, size_t row) {
  const auto& rows = documentListDataProvider->allDatas;
  if (row >= rows.size()) return;
  const auto& record = *rows[row];
  const std::string url = office::documentText(record, "downloadURL");
  // The package address is outside input: only what the link policy allows
  // is fetched.
  if (!shell::links::isAllowedWebLink(url)) {
    shell::Hud::showWarningWithText("下载地址不可用");
    return;
  }
  // The row enters its downloading state before the task is added, so a status set by the task is
  // not overwritten here.
  cell.showDownloading();
  cell.isDownloading = true;
  auto shared = std::dynamic_pointer_cast<FileInfoCell>(cell.shared_from_this());
  const std::string id = office::documentText(record, "documentID");
  // The package is named after the document's id, so id "42" is saved as "42.zip".
  documentListDataProvider->addDownloadTaskWithUserIdAndDocuemntIDAndDocumentNameWithFileInfoCell(
      url, QZUtils::getLoginName(), id, id + ".zip", shared);
}

void FileSearchViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table,
                                                                platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  const auto& rows = documentListDataProvider->allDatas;
  if (ip.row < 0 || static_cast<size_t>(ip.row) >= rows.size()) return;
  const networks::ObjectPtr record = rows[static_cast<size_t>(ip.row)];
  selectCell = std::dynamic_pointer_cast<FileInfoCell>(table.cellForRowAtIndexPath(ip));
  std::error_code ec;
  // With the error_code overload a failed lookup counts as a missing file and does not throw, so
  // it leads to the re-download question below.
  if (std::filesystem::exists(DoumentListViewController::packagePath(*record), ec)) {
    if (!office::endsWithZip(office::documentText(*record, "downloadName"))) return;
    // The folder's search closes and its list refreshes before the viewer
    // opens over it.
    auto host = superViewContrller.lock();
    // The folder page was locked before this hook runs, so it stays alive while the search closes
    // and can still supply its navigator.
    if (superViewSetSearchBarHidden) superViewSetSearchBarHidden(true);
    // A host that is gone or is not an SDKViewController gives a null page, and nothing opens.
    auto* page = dynamic_cast<SDKViewController*>(host.get());
    if (auto nav = page ? page->navigator() : nullptr) {
      // Encoding keeps the id a single query value: "a&b" travels as "a%26b" and does not begin a
      // new parameter.
      nav->openString("vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=" +
                      utils::percentEncodeUnreserved(office::documentText(*record, "documentID")));
    }
    return;
  }
  // A row that is still downloading gets no question, which prevents a second task for the same
  // package.
  if (selectCell && selectCell->isDownloading) return;
  // The record is held until the alert is answered, because the list may change in the meantime.
  selected_ = record;
  redownloadAlert_ = platform::ui::AlertView::make("", "找不到该文档,是否重新下载", this, "取消", {"重新下载"});
  redownloadAlert_->show();
}

void FileSearchViewController::alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) {
  // Only button 1 of the latest alert, "重新下载", goes on. selectCell can be null when the table had
  // no cell for the tapped row, and then no download starts.
  if (&alert != redownloadAlert_.get() || index != 1 || !selected_ || !selectCell) return;
  const std::string url = office::documentText(*selected_, "downloadURL");
  // This path does not go through startDownload, so the link policy has to be applied here too.
  if (!shell::links::isAllowedWebLink(url)) {
    shell::Hud::showWarningWithText("下载地址不可用");
    return;
  }
  // Not reported to the server, and no "下载中": the row shows "已下载"
  // when the package is on the device.
  selectCell->isDownloading = true;
  documentListDataProvider->addDownloadTaskAndDocumentNameWithFileInfoCell(
      url, office::documentText(*selected_, "documentID") + ".zip", selectCell);
}
