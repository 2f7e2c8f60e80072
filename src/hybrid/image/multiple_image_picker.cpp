/*
 * Lists the saved photos in a table and lets the user tick up to maximumNumber of them. The
 * vectors photos and ticked run in parallel: entry i of both belongs to table row i, so they must
 * keep the same length and order. A tap goes through toggle, which enforces the limit and
 * refreshes the title and the table. The result leaves through the delegate, which also has to
 * close the picker, since nothing here dismisses it.
 */
#include "hybrid/image/multiple_image_picker.h"

#include "platform/ui/bar_button_item.h"
#include "platform/ui/table_view_cell.h"

using platform::ui::AssetPtr;

MultipleImagePickerController::MultipleImagePickerController(int maximum) : maximumNumber(maximum) {}

std::shared_ptr<platform::ui::NavigationController> MultipleImagePickerController::inNavigation(
    const std::shared_ptr<MultipleImagePickerController>& picker) {
  return std::make_shared<platform::ui::NavigationController>(picker);
}

void MultipleImagePickerController::viewDidLoad() {
  ViewController::viewDidLoad();
  for (const auto& group : platform::ui::AssetsLibrary::readGroups(platform::ui::kAssetsGroupSavedPhotos)) {
    group->setAssetsFilter(platform::ui::AssetsFilter::AllPhotos);
    group->enumerateAssets([&](const AssetPtr& a, int, bool&) {
      // Null entries are left out, because the cell code dereferences every photo without a check.
      if (a) photos.push_back(a);
    });
  }
  // Sized before the table gets its data source, since each cell reads ticked at its row.
  ticked.assign(photos.size(), false);
  table = std::make_shared<platform::ui::TableView>(view()->bounds(), platform::ui::TableViewStyle::Plain);
  table->setDataSource(this);
  table->setDelegate(this);
  view()->addSubview(table);
  navigationItem().setLeftBarButtonItem(platform::ui::BarButtonItem::withTitle(
      "取消", platform::ui::BarButtonItemStyle::Plain, [this](platform::ui::BarButtonItem&) { cancel(); }));
  navigationItem().setRightBarButtonItem(platform::ui::BarButtonItem::withTitle(
      "完成", platform::ui::BarButtonItemStyle::Done, [this](platform::ui::BarButtonItem&) { done(); }));
  updateTitle();
}

void MultipleImagePickerController::updateTitle() {
  int n = 0;
  for (bool t : ticked) n += t;
  // With two of nine ticked the title reads "相册 2/9".
  setTitle("相册 " + std::to_string(n) + "/" + std::to_string(maximumNumber));
}

int MultipleImagePickerController::tableViewNumberOfRowsInSection(platform::ui::TableView&, int) {
  return static_cast<int>(photos.size());
}

platform::ui::TableViewCellPtr MultipleImagePickerController::tableViewCellForRowAtIndexPath(platform::ui::TableView& tv,
                                                                                             platform::ui::IndexPath ip) {
  auto cell = tv.dequeueReusableCellWithIdentifier("photo");
  if (!cell) cell = std::make_shared<platform::ui::TableViewCell>(platform::ui::TableViewCellStyle::Default, "photo");
  const size_t i = static_cast<size_t>(ip.row);
  cell->textLabel().text = photos[i]->fileName();
  cell->imageView().image = photos[i]->thumbnail();
  cell->accessoryType = ticked[i] ? platform::ui::TableViewCellAccessoryType::Checkmark
                                  : platform::ui::TableViewCellAccessoryType::None;
  return cell;
}

void MultipleImagePickerController::tableViewDidSelectRowAtIndexPath(platform::ui::TableView& tv, platform::ui::IndexPath ip) {
  // The checkmark alone shows the choice, so the row's highlight is removed at once.
  tv.deselectRowAtIndexPath(ip, false);
  toggle(static_cast<size_t>(ip.row));
}

// The limit stops new ticks only. With a maximum of 3 and three photos ticked, a fourth is refused
// with false, but any of the three can still be unticked. An index past the end also gives false
// and changes nothing.
bool MultipleImagePickerController::toggle(size_t index) {
  if (index >= ticked.size()) return false;
  int n = 0;
  for (bool t : ticked) n += t;
  if (!ticked[index] && n >= maximumNumber) return false;
  ticked[index] = !ticked[index];
  updateTitle();
  if (table) table->reloadData();
  return true;
}

void MultipleImagePickerController::done() {
  std::vector<AssetPtr> chosen;
  // The photos are handed over in list order, not in the order they were ticked. With nothing
  // ticked the delegate still gets its finish call, with an empty list.
  for (size_t i = 0; i < photos.size(); ++i) {
    if (ticked[i]) chosen.push_back(photos[i]);
  }
  if (delegate) delegate->multipleImagePickerDidFinish(chosen);
}

void MultipleImagePickerController::cancel() {
  if (delegate) delegate->multipleImagePickerDidCancel();
}
