/*
 * Turns a picture from the album, the camera or a paste into a sent message, and brings the
 * pictures of stored messages back to the screen. The sources scale it and make JPEG data, then
 * meet in displayAndUploadPic, which writes the file, stores the record, shows the row and starts
 * the upload. The way back is a small picture fetched for a row, or two URL lists read by a
 * gallery. The delegates share one ChatPictures object and are handed out as raw pointers, so
 * ChatPictureHelpers keeps them for its life. Late callbacks check a weak pointer to the chat page
 * before they touch that object. setScreen and buildAddPanel have to run before the methods that
 * use the screen's functions and the panel.
 */
#include "Conv/chat/picture_sending.h"

#include <filesystem>
#include <fstream>

#include "Conv/chat_file_transfers.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/show_pre_image_view_controller.h"
#include "Conv/chat/chat_host.h"
#include "Conv/chat/chat_row.h"
#include "platform/ui/screen.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view_controller.h"
#include "FileAssistant/elc_image_picker_controller.h"
#include "FileAssistant/krv_share_thumb_controller.h"
#include "FileAssistant/photos_library_manager.h"
#include "FileAssistant/transfer/transfer_urls.h"
#include "FileAssistant/trevik_view_controller.h"
#include "platform/atomic_file.h"
#include "platform/notification_center.h"
#include "platform/dispatch_queue.h"
#include "platform/ui/alert_view.h"
#include "platform/ui/button.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "util/background_tasks.h"
#include "util/tunables.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

// Named, not anonymous: the pictures part holds ChatPictureHelpers, whose
// members are these types.
namespace conv {
namespace picture_helpers {

constexpr double kManyPicTickSeconds = 0.01;
constexpr double kTapDimSeconds = 0.3;
constexpr double kCameraSendDelaySeconds = 1.0;
constexpr double kJpegQuality = 0.5;

// One slot of the add panel. A null key marks an empty slot, and offInMass switches the item off
// in a mass conversation.
struct PanelItem {
  const char* key;
  const char* picture;
  bool offInMass;
};
// The position in this table is also the button's tag, and iconbuttonAction switches on the same
// number, so a reordering has to be made in both places. The null entry fills the fifth slot that
// showAddScrollow's loop reads.
constexpr PanelItem kPanelItems[] = {
    {"chats_talksession_message_photo", "chat_picture_icon.png", false},
    {"chats_talksession_message_camera", "chat_camera_icon.png", false},
    {"chats_talksession_message_file", "chat_file_icon.png", true},
    {"chats_talksession_message_receipt", "chat_receipt_icon.png", true},
    {nullptr, nullptr, false},
};

// The fraction of a millisecond is cut off, not rounded: 0.3 seconds gives 300, 0.0015 seconds
// gives 1.
std::chrono::milliseconds pictureMillis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// The picture scaled by the upload size rule, as JPEG at half quality.
std::optional<std::string> uploadJpeg(const ImagePtr& picture) {
  if (!picture) return std::nullopt;
  ImagePtr out = picture;
  // Scaling is optional: with a target side of zero or less, or when the scaler returns nothing,
  // the picture is encoded at its own size.
  const Size target = talkSessionUtil::getImageSizeAfterCropForUpload(picture->size());
  if (target.width > 0 && target.height > 0) {
    if (auto scaled = ImageUtil::scaledImageToSizeWithQuality(picture, target, 3)) out = scaled;
  }
  return out->jpegData(kJpegQuality);
}

std::string millisecondsText() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  return std::to_string(now);
}

// One URL of a picture in the current transfer mode.
std::string pictureUrl(const std::string& key, bool small) {
  // The two modes differ in more than the base address: the legacy suffix is computed from the
  // key, the other one takes no key. The key itself is escaped in both because it becomes part of
  // a URL.
  if (fileassistant::isLegacyMode()) {
    return (small ? ServerConfig::getSmallPicDownloadUrl() : ServerConfig::getPicDownloadUrl()) +
           fileassistant::escapeValue(key) + StringUtil::getDownloadAddStr(key);
  }
  return (small ? ServerConfig::getNewSmallPicDownloadUrl() : ServerConfig::getNewPicDownloadUrl()) +
         fileassistant::escapeValue(key) + StringUtil::getResumeDownloadAddStr();
}

// The gallery's questions, answered from the chat screen's lists.
class ChatPhotoSource : public fileassistant::TrevikViewControllerDelegate {
 public:
  explicit ChatPhotoSource(ChatPictures& chat) : chat_(chat) {}
  // Only the gallery shown last is given the lists; an earlier one still
  // asking is shown none.
  int numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController& gallery) override {
    // The pointers are compared for identity alone. Once the last gallery is gone the weak pointer
    // yields null, which matches no caller.
    if (chat_.shownGallery() != &gallery) return 0;
    return static_cast<int>(chat_.networkImagesArr().size());
  }
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) override {
    return fileassistant::kTrevikPhotoSourceNetwork;
  }
  std::string photoGalleryUrlForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int size, int index) override {
    // Size 0 asks for the thumbnail, any other size for the full picture. Both lists are refilled
    // when another gallery opens, so an index from before may lie outside them and gets an empty
    // string.
    const auto& list = size == 0 ? chat_.networkThumbnailImagesArr() : chat_.networkImagesArr();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
  }
  std::string photoGalleryClickOnBackBtn(fileassistant::TrevikViewController&) override {
    chat_.host().reloadRows();
    return "";
  }

 private:
  ChatPictures& chat_;
};

// The image picker's answer. A picture of the album is previewed before it
// goes (the back button returns to the album); the camera's photo goes to
// the album and, a second later, into the chat.
class CameraDelegate : public ImagePickerControllerDelegate, public ShowPreImageDelegate {
 public:
  explicit CameraDelegate(ChatPictures& chat) : chat_(chat) {}
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                          const PickedMedia& info) override {
    ImagePtr picture = info.originalImage;
    if (!picture) return;
    // Scaled before the two ways part, so the preview and the camera photo both work on the
    // upload-sized picture.
    const Size target = talkSessionUtil::getImageSizeAfterCropForUpload(picture->size());
    if (target.width > 0 && target.height > 0) {
      if (auto scaled = ImageUtil::scaledImageToSizeWithQuality(picture, target, 3)) picture = scaled;
    }
    // A picture picked from the library comes with a reference URL, a fresh camera photo has none;
    // that decides between preview and direct sending.
    if (!info.referenceURL.empty()) {
      auto preview = std::make_shared<showPreImageViewController>();
      preview->imageData = picture;
      preview->delegete = this;
      // Kept weakly so that the preview's send, which is not given the picker, can still find it
      // and close it.
      picker_ = picker.shared_from_this();
      picker.pushViewController(preview, true);
      return;
    }
    // The completion does nothing, so a failed save to the album does not hold up the sending.
    AssetsLibrary().writeImageToSavedPhotosAlbum(picture, [](const std::string&, const MediaError*) {});
    auto data = picture->jpegData(kJpegQuality);
    if (!data) return;
    // The page stands in for the life of the ChatPictures object: the raw pointer below is used
    // after the page was found alive. This delayed call names no owner, so the cancel in the
    // destructor does not cover it.
    std::weak_ptr<ViewController> self = chat_.host().chatPage().shared_from_this();
    ChatPictures* pictures = &chat_;
    std::weak_ptr<ViewController> camera = picker.shared_from_this();
    platform::RunLoop::main().performAfterDelay(pictureMillis(kCameraSendDelaySeconds), [self, pictures, camera, data] {
      if (!self.lock()) return;
      // The camera closes when a record id came back; if the file or the record could not be
      // stored it stays open.
      if (pictures->displayAndUploadPic(*data)) {
        if (auto c = camera.lock()) c->dismissViewControllerAnimated(true);
      }
    });
  }
  void imagePickerControllerDidCancel(ImagePickerController& picker) override {
    picker.dismissViewControllerAnimated(true);
  }
  // The preview's send: shown, uploaded, and the picking ends.
  void displayAndUploadPic(const std::string& jpeg) override {
    if (chat_.displayAndUploadPic(jpeg)) {
      if (auto picker = picker_.lock()) picker->dismissViewControllerAnimated(true);
    }
  }

 private:
  ChatPictures& chat_;
  std::weak_ptr<ViewController> picker_;
};

// The album picker's hand-back: the records become the pictures to send.
class PickerDelegate : public fileassistant::KRVShareThumbDelegate,
                       public fileassistant::ELCImagePickerControllerDelegate {
 public:
  explicit PickerDelegate(ChatPictures& chat) : chat_(chat) {}
  void uploadManyPics(const std::vector<fileassistant::WoALAssetPtr>& records) override {
    std::vector<AssetPtr> items;
    for (const auto& record : records) {
      // Records without an asset are dropped here. The remaining list may be empty, which
      // uploadManyPics still runs to its finishing notification.
      if (record && record->asset) items.push_back(record->asset);
    }
    chat_.uploadManyPics(items);
  }
  void elcImagePickerControllerDidCancel(fileassistant::ELCImagePickerController& picker) override {
    picker.dismissViewControllerAnimated(true);
  }

 private:
  ChatPictures& chat_;
};

// The album's answer: the picker opens on the library's records; a library
// the user does not let us read shows why.
class LibraryDelegate : public fileassistant::photosLibraryManagerDelegate {
 public:
  LibraryDelegate(ChatPictures& chat, PickerDelegate& picker) : chat_(chat), picker_(picker) {}
  void photosLibraryManagerPictureInfo(fileassistant::photosLibraryManager&,
                                       const std::vector<fileassistant::WoALAssetPtr>& items) override {
    // Hidden before the check below, so the loading view also goes away when another controller is
    // already showing.
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    if (chat_.host().chatPage().presentedViewController()) return;  // one picker at a time
    auto picker = std::make_shared<fileassistant::KRVShareThumbController>();
    auto container = std::make_shared<fileassistant::ELCImagePickerController>(picker);
    // One object takes two roles: through pre_delegete it receives the chosen records, through the
    // container's delegate it receives the cancel. Both are raw pointers into the helpers, which
    // outlive a single picking.
    picker->pre_delegete = &picker_;
    picker->parent = container.get();
    picker->preparePhotos(items);
    container->delegate = &picker_;
    chat_.host().chatPage().presentViewController(container, true);
  }
  // A library that could not be read shows nothing more: the permission
  // was settled before it was asked.
  void photosLibraryManagerError(fileassistant::photosLibraryManager&, const MediaError&) override {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
  }
  // Static, so a refused permission can be reported without making the helpers first.
  static void showCanNotAccessPhotos() {
    AlertView::make(StringUtil::getAppName(),
                    StringUtil::getLocalizableString("chats_talksession_message_photo_no_access"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
  }

 private:
  ChatPictures& chat_;
  PickerDelegate& picker_;
};

}  // namespace picture_helpers

using namespace picture_helpers;

// What the pictures part keeps for its whole life.
struct ChatPictureHelpers {
  // The order of the members matters: library keeps a reference to picker, so picker is declared
  // before it, is built earlier and is destroyed later.
  explicit ChatPictureHelpers(ChatPictures& chat)
      : photoSource(chat), camera(chat), picker(chat), library(chat, picker) {}
  ChatPhotoSource photoSource;
  CameraDelegate camera;
  PickerDelegate picker;
  LibraryDelegate library;
  fileassistant::PictureManager pictureManager;
};

// Made on first use and not replaced afterwards, so the raw delegate pointers given to pickers and
// galleries keep pointing at the same objects. The shared pointer also lets the header do with a
// forward declaration of the type.
ChatPictureHelpers& ChatPictures::helpers() {
  if (!pictureHelpers_) pictureHelpers_ = std::make_shared<ChatPictureHelpers>(*this);
  return *pictureHelpers_;
}

// The picture entry of the add panel: the library is asked for its pictures
// once the user lets us read it.
void ChatPictures::openPhotoLibrary() {
  // Shared by the paths that may read the album at once and the one that waits for the user's
  // answer. The result arrives later at LibraryDelegate, not as a return value.
  auto scan = [this] {
    ChatPictureHelpers& h = helpers();
    h.pictureManager.obtainPicturesFrom(1, &h.library);
  };
  // Systems before 6.0 ask nobody: the album is read.
  if (Device::current().systemVersionBefore(6, 0)) {
    scan();
    return;
  }
  switch (AssetsLibrary::authorizationStatus()) {
    case AuthorizationStatus::Denied:
      LibraryDelegate::showCanNotAccessPhotos();
      return;
    case AuthorizationStatus::Restricted:
      LibraryDelegate::showCanNotAccessPhotos();
      return;
    case AuthorizationStatus::NotDetermined: {
      // The user may answer after the chat has closed. The page is checked first because scan
      // holds a raw pointer to this object.
      std::weak_ptr<platform::ui::ViewController> weak = host_.chatPage().weak_from_this();
      AssetsLibrary::requestAuthorization([weak, scan](AuthorizationStatus answer) {
        if (!weak.lock()) return;
        if (answer == AuthorizationStatus::Authorized) {
          scan();
        } else {
          LibraryDelegate::showCanNotAccessPhotos();
        }
      });
      return;
    }
    case AuthorizationStatus::Authorized:
      scan();
      return;
  }
}

ChatPictures::ChatPictures(ChatHost& host) : host_(host) {}

ChatPictures::~ChatPictures() {
  // Drops the delayed calls registered with this object as their owner, such as the one that ends
  // the dimming of a tapped picture. The timer needs its own stop because its callback holds a raw
  // pointer to this object.
  platform::RunLoop::main().cancelPerformRequests(this);
  if (manypicTimer_) manypicTimer_->invalidate();
}

// ----- the add panel -----

void ChatPictures::buildAddPanel(View& bar) {
  // An empty panel is made here; showAddScrollow fills it and uses the pointer unchecked, so this
  // has to come first.
  addScrollview_ = std::make_shared<ScrollView>(Rect(0, 53, 320, 207));
  addScrollview_->pagingEnabled = true;
  addScrollview_->showsHorizontalScrollIndicator = false;
  addScrollview_->showsVerticalScrollIndicator = false;
  addScrollview_->backgroundColor = Color::rgb255(250, 250, 250);
  addScrollview_->hidden = true;
  bar.addSubview(addScrollview_);
}

void ChatPictures::showAddScrollow() {
  // The loop runs over a copy of the list, since each removal changes the panel's own list of
  // subviews.
  for (auto sub : std::vector<std::shared_ptr<View>>(addScrollview_->subviews())) sub->removeFromSuperview();
  addScrollview_->scrollEnabled = true;
  addScrollview_->pagingEnabled = true;
  addScrollview_->setContentSize(Size{addScrollview_->frame().width(), 200});
  for (int i = 0; i < 5; ++i) {
    const PanelItem& item = kPanelItems[i];
    // Four slots to a row, 80 points apart, rows 94 points apart. Slot 3 lands at x 251, y 10;
    // slot 4 wraps to x 11, y 104.
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(11 + 80 * (i % 4), 10 + 94 * (i / 4), 60, 60));
    button->tag = i;
    button->backgroundColor = Color::clear();
    button->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    addScrollview_->addSubview(button);
    // Placed relative to the button, whose height is 60, so the text starts right below the icon.
    auto label = std::make_shared<Label>(Rect(0, 60, 60, 20));
    label->backgroundColor = Color::clear();
    label->font = Font::systemFont(12);
    label->textColor = Color::black();
    label->textAlignment = TextAlignment::Center;
    button->addSubview(label);
    // An empty slot keeps its button without icon or text; a tap on it ends in the default case of
    // iconbuttonAction.
    if (item.key) {
      label->text = StringUtil::getLocalizableString(item.key);
      button->setImage(Image::pictureNamed(item.picture, Size{60, 60}));
      button->accessibilityLabel = label->text;
      if (item.offInMass && host_.chatIsMass()) button->setEnabled(false);
    }
  }
}

void ChatPictures::iconbuttonAction(int tag) {
  // Checked before the switch, so a user who may not send is told so for every item, before a
  // picker or the file list opens.
  if (!screen_.canSend()) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  switch (tag) {
    case 0:
      openPhotoLibrary();
      break;
    case 1:
      getCameraPicture();
      break;
    case 3:
      UserTipsUtil::showAlertAutoDimiss(StringUtil::getLocalizableString("chats_talksession_coming_soon"), true);
      break;
    case 2:
      screen_.openFileList();
      break;
    default:
      break;
  }
}

// ----- sending pictures -----

void ChatPictures::alertSendCopyPic(const ImagePtr& picture) {
  if (!picture) return;
  // Encoded before asking, and the preview is decoded from that result, so the alert shows the
  // data that would be sent. If decoding fails, the picture passed in is shown instead.
  auto jpeg = uploadJpeg(picture);
  if (!jpeg) return;
  auto shown = Image::decode(*jpeg);
  // From iOS 8 the message's empty lines leave the room where the picture
  // shows; earlier alerts carry it as their accessory with no message and
  // send with "发送".
  const bool eight = !Device::current().systemVersionBefore(8, 0);
  auto alert = eight ? AlertView::make("复制图片", "\n\n\n\n\n\n\n\n", nullptr, "取消", {"确定"})
                     : AlertView::make("复制图片", "", nullptr, "取消", {"发送"});
  if (eight) {
    alert->accessoryImage = shown ? shown : picture;
  } else {
    auto view = std::make_shared<ImageView>(Rect(0, 0, 120, 120));
    view->image = shown ? shown : picture;
    view->contentMode = ContentMode::ScaleAspectFit;
    alert->contentView = view;
  }
  std::weak_ptr<ViewController> self = host_.chatPage().weak_from_this();
  // The JPEG data is copied into the completion because the answer comes after this method has
  // returned. Index 1 is the confirming button; any other index sends nothing. The right to send
  // is asked again here, as it may have changed while the alert was open.
  alert->completion = [this, self, data = *jpeg](int index) {
    if (!self.lock() || index != 1) return;
    if (!screen_.canSend()) {
      UserTipsUtil::sendMsgForbidden();
      return;
    }
    displayAndUploadPic(data);
  };
  alert->show();
}

void ChatPictures::uploadManyPics(const std::vector<AssetPtr>& items) {
    // A batch still running is stopped first, so that two timers do not advance the same index.
    // The list and index are then set anew before the next timer starts.
    if (manypicTimer_) manypicTimer_->invalidate();
  manyPicArray_ = items;
  pic_index_ = 0;
  manypicTimer_ =
      platform::RunLoop::main().scheduleTimer(pictureMillis(kManyPicTickSeconds), true, [this] { doUploadManyPicsAction(); });
}

// Handles one picture per tick, which lets the main loop do other work between two pictures. With
// three items, ticks one to three each send one, and the third also finishes the batch because the
// index has then reached 3. An empty list finishes on its first tick.
void ChatPictures::doUploadManyPicsAction() {
    if (pic_index_ < static_cast<int32_t>(manyPicArray_.size())) {
    const AssetPtr& item = manyPicArray_[pic_index_];
    // A missing asset or one that gives no JPEG is passed over; the index still moves on, so the
    // batch cannot get stuck on it.
    if (item) {
      if (auto data = uploadJpeg(item->fullScreenImage())) displayAndUploadPic(*data);
    }
    ++pic_index_;
  }
  if (pic_index_ == static_cast<int32_t>(manyPicArray_.size())) {
    // The batch is cleared before the notification goes out, so an observer may start a new one.
    // The notification means that the list is worked through; uploads may still be running, and
    // some pictures may have been skipped.
    if (manypicTimer_) manypicTimer_->invalidate();
    manypicTimer_.reset();
    manyPicArray_.clear();
    platform::NotificationCenter::defaultCenter().post("UploadPicFinished");
  }
}

void ChatPictures::getCameraPicture() {
  if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
    AlertView::make(StringUtil::getLocalizableString("chats_talksession_message_camera_not_support_warning"),
                    StringUtil::getLocalizableString("chats_talksession_message_camera_not_support"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
    return;
  }
  // The picker is reused between shots, while the source, capture and flash settings below are
  // applied again each time it opens.
  if (!pickerPic_) {
    pickerPic_ = std::make_shared<ImagePickerController>();
    pickerPic_->pickerDelegate = &helpers().camera;
    pickerPic_->navigationBar().tintColor = Color::rgb255(46, 127, 255);
  }
  pickerPic_->sourceType = ImagePickerSourceType::Camera;
  pickerPic_->cameraCaptureMode = ImagePickerCameraCaptureMode::Photo;
  pickerPic_->cameraFlashMode = ImagePickerCameraFlashMode::Off;
  host_.chatPage().presentViewController(pickerPic_, false);
}

void ChatPictures::dropCamera() {
  // A presenting controller means that the camera is on screen, and then it is kept. After a drop,
  // getCameraPicture makes a new one.
  if (pickerPic_ && !pickerPic_->presentingViewController()) pickerPic_.reset();
}

// The common end of all the sending paths. An empty result means that neither a row was shown nor
// an upload started; callers use it to decide whether their picker may close.
std::optional<std::string> ChatPictures::displayAndUploadPic(const std::string& jpeg) {
  // Named by the time in milliseconds; two pictures within the same
  // millisecond still get files of their own.
  const fs::path folder = StringUtil::newRcvFilePath();
  const std::string now = millisecondsText();
  std::string stem = now;
  std::error_code ec;
  // If 123.png is taken, 123_1.png is tried, then 123_2.png. An error while looking counts as not
  // existing and ends the search. The names end in .png although the content is the JPEG data
  // passed in.
  for (int n = 1; fs::exists(folder / (stem + ".png"), ec); ++n) stem = now + "_" + std::to_string(n);
  const std::string fileName = stem + ".png";
  fs::create_directories(folder, ec);
  // The file goes first, so a record is stored only after its picture is on the disk.
  if (!platform::writeFileAtomically(folder / fileName, jpeg)) {
    LogUtil::debug("-[ChatPictures displayAndUploadPic:] cannot write the picture");
    return std::nullopt;
  }
  auto id = host_.storeMediaRecord(1, stem, static_cast<int32_t>(jpeg.size()), fileName);
  if (!id) return std::nullopt;
  if (auto record = host_.storedRecord(*id)) {
    // The row is added before the upload starts, so the upload begins with its message already
    // shown.
    host_.showNewRecord(record, true);
    screen_.transfers().startUpload(record->msgId.get());
  }
  return id;
}

// Decides by what is on the disk: with the big picture there, at most a progress bar is drawn;
// with only the small one, a bar if a flagged download is running; with neither, the small picture
// is fetched. It touches cells and the record's flag, so it belongs on the main loop.
void ChatPictures::autoDownloadSmallPicAndConvRecord(TableViewCell& cell,
                                                                  const std::shared_ptr<ConvRecord>& record) {
  // The message body is the key of the picture's URL; without it there is nothing to fetch.
  if (!record || record->msg_body.get().empty()) return;
  const std::string small = talkSessionUtil::getSmallPicPath(*record);
  std::error_code ec;
  // Null when no transfers were made yet, which counts as not transferring; building a row does
  // not create them.
  auto* transfers = screen_.transfersIfMade();
  const int32_t id = record->msgId.get();
  const bool transferring = transfers && transfers->isTransferring(id);
  // Holds the cell by reference, so it may run only within this call. The download's callback
  // looks its cell up afresh instead.
  auto spin = [&cell] {
    if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell.contentView().viewWithTag(tags::kSpinner))) {
      spinner->startAnimating();
      spinner->hidden = false;
    }
  };
  // A row built while its picture goes up or comes down shows where the
  // transfer stands; one whose small picture is still on its way spins.
  if (fs::exists(talkSessionUtil::getBigPicPath(*record), ec)) {
    const int32_t state = record->send_flag.get();
    // A running transfer gives the bar its own fraction. Without one, state 0 draws a full bar
    // (1.0) and state 2 an empty one (0.0); other states draw none.
    if (record->msg_flag.get() == 0 && (state == 0 || state == 2)) {
      // Up already and waiting for the server's answer: a full bar.
      const double done = transferring ? transfers->transferFraction(id) : state == 0 ? 1.0 : 0.0;
      talkSessionUtil::showTransferProgress(cell, done);
    }
    return;
  }
  if (fs::exists(small, ec)) {
    if (transferring && record->isDownLoading.get()) {
      talkSessionUtil::showTransferProgress(cell, transfers->transferFraction(id));
    }
    return;
  }
  // An earlier build of this row already started the fetch; the new cell gets its spinner but no
  // second request goes out.
  if (record->isDownLoading.get()) return spin();
  // An own picture on its way up is no download.
  if (transferring) return;
  // Set before the work is queued, so a rebuild of the row in the meantime sees it and does not
  // fetch again.
  record->isDownLoading = true;
  spin();
  // The URL and the timeout are worked out here and copied, so the worker does not read the
  // record's fields or the settings. It merely carries the record along for the main loop.
  const std::string url = pictureUrl(record->msg_body.get(), true);
  const int timeout = StringUtil::getRequestTimeout();
  std::weak_ptr<ViewController> weak = host_.chatPage().weak_from_this();
  auto& tasks = util::BackgroundTasks::shared();
  tasks.runInPool(util::kSmallPictureDownloadPool, util::kSmallPictureDownloadWorkers, [this, weak, record, url, small, timeout] {
    auto bytes = util::httpGet(url, util::FetchKind::kChatThumbnail, timeout);
    // An answer that does not decode as a picture, such as an error page, counts as a failed fetch
    // and is not written to the picture's path.
    const bool isPicture = bytes && Image::decode(*bytes);
    platform::RunLoop::main().post([this, weak, record, small, bytes = isPicture ? bytes : std::optional<std::string>{}] {
      // Cleared before anything can return early, so after every outcome a later build of the row
      // may fetch again.
      record->isDownLoading = false;
      if (!weak.lock()) return;
      // Rows may have moved while the download ran, so the place is looked up by message id. The
      // cell is fetched again too: the one passed in may by now show another record.
      const int index = host_.shownIndexOf(record->msgId.get());
      if (index >= 0) {
        if (auto c = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
          if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(c->contentView().viewWithTag(tags::kSpinner))) {
            spinner->stopAnimating();
          }
        }
      }
      // Comes after the spinner is stopped, so a failed fetch does not leave it turning.
      if (!bytes) return;
      if (!platform::writeFileAtomically(small, *bytes)) {
        LogUtil::debug("-[ChatPictures autoDownloadSmallPic] cannot write the small picture");
        return;
      }
      // Sent once the picture is safely written, so a failed fetch or write sends no read notice
      // from here.
      talkSessionUtil::sendReadNotice(*record);
      host_.reloadRow(index);
    });
  });
}

void ChatPictures::addPictureTap(TableViewCell& cell) {
  // The index arrives with the tap instead of being fixed when the cell is set up, which matters
  // because table cells are reused for other rows.
  addRowTap(host_, cell, tags::kPicture, [this](int index) { onClickImage(index); });
}

void ChatPictures::onClickImage(int index) {
  if (index < 0 || index >= static_cast<int>(host_.shownRecords().size())) return;
  auto record = host_.shownRecords()[index];
  // The tapped picture dims for a moment.
  if (auto cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
    if (View* picture = cell->contentView().viewWithTag(tags::kPicture)) {
      // Weak, because the cell may be gone before the dimming ends.
      std::weak_ptr<View> dimmed = picture->shared_from_this();
      picture->alpha = 0.5;
      platform::RunLoop::main().performAfterDelay(pictureMillis(kTapDimSeconds), this, [dimmed] {
        if (auto v = dimmed.lock()) v->alpha = 1.0;
      });
    }
  }
  std::error_code ec;
  // With the big picture on the disk the read notice goes out and the gallery opens. With only the
  // small one, a running transfer shows the overlay label in place of the gallery. With neither
  // file, the tap does no more than dim.
  if (fs::exists(talkSessionUtil::getBigPicPath(*record), ec)) {
    talkSessionUtil::sendReadNotice(*record);
    enterLargePhotoesViewWithCurrentConvRecord(*record);
  } else if (fs::exists(talkSessionUtil::getSmallPicPath(*record), ec)) {
    if (screen_.transfers().isTransferring(record->msgId.get())) {
      if (auto cell = host_.chatTable().cellForRowAtIndexPath(host_.indexPathOfShown(index))) {
        if (View* overlay = cell->contentView().viewWithTag(tags::kPicLabel)) overlay->hidden = false;
      }
    } else {
      enterLargePhotoesViewWithCurrentConvRecord(*record);
    }
  }
}

void ChatPictures::enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& current) {
    // Both lists are rebuilt in step, so one index means the same picture in each. They are shared
    // with the photo source, which is why an earlier gallery is no longer given a count.
    networkImagesArr_.clear();
  networkThumbnailImagesArr_.clear();
  // A mass conversation keeps its records in the mass store.
  store::RecordList list;
  if (host_.chatIsMass()) {
    // If the mass store cannot be opened the list stays empty, and the gallery opens with no
    // pictures.
    if (auto mass = MassDAO::getDatabase()) list = mass->getPicConvRecordBy(host_.chatConvId());
  } else {
    list = OrvixDAO::getDatabase()->getPicConvRecordBy(host_.chatConvId());
  }
  LogUtil::debug("recordList------" + std::to_string(list.size()));
  // n counts only the records taken into the lists, so start is a list index. With picture ids 7,
  // 9 and 12 and the tapped id 9, start becomes 1; if the tapped record is not among them it stays
  // 0.
  int start = 0;
  int n = 0;
  for (const auto& r : list) {
    if (!r || r->msg_type.get() != 1) continue;
    networkImagesArr_.push_back(pictureUrl(r->msg_body.get(), false));
    networkThumbnailImagesArr_.push_back(pictureUrl(r->msg_body.get(), true));
    if (r->msgId.get() == current.msgId.get()) start = n;
    ++n;
  }
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&helpers().photoSource, start);
  // Set before the push, because the photo source answers a count of 0 to any gallery other than
  // this one. The reference is weak: the navigation controller keeps the gallery alive, and
  // without one it ends with this method.
  networkGallery_ = gallery;
  if (auto* nav = host_.chatPage().navigationController()) nav->pushViewController(gallery, true);
}

}  // namespace conv
