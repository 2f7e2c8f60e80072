/*
 * Lists the files of the receive folder and hands the chosen ones to a delegate. viewDidLoad reads
 * the folder into dir_array_, and the table, the selection and the preview all address that vector
 * by the same row index. selectAction flips a row's mark, after which reFreshSelectState derives
 * the chosen list, the total size and the bottom bar from the marks. clickOnSendBtn passes that
 * list on, on one kind of network only after a question. When it sends directly, the loading
 * indicator stays up until the "UploadFilesFinished" notification hides it and pops the screen.
 */
#include "FileAssistant/local_files_view_controller.h"
#include "FileAssistant/file_rows.h"
#include "platform/ui/gesture_recognizer.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <sys/stat.h>

#include "platform/date_format.h"
#include "platform/notification_center.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"
#include "store/records/session_records.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/im_services.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace {

constexpr const char* kLocalFilesCellName = "CellName";
constexpr double kLocalFilesBarHeight = 42;
// 1024 × 1024, the unit in which the size limit is compared in selectAction.
constexpr double kBytesPerMegabyte = 1048576.0;

// When the file came: received files are written once, so the time of
// their last write is the time they were made (and, unlike a birth time,
// one that every file system keeps).
int64_t createdMillis(const fs::path& path) {
  struct stat st {};
  // A file whose status cannot be read gets time 0, so it sorts behind files with later dates
  // instead of being dropped.
  if (stat(path.c_str(), &st) != 0) return 0;
  // Seconds and nanoseconds are joined into milliseconds: 12 s and 345678901 ns give 12345.
  return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
}

}  // namespace

LocaLFilesViewController::LocaLFilesViewController() {
  // The screen listens from its construction on, so the handler can run before the view is loaded
  // and must not count on its views.
  platform::NotificationCenter::defaultCenter().addObserver(this, kUploadFilesFinished,
                                                            [this](const platform::Notification&) {
                                                              uploadFilesFinished();
                                                            });
}

LocaLFilesViewController::~LocaLFilesViewController() {
  // The handler captures a bare this and must not outlive the screen.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

std::string LocaLFilesViewController::stringFromDate(int64_t millis) {
  // The fields run from year to second with fixed widths, so comparing two of these texts compares
  // their times; the sort in rowsOfFolder relies on this.
  return platform::formatDate(millis, "yyyy-MM-dd HH:mm:ss");
}

std::vector<LocalFileRow> LocaLFilesViewController::rowsOfFolder(const std::string& folder) {
  std::vector<LocalFileRow> rows;
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A folder that is missing or cannot be opened gives an empty list instead of an exception.
  if (ec) return rows;
  for (const auto& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.find('_') == std::string::npos) continue;
    LocalFileRow row;
    row.fileName = name;
    row.fileFullPath = (fs::path(folder) / name).string();
    std::error_code sizeError;
    // Anything but a regular file, a subfolder for example, is listed with size 0, and so is a
    // file whose size cannot be read.
    const auto size = entry.is_regular_file(sizeError) ? entry.file_size(sizeError) : 0;
    // The size is capped before it is narrowed: a file of 3221225472 bytes is kept as 2147483647,
    // where a plain cast could turn it negative.
    row.fileSize = static_cast<int32_t>(std::min<uintmax_t>(sizeError ? 0 : size,
                                                            std::numeric_limits<int32_t>::max()));
    row.fileCreateDate = stringFromDate(createdMillis(entry.path()));
    rows.push_back(std::move(row));
  }
  // The date texts hold whole seconds, so files written within one second compare equal; the
  // stable sort leaves those in the order in which the folder gave them.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const LocalFileRow& a, const LocalFileRow& b) { return a.fileCreateDate > b.fileCreateDate; });
  return rows;
}

void LocaLFilesViewController::viewDidLoad() {
  view()->backgroundColor = Color::white();
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  setTitle(util::ui::localized("chats_talksession_message_file_title"));
  const Rect bounds = view()->bounds();
  // The table ends where the bar begins: in a view 480 points high it takes 438 and the bar the
  // last 42.
  read_table_ = std::make_shared<TableView>(Rect(0, 0, bounds.width(), bounds.height() - kLocalFilesBarHeight),
                                            TableViewStyle::Plain);
  read_table_->setDataSource(this);
  read_table_->setDelegate(this);
  read_table_->backgroundColor = Color::clear();
  read_table_->autoresizingMask = kFlexibleHeight | kFlexibleWidth;
  view()->addSubview(read_table_);

  auto bar = std::make_shared<ImageView>(Rect(0, bounds.height() - kLocalFilesBarHeight, bounds.width(), kLocalFilesBarHeight));
  // The bar must accept touches because the send button lies inside it.
  bar->userInteractionEnabled = true;
  bar->backgroundColor = Color{0.752941, 0.752941, 0.752941, 0.6};
  bar->autoresizingMask = kFlexibleTopMargin | kFlexibleWidth;
  send_lab_ = std::make_shared<Label>(Rect(10, 0, 236, kLocalFilesBarHeight));
  send_lab_->font = Font::systemFont(14);
  send_lab_->numberOfLines = 2;
  bar->addSubview(send_lab_);
  // 50 × 30, 10 points from the bar's right end (x 260 on a 320-point bar).
  send_button_ = std::make_shared<Button>(ButtonType::Custom, Rect(bounds.width() - 60, 6, 50, 30));
  send_button_->autoresizingMask = kFlexibleLeftMargin;
  send_button_->setEnabled(false);
  send_button_->setBackgroundImage(Image::pictureNamed("Button_exit_ico"));
  send_button_->setBackgroundImage(Image::pictureNamed("Button_exit_click_ico"), kStateHighlighted);
  send_button_->setBackgroundImage(Image::pictureNamed("Button_exit_click_ico"), kStateSelected);
  // Until something is chosen the button carries its own fixed title; the
  // choice then titles it with the localised text and the count.
  send_button_->setTitle("发送");
  send_button_->titleLabel().font = Font::boldSystemFont(13);
  send_button_->addTarget([this](Control&) { clickOnSendBtn(); }, kTouchUpInside, this);
  bar->addSubview(send_button_);
  view()->addSubview(bar);

  dir_array_ = rowsOfFolder(StringUtil::newRcvFilePath());
  read_table_->reloadData();
}

void LocaLFilesViewController::backButtonPressed() {
  if (auto* nav = navigationController()) {
    // The pop happens only while this screen is on top. The finish notification may arrive when a
    // preview covers it or when it has already been closed, and an unchecked pop would then remove
    // another screen.
    if (!nav->viewControllers().empty() && nav->viewControllers().back().get() == this) {
      nav->popViewControllerAnimated(true);
    }
  }
}

void LocaLFilesViewController::uploadFilesFinished() {
  KRVLoadingView::currentIndicator().hiddenForcibly(true);
  backButtonPressed();
}

int LocaLFilesViewController::tableViewNumberOfRowsInSection(TableView&, int) {
  return static_cast<int>(dir_array_.size());
}

TableViewCellPtr LocaLFilesViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  auto cell = std::dynamic_pointer_cast<fileassistant::LocalFileListCell>(
      table.dequeueReusableCellWithIdentifier(kLocalFilesCellName));
  if (!cell) {
    cell = std::make_shared<fileassistant::LocalFileListCell>(kLocalFilesCellName);
    // A tap on the select area beside the button selects the row too; the
    // row is read from the button, which the rows below rewrite on reuse.
    Button* button = cell->isSelectBtn.get();
    cell->isSelectBtnView->addGestureRecognizer(
        std::make_shared<TapGestureRecognizer>([this, button](GestureRecognizer&) { selectAction(button->tag); }));
  }
  // An index outside the list returns the cell without filling it, so the vector is not read out
  // of range.
  if (ip.row < 0 || ip.row >= static_cast<int>(dir_array_.size())) return cell;
  const LocalFileRow& row = dir_array_[static_cast<size_t>(ip.row)];
  cell->fileIconView->image = Image::pictureNamed(StringUtil::getFileDefaultImageName(row.fileName), Size{40, 40});
  cell->fileNameLabel->text = row.fileName;
  cell->fileSizeLabel->text = StringUtil::getDisplayFileSize(row.fileSize);
  cell->fileCreateDateLabel->text = row.fileCreateDate;
  Button& select = *cell->isSelectBtn;
  select.tag = ip.row;
  // A reused cell still carries the target of its former row. Without this removal one tap would
  // call selectAction twice and the second call would undo the first.
  select.removeTarget(this);
  const ImagePtr mark = Image::pictureNamed(row.isSelected ? "photo_Selection_ok" : "photo_Selection", Size{30, 30});
  // The same mark is set for all three states, so it does not change while the button is pressed.
  for (unsigned state : {kStateNormal, kStateHighlighted, kStateSelected}) select.setImage(mark, state);
  select.accessibilityLabel = util::ui::localized(row.isSelected ? "file_chosen" : "file_not_chosen");
  select.addTarget([this](Control& sender) { selectAction(sender.tag); }, kTouchUpInside, this);
  return cell;
}

void LocaLFilesViewController::selectAction(int i) {
  // The number comes from a button's tag, which may be older than the present list.
  if (i < 0 || i >= static_cast<int>(dir_array_.size())) return;
  LocalFileRow& row = dir_array_[static_cast<size_t>(i)];
  const double limit = static_cast<double>(UserDefaults::getMaxSendFileSize());
  // The limit is in megabytes, and 0 or less means no limit. With a limit of 10, a file of
  // 10485760 bytes passes and one of 10485761 is refused. The check comes before the toggle, so a
  // refused row keeps its mark.
  if (limit > 0 && row.fileSize / kBytesPerMegabyte > limit) {
    AlertView::make(util::ui::appName(), util::ui::localized("file_send_max_size"), nullptr,
                    util::ui::localized("confirm"), {})
        ->show();
    return;
  }
  row.isSelected = !row.isSelected;
  reFreshSelectState();
  if (read_table_) read_table_->reloadData();
}

void LocaLFilesViewController::reFreshSelectState() {
  // Total, count and list are built afresh from the marks, not adjusted by one row, so they cannot
  // drift from dir_array_. The list holds copies, which stay as they are until the next call.
  all_file_size_ = 0;
  int count = 0;
  delected_arr_.clear();
  for (const auto& row : dir_array_) {
    if (!row.isSelected) continue;
    // The sum is 64 bits wide because two files at the 32-bit cap already total 4294967294.
    all_file_size_ += row.fileSize;
    ++count;
    delected_arr_.push_back(row);
  }
  // The total and the list are up to date even when the bar has not been built yet.
  if (!send_button_ || !send_lab_) return;
  // The button depends on the total size, not on the count, so choosing nothing but empty files
  // leaves it off.
  if (all_file_size_ != 0) {
    send_button_->setEnabled(true);
    // Only the displayed total is capped at the 32-bit maximum; all_file_size_ keeps the full sum.
    send_lab_->text = util::ui::localized("chats_talksession_message_file_selected") +
                      StringUtil::getDisplayFileSize(
                          static_cast<int32_t>(std::min<int64_t>(all_file_size_, std::numeric_limits<int32_t>::max())));
    send_button_->setTitle(util::ui::localized("send") + "(" + std::to_string(count) + ")");
  } else {
    send_button_->setTitle(util::ui::localized("send"));
    send_button_->setEnabled(false);
    send_lab_->text = "";
  }
}

void LocaLFilesViewController::handOver() {
  if (delegate_) delegate_->locaLFilesViewControllerClickOnBackBtnWithSelectFiles(*this, delected_arr_);
}

void LocaLFilesViewController::clickOnSendBtn() {
  // On net type 1 nothing is sent until the user confirms; the method returns at once and the
  // alert's completion does the rest.
  if (util::imServices()->netType() == 1) {
    auto alert = AlertView::make(util::ui::localized("chats_talksession_message_file_gprs_tips"), "", nullptr,
                                 util::ui::localized("cancel"), {util::ui::localized("confirm")});
    alert->tag = 2;
    // The alert may outlive the screen, so it holds a weak pointer and does nothing once the
    // screen is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    alert->completion = [weak](int index) {
      auto self = std::dynamic_pointer_cast<LocaLFilesViewController>(weak.lock());
      // Index 1 is the confirm button; every other answer drops the request and leaves the choice
      // as it was.
      if (!self || index != 1) return;
      self->handOver();
      self->backButtonPressed();
    };
    alert->show();
    return;
  }
  // The delegate may close the screen during the call and so release its last owner; this
  // reference keeps the object valid for the check that follows.
  auto keep = shared_from_this();
  handOver();
  // The delegate may already have finished and closed the screen.
  if (!navigationController()) return;
  KRVLoadingView& indicator = KRVLoadingView::currentIndicator();
  indicator.setCenterMessage(util::ui::localized("chats_talksession_message_file_sending"));
  indicator.showSpinner();
  indicator.show();
}

void LocaLFilesViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  auto preview = std::make_shared<PreviewController>();
  preview->dataSource = this;
  preview->delegate = this;
  // The title holds the back text while the preview is on top; previewControllerDidDismiss
  // restores the screen's own.
  setTitle(util::ui::localized("back"));
  // The table row serves directly as the preview index, since both count through dir_array_ in the
  // same order.
  preview->setCurrentPreviewItemIndex(ip.row);
  if (auto* nav = navigationController()) nav->pushViewController(preview, true);
  table.deselectRowAtIndexPath(ip, false);
}

int LocaLFilesViewController::numberOfPreviewItemsInPreviewController(PreviewController&) {
  return static_cast<int>(dir_array_.size());
}

PreviewItemPtr LocaLFilesViewController::previewControllerPreviewItemAtIndex(PreviewController&, int index) {
  if (index < 0 || index >= static_cast<int>(dir_array_.size())) return nullptr;
  const LocalFileRow& row = dir_array_[static_cast<size_t>(index)];
  auto item = std::make_shared<LocalFileObject>();
  // Only the name shown is converted; the path keeps the stored name, without which the file would
  // not be found.
  item->fileName = StringUtil::getProperFileName(row.fileName);
  item->fileFullPath = row.fileFullPath;
  return item;
}

void LocaLFilesViewController::previewControllerDidDismiss(PreviewController&) {
  setTitle(util::ui::localized("chats_talksession_message_file_title"));
  if (read_table_) read_table_->reloadData();
}
