/*
 * Turns library records into thumbnail views and shows them in table rows. The grid keeps one view
 * per record in a flat list, and each row is a slice of that list handed to a new cell. A tick
 * lives in the thumbnail and reaches its record when the thumbnail is asked whether it is
 * selected, so counting and collecting the picks also bring the records up to date. Ticks and
 * preview taps go from the thumbnail to the grid as its parent, while the finished choice goes
 * from the grid to the picker container.
 */
#include "FileAssistant/zelm_asset_table_picker.h"

#include <chrono>
#include <cmath>
#include <cstdio>

#include "FileAssistant/elc_image_picker_controller.h"
#include "platform/checked_numbers.h"
#include "platform/run_loop.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/button.h"
#include "platform/ui/screen.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"

using namespace platform::ui;

namespace fileassistant {

namespace {

ImagePtr tickMark(bool ticked) {
  return Image::pictureNamed(ticked ? "photo_Selection_ok.png" : "photo_Selection.png", Size{38, 38});
}

}  // namespace

// ----- one thumbnail -----

double ZelmAsset::side() { return Device::current().isTablet() ? 123 : 75; }
int ZelmAsset::perRow() { return Device::current().isTablet() ? 6 : 4; }

// Cuts the fraction off, then pads seconds below ten by hand. 9.7 gives "0:09  ", 65 gives 65 / 60
// = 1 and 65 % 60 = 5, so "1:05  ", and 3600 gives "60:00  ". A NaN fails the test for being above
// zero and shows as "0:00  ".
std::string ZelmAsset::durationText(double seconds) {
  // A length no long holds (a side file saying 1e300) reads as none, as a
  // negative one does.
  const long d = seconds > 0 ? platform::checkedInteger<long>(seconds, 0L) : 0;
  // Room for the largest 64-bit long: 18 digits of minutes, a colon, two digits, two blanks and
  // the closing zero make 24.
  char text[32];
  if (d < 10) {
    std::snprintf(text, sizeof text, "0:0%ld  ", d);
  } else if (d < 60) {
    std::snprintf(text, sizeof text, "0:%ld  ", d);
  } else if (d % 60 < 10) {
    std::snprintf(text, sizeof text, "%ld:0%ld  ", d / 60, d % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%ld  ", d / 60, d % 60);
  }
  return text;
}

std::string ZelmAsset::consoleDescription() const {
  std::string text = "[img: " + (accessibilityLabel.empty() ? std::string("picture") : accessibilityLabel) + "]";
  if (duration_ && !duration_->hidden && !duration_->text.empty()) text += " " + duration_->text;
  return text;
}

// A null record is accepted and gives a thumbnail with a tick button but no picture, label or
// duration.
ZelmAsset::ZelmAsset(WoALAssetPtr record) : View(Rect(0, 0, 0, 0)), asset_(std::move(record)) {
  const double s = side();
  userInteractionEnabled = true;
  // The library's ready thumbnail, never the picture itself.
  picture_ = std::make_shared<ImageView>(Rect(0, 0, s, s));
  picture_->contentMode = ContentMode::ScaleToFill;
  if (asset_) picture_->image = asset_->thumbnail();
  addSubview(picture_);
  if (asset_ && asset_->asset) accessibilityLabel = asset_->asset->fileName();
  // Records marked for preview only get no button, and toggleSelection later takes the absent
  // button as the sign to report the record instead of ticking. On a phone the button spans 41 to
  // 79 across a side of 75, so it hangs over the right and top edges by 4.
  if (!asset_ || !asset_->selectToPreview) {
    overlay_view_ = std::make_shared<Button>(ButtonType::Custom, Rect(s - 34, -4, 38, 38));
    overlay_view_->setImage(tickMark(false));
    overlay_view_->accessibilityLabel = "photo_Selection";
    overlay_view_->addTarget([this](Control&) { toggleSelection(); }, kTouchUpInside, this);
    addSubview(overlay_view_);
  }
  // The strip is placed by its own height so that it ends at the bottom edge, with 18 standing in
  // if the flag picture can't be had. The label is added after the strip because later subviews
  // lie on top.
  if (asset_ && asset_->asset && asset_->asset->typeName() == kAssetTypeVideo) {
    auto flag = Image::pictureNamed("video_flag.png", Size{s, 18});
    const double h = std::floor(flag ? flag->size().height : 18);
    auto strip = std::make_shared<ImageView>(flag);
    strip->setFrame(Rect(0, s - h, flag ? flag->size().width : s, h));
    addSubview(strip);
    duration_ = std::make_shared<Label>(Rect(0, s - h, s, h));
    duration_->font = Font::boldSystemFont(12);
    duration_->adjustsFontSizeToFitWidth = true;
    duration_->textColor = Color::white();
    duration_->backgroundColor = Color::clear();
    duration_->textAlignment = TextAlignment::Right;
    duration_->text = durationText(asset_->asset->duration());
    addSubview(duration_);
  }
}

void ZelmAsset::setSelected(bool on) {
  is_selected_ = on;
  if (overlay_view_) {
    overlay_view_->setImage(tickMark(on));
    overlay_view_->accessibilityLabel = on ? "photo_Selection_ok" : "photo_Selection";
  }
}

// The view's tick wins: a change made straight to the record's isSelected after the thumbnail was
// filled is overwritten here. Without a record only the view's own flag is answered.
bool ZelmAsset::selected() {
  if (!asset_) return is_selected_;
  asset_->isSelected = is_selected_;
  return asset_->isSelected;
}

// The new tick is set before the parent hears of it, so the parent sees the final state and can
// undo it with setSelected, which doesn't call the parent again.
void ZelmAsset::toggleSelection() {
  if (!overlay_view_) {
    if (parent) parent->didSelectedAssetRecord(asset_);
    return;
  }
  setSelected(!is_selected_);
  if (parent) parent->didSelectedAsset(*this);
}

void ZelmAsset::toggleSelectionDetail() {
  if (parent) parent->didSelectedAssetDetail(*this);
}

// ----- the grid -----

ZelmAssetTablePicker::ZelmAssetTablePicker() = default;

// The delayed reload of preparePhotos is filed under this pointer and must not outlive the grid.
ZelmAssetTablePicker::~ZelmAssetTablePicker() { platform::RunLoop::main().cancelPerformRequests(this); }

void ZelmAssetTablePicker::viewDidLoad() {
  ViewController::viewDidLoad();
  const Rect b = view()->bounds();
  table_ = std::make_shared<TableView>(Rect(0, 0, b.width(), b.height() - bottomBarHeight()), TableViewStyle::Plain);
  table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
  table_->setDataSource(this);
  table_->setDelegate(this);
  view()->addSubview(table_);
  // preparePhotos may have run before the table existed, when it could not reload anything, so the
  // rows are read here.
  table_->reloadData();
}

void ZelmAssetTablePicker::preparePhotos(const std::vector<WoALAssetPtr>& records) {
  zelm_assets_.clear();
  // The table loads twice: now and half a second later.
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The weak pointer guards the raw this: the reload does nothing if the grid is gone, or if no
  // shared pointer owned it when the request was made.
  platform::RunLoop::main().performAfterDelay(std::chrono::milliseconds(500), this, [weak, this] {
    if (weak.lock() && table_) table_->reloadData();
  });
  for (const auto& record : records) {
    auto thumb = std::make_shared<ZelmAsset>(record);
    thumb->parent = this;
    // The tick is copied from the record at this point, and a null record starts unticked.
    thumb->setSelected(record && record->isSelected);
    zelm_assets_.push_back(thumb);
  }
  if (table_) table_->reloadData();
  setTitle("选择图片");
}

// With 10 pictures and 4 to a row, row 2 starts at 8 and ends at min(10, 12) = 10, so it holds two
// thumbnails. Row 3 would start at 12 and is empty. A negative row is refused before its wrapped
// index can be used.
std::vector<std::shared_ptr<ZelmAsset>> ZelmAssetTablePicker::assetsForIndexPath(IndexPath ip) const {
  const size_t per = static_cast<size_t>(ZelmAsset::perRow());
  const size_t first = static_cast<size_t>(ip.row) * per;
  if (ip.row < 0 || first >= zelm_assets_.size()) return {};
  const size_t last = std::min(zelm_assets_.size(), first + per);
  return {zelm_assets_.begin() + static_cast<std::ptrdiff_t>(first),
          zelm_assets_.begin() + static_cast<std::ptrdiff_t>(last)};
}

// Counts through selected(), so each record's isSelected is written as a side effect.
int ZelmAssetTablePicker::totalSelectedAssets() {
  int n = 0;
  for (const auto& thumb : zelm_assets_) n += thumb->selected() ? 1 : 0;
  return n;
}

void ZelmAssetTablePicker::doneAction() {
  std::vector<WoALAssetPtr> picked;
  for (const auto& thumb : zelm_assets_) {
    if (thumb->selected()) picked.push_back(thumb->asset());
  }
  if (parent) parent->selectedAssets(picked);
}

void ZelmAssetTablePicker::cancelAction() {
  if (parent) parent->cancelImagePicker();
}

ImagePtr ZelmAssetTablePicker::scaleToSize(const ImagePtr& picture, Size size) {
  return picture ? picture->scaledTo(size, 1) : nullptr;
}

// Opens the grid at its end, on the last row.
void ZelmAssetTablePicker::viewWillAppear(bool animated) {
  if (auto* nav = navigationController()) {
    nav->navigationBar().barTintColor = Color::black();
    nav->setNavigationBarHidden(false, animated);
  }
  if (table_) {
    const int rows = tableViewNumberOfRowsInSection(*table_, 0);
    // An empty grid has no last row, and the index would be -1. With 10 pictures on a phone there
    // are 3 rows, so row 2 is scrolled to.
    if (rows > 0) table_->scrollToRowAtIndexPath(IndexPath{0, rows - 1}, TableViewScrollPosition::Bottom, false);
    table_->setContentOffset(Point{0, table_->contentOffset().y});
  }
  ViewController::viewWillAppear(animated);
}

void ZelmAssetTablePicker::viewDidAppear(bool animated) {
  ViewController::viewDidAppear(animated);
  if (!table_) return;
  table_->separatorColor = Color::clear();
  table_->separatorStyle = TableViewCellSeparatorStyle::None;
  table_->allowsSelection = false;
}

// Division rounded up: 8 pictures at 4 to a row give 11 / 4 = 2, 9 give 12 / 4 = 3, and none give
// 3 / 4 = 0.
int ZelmAssetTablePicker::tableViewNumberOfRowsInSection(TableView&, int) {
  const int per = ZelmAsset::perRow();
  return static_cast<int>((zelm_assets_.size() + static_cast<size_t>(per) - 1) / static_cast<size_t>(per));
}

double ZelmAssetTablePicker::tableViewHeightForRowAtIndexPath(TableView&, IndexPath) { return kRowHeight; }

TableViewCellPtr ZelmAssetTablePicker::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  // Every row is a new cell; the one thumbnail view of each picture moves
  // into the newest row that shows it.
  auto cell = std::make_shared<ELCAssetCell>(assetsForIndexPath(ip), "");
  // The cell gets its full row width before it is told to lay out its thumbnails.
  cell->setFrame(Rect(0, 0, table.bounds().width(), kRowHeight));
  cell->selectionStyle = TableViewCellSelectionStyle::None;
  cell->layoutSubviews();
  return cell;
}

}  // namespace fileassistant
