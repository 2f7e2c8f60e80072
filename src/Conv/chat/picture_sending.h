// The chat screen's pictures: the add panel and its items, the album picker
// and the camera (with the preview before a picture goes), the storing and
// upload of each picture sent (scaled to the upload size, JPEG at half
// quality), a picture pasted into the input, the small picture a row
// fetches, a tap on a picture and the gallery of the conversation's
// pictures. The part owns the pictures being sent, the gallery's lists and
// the pickers' delegates.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/run_loop.h"
#include "platform/ui/assets_library.h"
#include "platform/ui/image.h"

class ChatFileTransfers;
class ConvRecord;

namespace platform::ui {
class ImagePickerController;
class ScrollView;
class TableViewCell;
class View;
class ViewController;
}  // namespace platform::ui

namespace conv {

class ChatHost;
struct ChatPictureHelpers;

// Pictures picked in one go.
inline constexpr size_t kMaxPickedPictures = 9;

class ChatPictures {
 public:
  // What the part asks of the screen beyond the host.
  struct Screen {
    std::function<bool()> canSend;
    std::function<void()> openFileList;
    std::function<ChatFileTransfers&()> transfers;
    // The uploads, when they were made already (a small picture is not
    // fetched for an own picture on its way up).
    std::function<ChatFileTransfers*()> transfersIfMade;
  };
  explicit ChatPictures(ChatHost& host);
  ~ChatPictures();
  void setScreen(Screen screen) { screen_ = std::move(screen); }
  ChatHost& host() { return host_; }

  // Builds the add panel (hidden) at the top of the input bar's lower half.
  void buildAddPanel(platform::ui::View& bar);
  platform::ui::ScrollView* addPanel() const { return addScrollview_.get(); }

  // The add panel anew: its texts in the current language, and the items a
  // mass message cannot send switched off.
  void showAddScrollow();
  void iconbuttonAction(int tag);
  void uploadManyPics(const std::vector<std::shared_ptr<const platform::ui::Asset>>& items);
  void doUploadManyPicsAction();
  void getCameraPicture();
  platform::ui::ImagePickerController* camera() const { return pickerPic_.get(); }
  // The kept camera goes, unless it shows.
  void dropCamera();
  // Stores the JPEG data as an own picture and starts its upload; the id of
  // the new record, or nothing.
  std::optional<std::string> displayAndUploadPic(const std::string& jpeg);
  // A picture pasted into the input: asked about, then sent as a picture.
  void alertSendCopyPic(const platform::ui::ImagePtr& picture);
  // A row's picture takes its tap: the gallery at that picture.
  void addPictureTap(platform::ui::TableViewCell& cell);
  void onClickImage(int index);
  void enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& record);
  const std::vector<std::string>& networkImagesArr() const { return networkImagesArr_; }
  const std::vector<std::string>& networkThumbnailImagesArr() const { return networkThumbnailImagesArr_; }
  // The gallery shown last (only it is given the lists).
  const platform::ui::ViewController* shownGallery() const { return networkGallery_.lock().get(); }
  // A picture row built for a record with neither its picture nor its
  // small picture on the device fetches the small one; a failed fetch
  // leaves no file and starts again the next time the row is built.
  void autoDownloadSmallPicAndConvRecord(platform::ui::TableViewCell& cell, const std::shared_ptr<ConvRecord>& record);

 private:
  ChatPictureHelpers& helpers();
  void openPhotoLibrary();

  ChatHost& host_;
  Screen screen_;
  // The add panel under the input bar: the pictures, the camera, the files.
  std::shared_ptr<platform::ui::ScrollView> addScrollview_;
  std::vector<platform::ui::AssetPtr> manyPicArray_;
  int32_t pic_index_ = 0;
  std::shared_ptr<platform::Timer> manypicTimer_;
  // The camera, made on its first use and kept for the screen's life.
  std::shared_ptr<platform::ui::ImagePickerController> pickerPic_;
  std::vector<std::string> networkImagesArr_;
  std::vector<std::string> networkThumbnailImagesArr_;
  std::weak_ptr<platform::ui::ViewController> networkGallery_;
  // the album's manager, the picker's and the gallery's delegates
  std::shared_ptr<ChatPictureHelpers> pictureHelpers_;
};

}  // namespace conv
