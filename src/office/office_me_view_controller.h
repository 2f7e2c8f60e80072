// The me tab: the user's portrait, name, position, department and working
// days over two rows, the IM file assistant and the settings page. The
// head area's information control opens the person information page.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "NetWorks/portal_api.h"
#include "NetWorks/providers/home_providers.h"
#include "office/image_cropper_view_controller.h"
#include "platform/run_loop.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/button.h"
#include "platform/ui/image_view.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "shell/qz_list_view_controller.h"

class OfficeMeHeadView : public platform::ui::View {
 public:
  static constexpr double kHeightPoints = 120;
  OfficeMeHeadView();
  static std::shared_ptr<OfficeMeHeadView> loadFromXib() { return std::make_shared<OfficeMeHeadView>(); }
  void loadViewWithHeadImageNamePositionApartmentLoginName(const std::optional<std::string>& imagePath,
                                                           const std::string& name, const std::string& position,
                                                           const std::string& apartment, const std::string& loginName);
  void tapHeadView() {
    if (tapHeadViewBlock) tapHeadViewBlock();
  }
  void personInformationClick() {
    if (personInfomationBlock) personInfomationBlock();
  }
  void layoutSubviews() override;

  std::shared_ptr<platform::ui::ImageView> headImageView;
  std::shared_ptr<platform::ui::Label> nameLabel, pinyinLabel, positionLabel, addressLabel, loginNameLabel,
      workingDaysLabel, workingDaysTitleLabel;
  std::shared_ptr<platform::ui::Button> informationButton;
  std::function<void()> tapHeadViewBlock;
  std::function<void()> personInfomationBlock;
};

namespace office {
// The portrait's square: from 5 pixels below the top, as wide as the
// picture, kept inside the picture (a short picture gives what it has).
platform::ui::ImagePtr portraitSquare(const platform::ui::ImagePtr& picture);
// A picked picture made no wider than the screen before cropping: one
// narrower than `width` points stays as it is; a landscape one becomes
// `width` high, any other `width` wide, filled and centred.
platform::ui::ImagePtr limitPictureToWidth(const platform::ui::ImagePtr& picture, double width);
}  // namespace office

class OfficeMeViewController : public QZListViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::ActionSheetDelegate,
                               public platform::ui::ImagePickerControllerDelegate,
                               public ImageCropperDelegate {
 public:
  static constexpr double kFirstQueryDelaySeconds = 1.0;
  static constexpr int kPortraitSheetTag = 100;
  // The page's height below the bars while the sheet is open, and below
  // the bars and the tab bar otherwise.
  static constexpr double kSheetOpenInsetPoints = 64;
  static constexpr double kSheetClosedInsetPoints = 112;
  // What goes to the IM as the new portrait.
  static constexpr double kUploadWidthPixels = 300;
  static constexpr double kUploadHeightPixels = 400;
  OfficeMeViewController(const std::string& url, const shell::Query& query);
  ~OfficeMeViewController() override;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  bool needAddLog() const override { return false; }

  void queryUserInfo(bool refresh);
  void reloadHeadFromAccount();
  void getPortrait();
  void rebuildTitles();

  // Changing the portrait: the sheet, the camera or album, the cropper and
  // the upload to the IM.
  void tapHeadView();
  void openPicker(platform::ui::ImagePickerSourceType source);
  void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) override;
  void actionSheetWillDismissWithButtonIndex(platform::ui::ActionSheet& sheet, int index) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;
  void imageCropperDidFinished(ImageCropperViewController& cropper, const platform::ui::ImagePtr& edited) override;
  void imageCropperDidCancel(ImageCropperViewController& cropper) override;
  void portraitUploaded(int result, const platform::ui::ImagePtr& picture);

  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override;
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView&,
                                                                platform::ui::IndexPath ip) override;
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath ip) override;

  void querySuccessed(DataProvider* provider) override;
  void netRequestFailed(DataProvider* provider) override;
  void serverApi_FinishedSuccessed(ServerApi* api, const ServerResult& result) override;
  // A failed working-days request shows nothing: the user information's
  // own failure is what the page says (offline, one warning, not two).
  void serverApi_FinishedFailed(ServerApi* api, const ServerResult& result) override;
  void serverApi_RequestFailed(ServerApi* api, const networks::RequestError& error) override;

  std::shared_ptr<platform::ui::TableView> tableView;
  std::shared_ptr<OfficeMeHeadView> tableheaderView;
  std::shared_ptr<OfficeMeUserInfoDataProvider> userInfoDataProvider;
  std::shared_ptr<PortalApi> workingDaysApi;
  std::vector<std::string> titleArray;
  std::vector<std::string> imageArray;
  std::string daysString;
  std::shared_ptr<platform::ui::ActionSheet> portraitSheet;
  std::shared_ptr<platform::ui::ImagePickerController> imagePicker;
  std::shared_ptr<ImageCropperViewController> imageCropper;

 private:
  void setViewHeightBelowBars(double inset);
  platform::Cancelable firstQuery_;
};
