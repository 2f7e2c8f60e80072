// The chat background: the choice screen (the built-in backgrounds, the
// photo library, the camera) and the grid of built-in backgrounds. The
// choice is written as a JPEG file in the user's background folder, for
// every chat ("ChatBackground.jpg") or for one conversation (its
// "<conv id>.jpg"), and announced with the stored flag
// "is_chat_backgroud_change". A library picture waits as a temporary file
// until the picture gallery, pushed in the picker in chat-background mode,
// turns it into the background with its "使用".
#pragma once

#include <memory>
#include <string>

#include "FileAssistant/trevik_view_controller.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/image_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view.h"
#include "platform/ui/view_controller.h"

namespace org {

inline constexpr const char* kChatBackgroundChangedKey = fileassistant::kChatBackgroundChangedKey;
inline constexpr const char* kAllChatsBackgroundFile = fileassistant::kAllChatsBackgroundFile;

// The background folder's file for one conversation's name ("<id>.jpg"), or
// for every chat when the name is empty.
std::string chatBackgroundPath(const std::string& oneChatImageName);
// The built-in backgrounds in grid order.
struct BuiltInBackground {
  const char* resource;
  const char* type;
};
inline constexpr BuiltInBackground kBuiltInBackgrounds[] = {
    {"ChatBackground_2", "jpg"}, {"ChatBackground", "jpg"}, {"ChatBackground_3", "png"}, {"ChatBackground_4", "png"}};

}  // namespace org

class chatBackgroudViewController : public platform::ui::ViewController,
                                    public platform::ui::TableViewDataSource,
                                    public platform::ui::TableViewDelegate,
                                    public platform::ui::ImagePickerControllerDelegate,
                                    public fileassistant::TrevikViewControllerDelegate,
                                    public fileassistant::TrevikChatBackgroundDelegate,
                                    public platform::ui::NavigationControllerDelegate {
 public:
  ~chatBackgroudViewController() override;

  void setOne_chat_imagename(const std::string& name) { one_chat_imagename_ = name; }
  const std::string& one_chat_imagename() const { return one_chat_imagename_; }
  const std::string& preImageFullPath() const { return pre_image_full_path_; }
  platform::ui::TableView& table() { return *table_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void selectExistingPicture();
  void getCameraPicture();
  void backToTalkSession() override;
  void backButtonPressed();
  // Shows the picture awaiting confirmation full screen, on a black stack.
  void preview_selected_image();
  // The picture drawn into a new one of exactly `size`.
  static platform::ui::ImagePtr resizeImageToSize(const platform::ui::ImagePtr& image, platform::ui::Size size);
  // Each page of the picker sets the status bar's look as it shows.
  void navigationControllerWillShowViewControllerAnimated(platform::ui::NavigationController& nav,
                                                          platform::ui::ViewController& page, bool animated) override;

  int numberOfSectionsInTableView(platform::ui::TableView&) override { return 1; }
  int tableViewNumberOfRowsInSection(platform::ui::TableView&, int) override { return 3; }
  platform::ui::TableViewCellPtr tableViewCellForRowAtIndexPath(platform::ui::TableView& table,
                                                              platform::ui::IndexPath ip) override;
  bool tableViewCanEditRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return false; }
  double tableViewHeightForRowAtIndexPath(platform::ui::TableView&, platform::ui::IndexPath) override { return 45; }
  double tableViewHeightForHeaderInSection(platform::ui::TableView&, int section) override {
    return section == 0 ? 20 : 5;
  }
  void tableViewDidSelectRowAtIndexPath(platform::ui::TableView& table, platform::ui::IndexPath ip) override;
  void imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                          const platform::ui::PickedMedia& media) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;

  // The gallery's one picture: the waiting picture's file.
  int numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController&) override { return 1; }
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) override {
    return fileassistant::kTrevikPhotoSourceLocal;
  }
  std::string photoGalleryUrlForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int, int) override { return ""; }
  std::string photoGalleryFilePathForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int, int) override {
    return pre_image_full_path_;
  }
  std::string photoGalleryCaptionForPhotoAtIndex(fileassistant::TrevikViewController&, int) override { return " "; }

 private:

  std::string one_chat_imagename_;
  std::string pre_image_full_path_;
  std::shared_ptr<platform::ui::TableView> table_;
  std::shared_ptr<platform::ui::ImagePickerController> image_picker_;
};

class chooseChatBackGroudViewController : public platform::ui::ViewController {
 public:
  void setOne_chat_imagename(const std::string& name) { one_chat_imagename_ = name; }
  const std::string& one_chat_imagename() const { return one_chat_imagename_; }
  platform::ui::ImageView& checkMark() { return *check_mark_; }
  // The tile buttons, by tag 0..3.
  platform::ui::View* tile(int tag) const;

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void clickAction(int tag);
  void backButtonPressed();
  void showOldMemberScrollow();
  void removeSubviewFromScrollowView();

 private:
  std::string one_chat_imagename_;
  std::shared_ptr<platform::ui::ImageView> check_mark_;
  std::shared_ptr<platform::ui::ScrollView> scroll_view_;
};
