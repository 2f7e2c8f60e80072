// The picture grid the multi-picture pickers are built on: the records of a
// library list as square thumbnails, 4 to a row on a phone and 6 on a
// tablet, each with its tick button in the top-right corner (and a video
// with its duration along the bottom). The screen that owns the grid is told
// of every tick and of every tap on a picture (a wish to preview it).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "FileAssistant/photos_library_manager.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view.h"
#include "platform/ui/view_controller.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

namespace fileassistant {

class ELCImagePickerController;
class ZelmAsset;

// The screen that owns a grid: both are told at once, on the main thread.
class ZelmAssetParent {
 public:
  virtual ~ZelmAssetParent() = default;
  // A thumbnail's tick changed (the parent may take it back).
  virtual void didSelectedAsset(ZelmAsset& thumbnail) = 0;
  // A view-only record was tapped on its (absent) tick.
  virtual void didSelectedAssetRecord(const WoALAssetPtr& record) { (void)record; }
  // The picture itself was tapped.
  virtual void didSelectedAssetDetail(ZelmAsset& thumbnail) = 0;
};

// One thumbnail of the grid.
class ZelmAsset : public platform::ui::View {
 public:
  // The thumbnail's side on this device: 75 on a phone, 123 on a tablet.
  static double side();
  static int perRow();
  // "0:05  ", "1:15  ", "120:00  ": minutes uncapped, two blanks after.
  static std::string durationText(double seconds);

  explicit ZelmAsset(WoALAssetPtr record);

  const WoALAssetPtr& asset() const { return asset_; }
  ZelmAssetParent* parent = nullptr;  // not retained

  // The tick button's action (previews use it too).
  void toggleSelection();
  // The row's tap on the picture: the parent previews.
  void toggleSelectionDetail();
  // The thumbnail's tick, written into its record first.
  bool selected();
  // Sets the tick and its mark; the parent is not told.
  void setSelected(bool on);

  platform::ui::Button* overlayView() const { return overlay_view_.get(); }
  platform::ui::ImageView& pictureView() const { return *picture_; }
  platform::ui::Label* durationLabel() const { return duration_.get(); }

  // The picture by its file name (and a video's duration), so that the tick
  // button laid over it stays a control of its own in the console.
  std::string consoleDescription() const override;

 private:
  WoALAssetPtr asset_;
  bool is_selected_ = false;
  std::shared_ptr<platform::ui::ImageView> picture_;
  std::shared_ptr<platform::ui::Button> overlay_view_;
  std::shared_ptr<platform::ui::Label> duration_;
};

class ZelmAssetTablePicker : public platform::ui::ViewController,
                             public platform::ui::TableViewDataSource,
                             public platform::ui::TableViewDelegate,
                             public ZelmAssetParent {
 public:
  static constexpr double kRowHeight = 80;

  ZelmAssetTablePicker();
  ~ZelmAssetTablePicker() override;

  // Fills the grid; each call replaces every thumbnail (ticks survive in
  // the records).
  void preparePhotos(const std::vector<WoALAssetPtr>& records);
  const std::vector<std::shared_ptr<ZelmAsset>>& zelmAssets() const { return zelm_assets_; }
  // The thumbnails of a row (fewer in the last one; none past the end).
  std::vector<std::shared_ptr<ZelmAsset>> assetsForIndexPath(platform::ui::IndexPath ip) const;
  int totalSelectedAssets();
  // The ticked records, in grid order, to the container; or its cancel.
  void doneAction();
  void cancelAction();
  // The picture stretched into a new bitmap of exactly that size.
  static platform::ui::ImagePtr scaleToSize(const platform::ui::ImagePtr& picture, platform::ui::Size size);

  ELCImagePickerController* parent = nullptr;  // not retained
  std::shared_ptr<platform::ui::Label> selectedAssetsLabel;
  platform::ui::TableView* tableView() const { return table_.get(); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

  // TableViewDataSource / TableViewDelegate
  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return false;
  }

  // ZelmAssetParent: the plain grid decides nothing.
  void didSelectedAsset(ZelmAsset&) override {}
  void didSelectedAssetDetail(ZelmAsset&) override {}

 protected:
  // The space the container's toolbar takes at the bottom, when shown.
  virtual double bottomBarHeight() const { return 0; }

 private:
  std::vector<std::shared_ptr<ZelmAsset>> zelm_assets_;
  std::shared_ptr<platform::ui::TableView> table_;
};

}  // namespace fileassistant
