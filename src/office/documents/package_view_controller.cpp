/*
 * Shows the files kept in the "zip" folder under the app's documents folder, on two pages. One
 * lists the folder, rereading it whenever the page is about to appear, and a tap opens an in-app
 * address that carries the file's name as documentId. The other turns its own documentId into a
 * file name in that folder, reads the archive's directory through minizip and lists the entries
 * with their sizes, without unpacking them. Each page is its table's data source and delegate and
 * detaches from it on destruction.
 */
#include "office/documents/package_view_controller.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <filesystem>

#include "Utils/safe_file_name.h"
#include "Utils/string_helpers.h"
#include "platform/paths.h"
#include "platform/ui/table_view_cell.h"
#include "shell/sdk_navigation_controller.h"

namespace {
using platform::ui::Rect;

std::filesystem::path packagesFolder() { return platform::Paths::documentsFolder() / "zip"; }

// Integer division rounds down: 1535 bytes read "1 KB" and 1048575 read "1023 KB", while 1048576
// is the first to read "1 MB".
std::string sizeText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  if (bytes < 1024 * 1024) return std::to_string(bytes / 1024) + " KB";
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}
}  // namespace

namespace office {

// nullopt means the archive could not be opened, while an empty vector means it opened but gave no
// entry; the page has a different message for each.
std::optional<std::vector<PackageEntry>> packageEntries(const std::string& path) {
  unzFile uf = unzOpen64(path.c_str());
  if (!uf) return std::nullopt;
  std::vector<PackageEntry> out;
  // The end of the list and a read error both stop the loop, and the entries gathered so far are
  // kept.
  for (int rc = unzGoToFirstFile(uf); rc == UNZ_OK; rc = unzGoToNextFile(uf)) {
    // minizip adds no terminator when a name fills the buffer. The zeroed array and the size
    // passed as one less keep the last byte 0, so a longer name is cut at 1023 bytes.
    char name[1024] = {0};
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(uf, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    out.push_back({name, info.uncompressed_size});
  }
  // The break above also arrives here, so the handle is closed after a failed entry too.
  unzClose(uf);
  return out;
}

}  // namespace office

PackageViewController::~PackageViewController() {
  // Without a loaded view there is no table to detach from.
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

void PackageViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  // The id names a file in the packages folder and nothing outside it.
  auto id = params().find("documentId");
  // A documentId among the page's params wins over the one in the query. The cleaned name serves
  // both as the title and as the file to open.
  const std::string name = utils::safeFileName(id == params().end() ? queryText("documentId") : id->second);
  QZViewController::setTitle(name);
  SDKViewController::setTitle(name);
  messageLabel = std::make_shared<platform::ui::Label>(Rect(15, 8, w - 30, 24));
  messageLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  view()->addSubview(messageLabel);
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 36, w, std::max(0.0, h - 36)),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  // The archive is read once, while the page loads; later changes to the file do not reach the
  // list.
  auto found = office::packageEntries((packagesFolder() / name).string());
  if (!found) {
    messageLabel->text = "文档无法打开";
  } else {
    entries = std::move(*found);
    messageLabel->text = entries.empty() ? "文档是空的" : "共" + std::to_string(entries.size()) + "个文件";
  }
  // The table got its data source while entries was still empty, so it has to ask again now.
  tableView->reloadData();
}

int PackageViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(entries.size());
}

platform::ui::TableViewCellPtr PackageViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                    platform::ui::IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("entry");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Value1, "entry");
  // An index outside entries leaves the cell's texts untouched.
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < entries.size()) {
    cell->textLabel().text = entries[static_cast<size_t>(ip.row)].name;
    cell->detailTextLabel().text = sizeText(entries[static_cast<size_t>(ip.row)].size);
  }
  return cell;
}

FolderListViewController::~FolderListViewController() {
  if (tableView) {
    tableView->setDataSource(nullptr);
    tableView->setDelegate(nullptr);
  }
}

void FolderListViewController::viewDidLoad() {
  QZViewController::viewDidLoad();
  const double w = view()->bounds().size.width;
  const double h = view()->bounds().size.height;
  messageLabel = std::make_shared<platform::ui::Label>(Rect(15, 8, w - 30, 24));
  messageLabel->textColor = platform::ui::Color::rgb255(0x77, 0x80, 0x8f);
  view()->addSubview(messageLabel);
  // 36 points stay free above for the message and 48 below, so a view 568 points high gives a
  // table of 484.
  tableView = std::make_shared<platform::ui::TableView>(Rect(0, 36, w, std::max(0.0, h - 36 - 48)),
                                                        platform::ui::TableViewStyle::Plain);
  tableView->setDataSource(this);
  tableView->setDelegate(this);
  view()->addSubview(tableView);
  reload();
}

void FolderListViewController::viewWillAppear(bool animated) {
  QZViewController::viewWillAppear(animated);
  // reload uses both the label and the table, which exist only after viewDidLoad.
  if (tableView) reload();
}

void FolderListViewController::reload() {
  names.clear();
  std::error_code ec;
  // With error codes in place of exceptions, a folder that does not exist ends the loop at once
  // and the page says there are no documents. Subfolders are skipped.
  for (std::filesystem::directory_iterator it(packagesFolder(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so sorting keeps the rows stable between reloads. The order is
  // by bytes: "10.zip" comes before "2.zip".
  std::sort(names.begin(), names.end());
  messageLabel->text = names.empty() ? "本机暂无文档" : "本机文档";
  tableView->reloadData();
}

int FolderListViewController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(names.size());
}

platform::ui::TableViewCellPtr FolderListViewController::tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                                                       platform::ui::IndexPath ip) {
  auto cell = table.dequeueReusableCellWithIdentifier("file");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "file");
  cell->accessoryType = platform::ui::TableViewCellAccessoryType::DisclosureIndicator;
  if (ip.row >= 0 && static_cast<size_t>(ip.row) < names.size()) cell->textLabel().text = names[static_cast<size_t>(ip.row)];
  return cell;
}

void FolderListViewController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) {
  table.deselectRowAtIndexPath(ip, true);
  auto nav = navigator();
  // The row is deselected even when there is no navigator or the index is stale; only the opening
  // is skipped.
  if (!nav || ip.row < 0 || static_cast<size_t>(ip.row) >= names.size()) return;
  // The full file name goes along, extension included, and is encoded so that "a b.zip" travels as
  // "a%20b.zip".
  nav->openURLWithQuery("vivuruza://NewDocumentViewController?OpenDocumentType=2&documentId=" +
                            utils::percentEncodeUnreserved(names[static_cast<size_t>(ip.row)]),
                        std::nullopt);
}
