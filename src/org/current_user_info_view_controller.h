// The user's own profile screen (its head-picture change is in
// current_user_logo_upload.cpp).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FileAssistant/trevik_view_controller.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

class Emp;

// The user's own profile: the head row and seven detail rows of his own
// directory entry, read again each time it comes into view; tag type 1
// when another screen opens it on top of itself.
class CurrentUserInfoViewController : public platform::ui::ViewController,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public platform::ui::ImagePickerControllerDelegate,
                                      public platform::ui::ActionSheetDelegate,
                                      public platform::ui::NavigationControllerDelegate,
                                      public fileassistant::OneLocalPhotoGalleryDelegate {
 public:
  static constexpr int kLogoKeyField = 7;
  // The table's height below the bars, and on the 4-inch screen.
  static constexpr double kTableHeightPoints = 415;
  static constexpr double kTallTableHeightPoints = 415 + 88;
  static constexpr int kUploadTimeoutSeconds = 15;
  // Uploads answered with an empty key before the upload counts as failed.
  static constexpr int kMaxEmptyAnswers = 3;

  ~CurrentUserInfoViewController() override;
  void setTagType(int32_t type) { tag_type_ = type; }
  int32_t tagType() const { return tag_type_; }
  const std::shared_ptr<Emp>& emp() const { return emp_; }
  platform::ui::TableView& personTable() { return *person_table_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // The head-picture change: the sheet (camera, library, cancel), the
  // picker, and the form upload of the picked picture, announced to the IM
  // server as the user's own new picture key.
  void presentSheet();
  // Writes a trace line only: the own entry is changed on its edit screens.
  void editInfoAction();
  void getCameraPicture();
  void selectExistingPicture();
  void uploadLogo(const std::string& jpeg);
  void requestCommitDone(int status, const std::string& body);
  void requestCommitWrong(const std::string& error);
  // The answers of a download of the own details: the finished one is
  // logged, the failed one logged and told to the user.
  void requestCommitDownloadDone(int status, const std::string& body);
  void requestCommitDownloadWrong(const std::string& error);
  // The picture drawn into a new one of exactly `size`.
  static platform::ui::ImagePtr resizeImageToSize(const platform::ui::ImagePtr& image, platform::ui::Size size);
  // The sheet of the head-picture change takes the screen's light colour.
  void willPresentActionSheet(platform::ui::ActionSheet& sheet) override;
  // Each page of the picker sets the status bar's look as it shows.
  void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController& nav,
                                                          platform::ui::ViewController& page, bool animated) override;
  unsigned supportedInterfaceOrientations() override { return platform::ui::kOrientationMaskPortrait; }
  // The avatar's tap: the user's head picture full screen (the big file
  // when there is one); nothing without a picture on disk.
  void selectAction();
  const std::string& preImageFullPath() const { return pre_image_full_path_; }
  const std::string& dataObj() const { return data_obj_; }
  const std::string& response() const { return response_; }
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 2; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int section) override { return section == 0 ? 1 : 7; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 18 : 9;
  }
  double tableViewHeightForFooterInSection(platform::ui::TableView&, int) override { return 9; }
  bool tableViewShouldHighlightRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override {
    return false;
  }

 private:
  std::string galleryPhotoPath() const override { return pre_image_full_path_; }
  std::vector<std::pair<const char*, std::string>> rows() const;
  double detailHeight(int row) const;

  int32_t tag_type_ = 0;
  std::shared_ptr<Emp> emp_;
  std::shared_ptr<platform::ui::TableView> person_table_;

  void handleCmd(const std::string& name, int cmdId);

  std::string data_obj_;
  std::string response_;
  std::string pre_image_full_path_;
  int empty_answers_ = 0;
  bool waiting_ = false;
  std::shared_ptr<platform::ui::ActionSheet> change_sheet_;
  std::shared_ptr<platform::ui::ImagePickerController> image_picker_;
};
