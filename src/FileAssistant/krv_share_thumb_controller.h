// The chat's picture picker: the album's pictures in the grid, up to nine of
// them ticked, a preview of all pictures from a tapped one or of the ticked
// ones, and the send button in the container's toolbar that hands the ticked
// records to the chat. It stays open, with its sending indicator, until the
// chat says that the last picture is queued ("UploadPicFinished").
#pragma once

#include <memory>
#include <vector>

#include "FileAssistant/zelm_asset_table_picker.h"
#include "FileAssistant/zelm_image_pre_view_view_controller.h"

namespace platform::ui {
class Button;
}

namespace fileassistant {

class KRVShareThumbDelegate {
 public:
  virtual ~KRVShareThumbDelegate() = default;
  virtual void uploadManyPics(const std::vector<WoALAssetPtr>& records) = 0;
};

class KRVShareThumbController : public ZelmAssetTablePicker, public ZelmImagePreViewViewControllerDelegate {
 public:
  static constexpr int kMaxSelected = 9;

  KRVShareThumbController();
  ~KRVShareThumbController() override;

  KRVShareThumbDelegate* pre_delegete = nullptr;  // not retained
  int maxSelectedCount = kMaxSelected;

  // The grid's reports.
  void didSelectedAsset(ZelmAsset& thumbnail) override;
  void didSelectedAssetDetail(ZelmAsset& thumbnail) override;
  // The toolbar's buttons and the left bar button.
  void clickOnPreviewbutton();
  void next();
  void back();
  void uploadPicFinished();

  platform::ui::Button* sendbutton() const { return sendbutton_.get(); }
  platform::ui::Button* previewbutton() const { return previewbutton_.get(); }
  // The preview open on the stack, if any.
  ZelmImagePreViewViewController* openPreview() const;

  // ZelmImagePreViewViewControllerDelegate
  int numberOfPhotosForZelmImagePreViewViewController(ZelmImagePreViewViewController&) override;
  ZelmAsset* imagePreViewViewControllerZelmAssetAtIndex(ZelmImagePreViewViewController&, int index) override;
  bool imagePreViewViewControllerDidSelectAtIndex(ZelmImagePreViewViewController&, int index) override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

 protected:
  double bottomBarHeight() const override;

 private:
  ELCImagePickerController* container() const;
  const std::vector<std::shared_ptr<ZelmAsset>>& previewList() const;
  void setButtonLabels();
  std::vector<WoALAssetPtr> tickedRecords();

  std::shared_ptr<platform::ui::Button> sendbutton_;
  std::shared_ptr<platform::ui::Button> previewbutton_;
  std::vector<std::shared_ptr<ZelmAsset>> selectedAssetsArray_;
  std::vector<WoALAssetPtr> selectedAssetsImages_;
  bool isPreViewAllPhotoes_ = false;
  std::weak_ptr<platform::ui::ViewController> zelmImagePreCtr_;
  std::weak_ptr<platform::ui::ViewController> zelmSelectedImagePreCtr_;
  bool observing_ = false;
};

}  // namespace fileassistant
