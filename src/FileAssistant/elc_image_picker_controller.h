// The navigation container of the multi-picture pickers, with the toolbar
// along its bottom that the chat picture picker puts its buttons in, and
// the table row that lays out one row of grid thumbnails.
#pragma once

#include <memory>
#include <vector>

#include "FileAssistant/photos_library_manager.h"
#include "platform/ui/bars.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view_cell.h"

namespace fileassistant {

class ELCImagePickerController;
class ZelmAsset;

// Both optional; the chat picture picker closes itself and calls neither.
class ELCImagePickerControllerDelegate {
 public:
  virtual ~ELCImagePickerControllerDelegate() = default;
  virtual void elcImagePickerControllerDidFinishPickingMediaWithInfo(ELCImagePickerController& picker,
                                                                     const std::vector<WoALAssetPtr>& records) {
    (void)picker;
    (void)records;
  }
  virtual void elcImagePickerControllerDidCancel(ELCImagePickerController& picker) { (void)picker; }
};

class ELCImagePickerController : public platform::ui::NavigationController {
 public:
  static constexpr double kToolbarHeight = 44;

  explicit ELCImagePickerController(std::shared_ptr<platform::ui::ViewController> root);

  ELCImagePickerControllerDelegate* delegate = nullptr;  // not retained

  // The delegate hears the cancel.
  void cancelImagePicker();
  // Back to the root, closed, then the records to the delegate.
  void selectedAssets(const std::vector<WoALAssetPtr>& records);

  platform::ui::Toolbar& toolbar() const { return *toolbar_; }
  void setToolbarHidden(bool hidden);
  bool isToolbarHidden() const;

  void loadView() override;

 private:
  std::shared_ptr<platform::ui::Toolbar> toolbar_;
};

// One grid row: its thumbnails from the left, 4 points apart.
class ELCAssetCell : public platform::ui::TableViewCell {
 public:
  ELCAssetCell(std::vector<std::shared_ptr<ZelmAsset>> assets, std::string reuseIdentifier);
  const std::vector<std::shared_ptr<ZelmAsset>>& rowAssets() const { return row_assets_; }
  void setRowAssets(std::vector<std::shared_ptr<ZelmAsset>> assets) { row_assets_ = std::move(assets); }
  // A reused row: the previous row's thumbnails leave it first.
  void setAssets(std::vector<std::shared_ptr<ZelmAsset>> assets);
  void layoutSubviews() override;

 private:
  std::vector<std::shared_ptr<ZelmAsset>> row_assets_;
};

}  // namespace fileassistant
