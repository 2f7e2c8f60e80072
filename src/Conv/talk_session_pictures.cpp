// The chat screen's pictures: the add panel and its items, the album picker
// and the camera, the storing and upload of each picture sent (scaled to the
// upload size, JPEG at half quality), a tap on a picture and the gallery of
// the conversation's pictures.
#include <filesystem>
#include <fstream>

#include "Conv/chat_file_transfers.h"
#include "Conv/chat_media.h"
#include "Conv/render/msg_cell_tags.h"
#include "Conv/render/talk_session_util.h"
#include "Conv/show_pre_image_view_controller.h"
#include "Conv/talk_session_view_controller.h"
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
#include "platform/ui/screen.h"
#include "platform/ui/simple_controls.h"
#include "platform/ui/table_view.h"
#include "store/conv/mass_dao.h"
#include "store/conv/orvix_dao.h"
#include "store/records/conv_record.h"
#include "store/records/server_config.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/KRVLoadingView.h"
#include "util/ui/UserTipsUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

// Named, not anonymous: the chat media record holds ChatPictureHelpers,
// whose members are these types.
namespace talk_session_pictures {

// Seconds between two pictures of a batch. uploadManyPics turns it into a repeating 10 ms timer
// that takes one picture per tick, so the run loop gets a turn between pictures instead of being
// held until the whole batch is encoded and stored.
constexpr double kManyPicTickSeconds = 0.01;
constexpr double kTapDimSeconds = 0.3;
constexpr double kCameraSendDelaySeconds = 1.0;
constexpr double kJpegQuality = 0.5;

// One slot of the add panel. A null key marks a blank slot: showAddScrollow still lays out its
// button but gives it no title or picture. offInMass switches the button off in a mass
// conversation.
struct PanelItem {
  const char* key;
  const char* picture;
  bool offInMass;
};
// The position in this table is the button's tag, and iconbuttonAction switches on that number: 0
// is the album, 1 the camera, 2 the files, 3 the receipt. Moving or inserting a row means changing
// that switch too. showAddScrollow loops over exactly five rows, so the count there must follow
// the table.
constexpr PanelItem kPanelItems[] = {
    {"chats_talksession_message_photo", "chat_picture_icon.png", false},
    {"chats_talksession_message_camera", "chat_camera_icon.png", false},
    {"chats_talksession_message_file", "chat_file_icon.png", true},
    {"chats_talksession_message_receipt", "chat_receipt_icon.png", true},
    {nullptr, nullptr, false},
};

// True only for a screen of exactly 640 by 1136 pixels; a larger one gives false as well. The
// answer is just passed on to the rule that picks the upload size.
bool tallScreen() {
  const auto pixels = Screen::pixelSize();
  return pixels.width == 640 && pixels.height == 1136;
}

std::chrono::milliseconds pictureMillis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

// The picture scaled by the upload size rule, as JPEG at half quality.
std::optional<std::string> uploadJpeg(const ImagePtr& picture) {
  if (!picture) return std::nullopt;
  ImagePtr out = picture;
  const Size target = conv::talkSessionUtil::getImageSizeAfterCropForUpload(picture->size(), tallScreen());
  // A target without a positive width and height means no scaling. The picture then keeps its own
  // size, as it also does when the scaling yields nothing, so out is never null when it is
  // encoded.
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
  // The mode decides both the base address and the tail: the legacy tail is built from the key,
  // the newer one is not. The key is escaped in both, so that characters with a meaning in a URL
  // stay part of the value.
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
  explicit ChatPhotoSource(talkSessionViewController& chat) : chat_(chat) {}
  // Only the gallery shown last is given the lists; an earlier one still
  // asking is shown none.
  int numberOfPhotosForPhotoGallery(fileassistant::TrevikViewController& gallery) override {
    if (chat_.media().networkGallery.lock().get() != &gallery) return 0;
    // The count comes from the full-size list alone. That holds for the thumbnails too, because
    // enterLargePhotoesViewWithCurrentConvRecord adds to both lists in the same step, which keeps
    // one index valid for both.
    return static_cast<int>(chat_.networkImagesArr().size());
  }
  int photoGallerySourceTypeForPhotoAtIndex(fileassistant::TrevikViewController&, int) override {
    return fileassistant::kTrevikPhotoSourceNetwork;
  }
  std::string photoGalleryUrlForPhotoSizeAtIndex(fileassistant::TrevikViewController&, int size, int index) override {
    // Size 0 asks for the thumbnail, any other value for the full picture. An index outside the
    // list gets an empty string rather than a read past the end, for instance when the lists were
    // refilled with fewer pictures.
    const auto& list = size == 0 ? chat_.networkThumbnailImagesArr() : chat_.networkImagesArr();
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : std::string();
  }
  std::string photoGalleryClickOnBackBtn(fileassistant::TrevikViewController&) override {
    chat_.reloadTableData();
    return "";
  }

 private:
  talkSessionViewController& chat_;
};

// The image picker's answer. A picture of the album is previewed before it
// goes (the back button returns to the album); the camera's photo goes to
// the album and, a second later, into the chat.
class CameraDelegate : public ImagePickerControllerDelegate, public conv::ShowPreImageDelegate {
 public:
  explicit CameraDelegate(talkSessionViewController& chat) : chat_(chat) {}
  void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                          const PickedMedia& info) override {
    ImagePtr picture = info.originalImage;
    if (!picture) return;
    // Scaled before the two sources part, so the preview, the album copy and the sent data all
    // come from the same reduced picture. When the rule gives no size or the scaling fails, the
    // original goes on.
    const Size target = conv::talkSessionUtil::getImageSizeAfterCropForUpload(picture->size(), tallScreen());
    if (target.width > 0 && target.height > 0) {
      if (auto scaled = ImageUtil::scaledImageToSizeWithQuality(picture, target, 3)) picture = scaled;
    }
    // A reference URL is what tells a picture already in the album from a fresh photo. The album
    // path stops at the preview, and sending happens only if the preview calls displayAndUploadPic
    // below. The picker is remembered weakly for that call, which has to close it.
    if (!info.referenceURL.empty()) {
      auto preview = std::make_shared<conv::showPreImageViewController>();
      preview->imageData = picture;
      preview->delegete = this;
      picker_ = picker.shared_from_this();
      picker.pushViewController(preview, true);
      return;
    }
    // The result of saving to the album is ignored on purpose of flow: the photo is sent whether
    // or not the album took it.
    AssetsLibrary().writeImageToSavedPhotosAlbum(picture, [](const std::string&, const MediaError*) {});
    auto data = picture->jpegData(kJpegQuality);
    if (!data) return;
    // Both screens can be closed during the delay, so the delayed call holds them weakly. Without
    // the chat nothing is sent; without the camera the photo is still sent and there is just
    // nothing to dismiss.
    std::weak_ptr<ViewController> self = chat_.shared_from_this();
    std::weak_ptr<ViewController> camera = picker.shared_from_this();
    platform::RunLoop::main().performAfterDelay(pictureMillis(kCameraSendDelaySeconds), [self, camera, data] {
      auto chat = std::static_pointer_cast<talkSessionViewController>(self.lock());
      if (!chat) return;
      // The camera closes only when the picture was stored and got its record. On failure it stays
      // open, so the user can try again. The preview path below follows the same rule.
      if (chat->displayAndUploadPic(*data)) {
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
  talkSessionViewController& chat_;
  std::weak_ptr<ViewController> picker_;
};

// The album picker's hand-back: the records become the pictures to send.
class PickerDelegate : public fileassistant::KRVShareThumbDelegate,
                       public fileassistant::ELCImagePickerControllerDelegate {
 public:
  explicit PickerDelegate(talkSessionViewController& chat) : chat_(chat) {}
  // Records without an asset are dropped here, so the list passed on can be shorter than the
  // selection. The chat screen then works through it on its own timer, after this call has
  // returned.
  void uploadManyPics(const std::vector<fileassistant::WoALAssetPtr>& records) override {
    std::vector<AssetPtr> items;
    for (const auto& record : records) {
      if (record && record->asset) items.push_back(record->asset);
    }
    chat_.uploadManyPics(items);
  }
  void elcImagePickerControllerDidCancel(fileassistant::ELCImagePickerController& picker) override {
    picker.dismissViewControllerAnimated(true);
  }

 private:
  talkSessionViewController& chat_;
};

// The album's answer: the picker opens on the library's records; a library
// the user does not let us read shows why.
class LibraryDelegate : public fileassistant::photosLibraryManagerDelegate {
 public:
  LibraryDelegate(talkSessionViewController& chat, PickerDelegate& picker) : chat_(chat), picker_(picker) {}
  void photosLibraryManagerPictureInfo(fileassistant::photosLibraryManager&,
                                       const std::vector<fileassistant::WoALAssetPtr>& items) override {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    if (chat_.presentedViewController()) return;  // one picker at a time
    auto picker = std::make_shared<fileassistant::KRVShareThumbController>();
    auto container = std::make_shared<fileassistant::ELCImagePickerController>(picker);
    // The thumb list and its container both report to the same PickerDelegate: one hands back the
    // chosen pictures, the other the cancel. The delegate is a member of the chat's picture
    // helpers, so it outlives this function, unlike the local pointers here.
    picker->pre_delegete = &picker_;
    picker->parent = container.get();
    picker->preparePhotos(items);
    container->delegate = &picker_;
    chat_.presentViewController(container, true);
  }
  void photosLibraryManagerError(fileassistant::photosLibraryManager&, const MediaError&) override {
    KRVLoadingView::currentIndicator().hiddenForcibly(true);
    showCanNotAccessPhotos();
  }
  static void showCanNotAccessPhotos() {
    AlertView::make(StringUtil::getAppName(),
                    StringUtil::getLocalizableString("chats_talksession_message_photo_no_access"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
  }

 private:
  talkSessionViewController& chat_;
  PickerDelegate& picker_;
};

}  // namespace talk_session_pictures

using namespace talk_session_pictures;

// What the chat screen keeps for its pictures, for its whole life.
struct ChatPictureHelpers {
  // Members are built in the order they are declared, not in the order of this list. picker has to
  // stay declared before library, which keeps a reference to it; that way library is built after
  // it and destroyed before it.
  explicit ChatPictureHelpers(talkSessionViewController& chat)
      : photoSource(chat), camera(chat), picker(chat), library(chat, picker) {}
  ChatPhotoSource photoSource;
  CameraDelegate camera;
  PickerDelegate picker;
  LibraryDelegate library;
  fileassistant::PictureManager pictureManager;
};

namespace {

// Builds the helpers on the first use and returns the same ones afterwards, so the raw delegate
// pointers given to pickers and galleries stay valid as long as the media record keeps them. The
// shared_ptr is created here, where the struct is complete, so the media record can hold it
// knowing only its name.
ChatPictureHelpers& helpersOf(talkSessionViewController& chat) {
  auto& m = chat.media();
  if (!m.pictureHelpers) m.pictureHelpers = std::make_shared<ChatPictureHelpers>(chat);
  return *m.pictureHelpers;
}

// The picture entry of the add panel: the library is asked for its pictures
// once the user lets us read it.
void openPhotoLibrary(talkSessionViewController& chat) {
  // Captures the chat by reference, so it may run only while the chat is known to exist. The
  // direct call below meets that; the permission answer can come much later and therefore checks a
  // weak pointer first.
  auto scan = [&chat] {
    ChatPictureHelpers& h = helpersOf(chat);
    h.pictureManager.obtainPicturesFrom(1, &h.library);
  };
  switch (AssetsLibrary::authorizationStatus()) {
    case AuthorizationStatus::Denied:
      UserTipsUtil::showAlert(StringUtil::getLocalizableString("chats_talksession_photo_no_access"));
      return;
    case AuthorizationStatus::Restricted:
      LibraryDelegate::showCanNotAccessPhotos();
      return;
    case AuthorizationStatus::NotDetermined: {
      std::weak_ptr<platform::ui::ViewController> weak = chat.weak_from_this();
      AssetsLibrary::requestAuthorization([weak, scan](AuthorizationStatus answer) {
        // The user may leave the chat while the system's question is open. The lock has to come
        // before scan, which would otherwise use a destroyed screen.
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

}  // namespace

// Before the media record exists this returns a shared empty list instead of creating the record.
// It is static because the caller gets a reference, which must not point at a local. The thumbnail
// getter below works the same way.
const std::vector<std::string>& talkSessionViewController::networkImagesArr() const {
  static const std::vector<std::string> none;
  return media_ ? media_->networkImagesArr : none;
}
const std::vector<std::string>& talkSessionViewController::networkThumbnailImagesArr() const {
  static const std::vector<std::string> none;
  return media_ ? media_->networkThumbnailImagesArr : none;
}

// ----- the add panel -----

void talkSessionViewController::showAddScrollow() {
  // Walks a copy of the subviews, because each removal changes the panel's own list. Clearing
  // first lets the method be called again without stacking a second set of buttons.
  for (auto sub : std::vector<std::shared_ptr<View>>(addScrollview_->subviews())) sub->removeFromSuperview();
  addScrollview_->scrollEnabled = true;
  addScrollview_->pagingEnabled = true;
  addScrollview_->setContentSize(Size{addScrollview_->frame().width(), 200});
  for (int i = 0; i < 5; ++i) {
    const PanelItem& item = kPanelItems[i];
    // Four slots to a row, 80 points apart across and 94 down. Slot 3 lands at x = 11 + 240 = 251,
    // y = 10; slot 4 wraps to x = 11, y = 104.
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(11 + 80 * (i % 4), 10 + 94 * (i / 4), 60, 60));
    button->tag = i;
    button->backgroundColor = Color::clear();
    button->addTarget([this, i](Control&) { iconbuttonAction(i); }, kTouchUpInside, this);
    addScrollview_->addSubview(button);
    auto label = std::make_shared<Label>(Rect(0, 60, 60, 20));
    label->backgroundColor = Color::clear();
    label->font = Font::systemFont(12);
    label->textColor = Color::black();
    label->textAlignment = TextAlignment::Center;
    button->addSubview(label);
    if (item.key) {
      label->text = StringUtil::getLocalizableString(item.key);
      button->setImage(Image::pictureNamed(item.picture, Size{60, 60}));
      button->accessibilityLabel = label->text;
      if (item.offInMass && isMass()) button->setEnabled(false);
    }
  }
}

void talkSessionViewController::iconbuttonAction(int tag) {
  // Checked before the switch, so the ban on sending covers every entry of the panel, and no
  // picker opens for something that could not be sent.
  if (!sendMsgEnable_) {
    UserTipsUtil::sendMsgForbidden();
    return;
  }
  switch (tag) {
    case 0:
      openPhotoLibrary(*this);
      break;
    case 1:
      getCameraPicture();
      break;
    case 3:
      UserTipsUtil::showAlertAutoDimiss(StringUtil::getLocalizableString("chats_talksession_coming_soon"), true);
      break;
    case 2:
      openFileList();
      break;
    default:
      break;
  }
}

// ----- sending pictures -----

void talkSessionViewController::alertSendCopyPic(const ImagePtr& picture) {
  if (!picture) return;
  auto jpeg = uploadJpeg(picture);
  if (!jpeg) return;
  // The alert shows the picture decoded back from the JPEG, so the user confirms what will really
  // be sent, with its scaling and compression. Only if the decoding fails does the original stand
  // in.
  auto shown = Image::decode(*jpeg);
  // The message's empty lines leave the room where the picture shows.
  auto alert = AlertView::make("复制图片", "\n\n\n\n\n\n\n\n", nullptr, "取消", {"确定"});
  alert->accessoryImage = shown ? shown : picture;
  std::weak_ptr<ViewController> self = weak_from_this();
  alert->completion = [self, data = *jpeg](int index) {
    auto s = std::static_pointer_cast<talkSessionViewController>(self.lock());
    // Index 0 is the cancel button and 1 the confirm button, the first of the extra titles.
    // Permission to send is read after the answer, since it can change while the alert is open.
    if (!s || index != 1) return;
    if (!s->sendMsgEnable_) {
      UserTipsUtil::sendMsgForbidden();
      return;
    }
    s->displayAndUploadPic(data);
  };
  alert->show();
}

void talkSessionViewController::uploadManyPics(const std::vector<AssetPtr>& items) {
  auto& m = media();
  // The old timer must stop before the list is replaced, or two timers would advance the same
  // index. A new batch takes the place of what was left of the previous one. An empty batch is
  // fine: its first tick finds index 0 equal to size 0 and finishes.
  if (m.manypicTimer) m.manypicTimer->invalidate();
  m.manyPicArray = items;
  m.pic_index = 0;
  m.manypicTimer =
      platform::RunLoop::main().scheduleTimer(pictureMillis(kManyPicTickSeconds), true, [this] { doUploadManyPicsAction(); });
}

// Handles one picture per tick. With three pictures, the third tick sends the last one, raises the
// index to 3 and finishes in the same call. A null item or one that cannot be encoded is skipped,
// but the index still moves on, so one bad picture cannot hold up the rest.
void talkSessionViewController::doUploadManyPicsAction() {
  auto& m = media();
  if (m.pic_index < static_cast<int32_t>(m.manyPicArray.size())) {
    const AssetPtr& item = m.manyPicArray[m.pic_index];
    if (item) {
      if (auto data = uploadJpeg(item->fullScreenImage())) displayAndUploadPic(*data);
    }
    ++m.pic_index;
  }
  if (m.pic_index == static_cast<int32_t>(m.manyPicArray.size())) {
    if (m.manypicTimer) m.manypicTimer->invalidate();
    m.manypicTimer.reset();
    m.manyPicArray.clear();
    // Posted last, after the timer and the list are cleared, so an observer that starts another
    // batch in response does not have it wiped by this cleanup.
    platform::NotificationCenter::defaultCenter().post("UploadPicFinished");
  }
}

void talkSessionViewController::getCameraPicture() {
  if (!ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera)) {
    AlertView::make(StringUtil::getLocalizableString("chats_talksession_message_camera_not_support_warning"),
                    StringUtil::getLocalizableString("chats_talksession_message_camera_not_support"), nullptr,
                    StringUtil::getLocalizableString("confirm"))
        ->show();
    return;
  }
  auto picker = std::make_shared<ImagePickerController>();
  picker->sourceType = ImagePickerSourceType::Camera;
  picker->pickerDelegate = &helpersOf(*this).camera;
  presentViewController(picker, false);
}

// Stores the picture, creates its record, shows it and starts the upload. The result is the new
// message id, or nothing when the file or the record could not be made; the camera and the preview
// use that to decide whether to close. The upload's outcome is not part of it.
std::optional<std::string> talkSessionViewController::displayAndUploadPic(const std::string& jpeg) {
  // Named by the time in milliseconds; two pictures within the same
  // millisecond still get files of their own.
  const fs::path folder = StringUtil::newRcvFilePath();
  const std::string now = millisecondsText();
  std::string stem = now;
  std::error_code ec;
  // If 5000.png exists, the next names tried are 5000_1.png, then 5000_2.png. The error code form
  // of exists answers false on an error, which ends the loop instead of throwing.
  for (int n = 1; fs::exists(folder / (stem + ".png"), ec); ++n) stem = now + "_" + std::to_string(n);
  const std::string fileName = stem + ".png";
  fs::create_directories(folder, ec);
  // The file is written before the record is created, so a failed write leaves no message without
  // a picture. It also catches a folder that could not be created, whose error is not looked at
  // above.
  if (!platform::writeFileAtomically(folder / fileName, jpeg)) {
    LogUtil::debug("-[talkSessionViewController displayAndUploadPic:] cannot write the picture");
    return std::nullopt;
  }
  auto id = addMediaRecordAndMessageAndFilesizeAndFilename(1, stem, static_cast<int32_t>(jpeg.size()), fileName);
  if (!id) return std::nullopt;
  if (auto record = getConvRecordByMsgId(*id)) {
    addOneRecordAndScrollToEnd(record, true);
    mediaTransfers().startUpload(record->msgId.get());
  }
  return id;
}

// ----- taps -----

void talkSessionViewController::addMediaTapsToCell(TableViewCell& cell) {
  std::weak_ptr<ViewController> self = shared_from_this();
  // Finds the row at the moment of the tap by climbing from the tapped view to its cell, because a
  // reused cell may show another record by then. It gives -1 when there is no cell or row. It uses
  // the bare this, so the handlers call it only after locking self.
  auto indexOf = [this](View* v) {
    for (View* p = v; p; p = p->superview()) {
      if (auto* c = dynamic_cast<TableViewCell*>(p)) {
        auto at = chatTableView_->indexPathForCell(c);
        return at ? getIndexByIndexPath(*at) : -1;
      }
    }
    return -1;
  };
  if (View* picture = cell.contentView().viewWithTag(conv::tags::kPicture)) {
    // A reused cell comes through here again with its old recognizer still attached. Without this
    // test a single tap would fire several times; the file control and the voice button are
    // guarded alike.
    if (picture->gestureRecognizers().empty()) {
      picture->userInteractionEnabled = true;
      picture->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self, indexOf](GestureRecognizer& g) {
        auto s = self.lock();
        if (!s || !g.view()) return;
        static_cast<talkSessionViewController&>(*s).onClickImage(indexOf(g.view()));
      }));
    }
  }
  // A file's stop control: it stops or restarts the transfer, and on a
  // failed own file (which has no failure mark of its own) it offers the
  // resend.
  if (View* control = cell.contentView().viewWithTag(conv::tags::kFileControl)) {
    if (control->gestureRecognizers().empty()) {
      control->userInteractionEnabled = true;
      control->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self, indexOf](GestureRecognizer& g) {
        auto s = self.lock();
        if (!s || !g.view()) return;
        auto& chat = static_cast<talkSessionViewController&>(*s);
        const int index = indexOf(g.view());
        if (index < 0 || index >= static_cast<int>(chat.convRecordArray_.size())) return;
        chat.onClickFileToStop(chat.convRecordArray_[static_cast<size_t>(index)]->msgId.get());
      }));
    }
  }
  if (View* voice = cell.contentView().viewWithTag(conv::tags::kVoiceButton)) {
    if (voice->gestureRecognizers().empty()) {
      voice->userInteractionEnabled = true;
      voice->addGestureRecognizer(std::make_shared<TapGestureRecognizer>([self, indexOf](GestureRecognizer& g) {
        auto s = self.lock();
        if (!s || !g.view()) return;
        static_cast<talkSessionViewController&>(*s).startPlayAudio(indexOf(g.view()));
      }));
    }
  }
}

void talkSessionViewController::autoDownloadSmallPicAndConvRecord(TableViewCell& cell,
                                                                  const std::shared_ptr<ConvRecord>& record) {
  if (!record || record->isDownLoading.get() || record->msg_body.get().empty()) return;
  const std::string small = conv::talkSessionUtil::getSmallPicPath(*record);
  std::error_code ec;
  // Either size on the device is enough: with the big picture there, the small one is not fetched.
  if (fs::exists(conv::talkSessionUtil::getBigPicPath(*record), ec) || fs::exists(small, ec)) return;
  // An own picture on its way up is no download.
  if (media_ && media_->transfers && media_->transfers->isTransferring(record->msgId.get())) return;
  // Set before the job is queued, so that drawing the same record again while it waits does not
  // queue a second download. The posted block clears it on the main run loop.
  record->isDownLoading = true;
  if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(cell.contentView().viewWithTag(conv::tags::kSpinner))) {
    spinner->startAnimating();
    spinner->hidden = false;
  }
  const std::string url = pictureUrl(record->msg_body.get(), true);
  const int timeout = StringUtil::getRequestTimeout();
  std::weak_ptr<ViewController> weak = weak_from_this();
  // Static, so all chat screens share one queue and small pictures are fetched one after another.
  // The address, path and timeout are worked out beforehand, and the job itself touches no views.
  static platform::SerialQueue queue("download small pic");
  queue.async([weak, record, url, small, timeout] {
    auto bytes = util::httpGet(url, timeout);
    // An answer can arrive and still not be a picture, such as an error page. Bytes that do not
    // decode are treated like a failed download, so they never reach the disk, where the file's
    // mere existence would stop later attempts.
    const bool isPicture = bytes && Image::decode(*bytes);
    platform::RunLoop::main().post([weak, record, small, bytes = isPicture ? bytes : std::optional<std::string>{}] {
      // Cleared before the check for the screen, because the record may outlive it; otherwise a
      // chat closed during the download would leave the record marked as loading.
      record->isDownLoading = false;
      auto s = std::static_pointer_cast<talkSessionViewController>(weak.lock());
      if (!s) return;
      // Looked up again, since records may have been added or deleted during the download. The
      // cell is fetched anew for the same reason, as the one passed in may show another record
      // now.
      const int index = s->getArrayIndexByMsgId(record->msgId.get());
      if (index >= 0 && s->chatTableView_) {
        if (auto c = s->chatTableView_->cellForRowAtIndexPath(s->getIndexPathByIndex(index))) {
          if (auto* spinner = dynamic_cast<ActivityIndicatorView*>(c->contentView().viewWithTag(conv::tags::kSpinner))) {
            spinner->stopAnimating();
          }
        }
      }
      // Comes after the spinner has stopped, so a failure ends the animation too. With no file
      // written and the flag cleared, a later call for this record tries again.
      if (!bytes) return;
      if (!platform::writeFileAtomically(small, *bytes)) {
        LogUtil::debug("-[talkSessionViewController autoDownloadSmallPic] cannot write the small picture");
        return;
      }
      // The read notice waits until the picture is safely written, so a failed download or write
      // does not report the message as read.
      conv::talkSessionUtil::sendReadNotice(*record);
      s->refreshRowOf(index);
    });
  });
}

void talkSessionViewController::onClickImage(int index) {
  if (index < 0 || index >= static_cast<int>(convRecordArray_.size())) return;
  auto record = convRecordArray_[index];
  // The tapped picture dims for a moment.
  if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index))) {
    if (View* picture = cell->contentView().viewWithTag(conv::tags::kPicture)) {
      std::weak_ptr<View> dimmed = picture->shared_from_this();
      picture->alpha = 0.5;
      platform::RunLoop::main().performAfterDelay(pictureMillis(kTapDimSeconds), this, [dimmed] {
        if (auto v = dimmed.lock()) v->alpha = 1.0;
      });
    }
  }
  std::error_code ec;
  // The big picture opens the gallery and sends the read notice. With only the small one, a
  // running transfer shows its overlay on the cell, and otherwise the gallery opens to load the
  // full size. With neither file, the tap does no more than dim the picture.
  if (fs::exists(conv::talkSessionUtil::getBigPicPath(*record), ec)) {
    conv::talkSessionUtil::sendReadNotice(*record);
    enterLargePhotoesViewWithCurrentConvRecord(*record);
  } else if (fs::exists(conv::talkSessionUtil::getSmallPicPath(*record), ec)) {
    if (mediaTransfers().isTransferring(record->msgId.get())) {
      if (auto cell = chatTableView_->cellForRowAtIndexPath(getIndexPathByIndex(index))) {
        if (View* overlay = cell->contentView().viewWithTag(conv::tags::kPicLabel)) overlay->hidden = false;
      }
    } else {
      enterLargePhotoesViewWithCurrentConvRecord(*record);
    }
  }
}

void talkSessionViewController::enterLargePhotoesViewWithCurrentConvRecord(const ConvRecord& current) {
  auto& m = media();
  m.networkImagesArr.clear();
  m.networkThumbnailImagesArr.clear();
  // A mass conversation keeps its records in the mass store.
  store::RecordList list;
  if (isMass()) {
    if (auto mass = MassDAO::getDatabase()) list = mass->getPicConvRecordBy(convId_);
  } else {
    list = orvix()->getPicConvRecordBy(convId_);
  }
  LogUtil::debug("recordList------" + std::to_string(list.size()));
  int start = 0;
  int n = 0;
  // Both lists grow together and n counts only what was added, so start is a position in the
  // gallery, not in the store's list. If the store gives picture 5, a skipped record and picture
  // 7, and 7 was tapped, start is 1. A record not found leaves start at 0.
  for (const auto& r : list) {
    if (!r || r->msg_type.get() != 1) continue;
    m.networkImagesArr.push_back(pictureUrl(r->msg_body.get(), false));
    m.networkThumbnailImagesArr.push_back(pictureUrl(r->msg_body.get(), true));
    if (r->msgId.get() == current.msgId.get()) start = n;
    ++n;
  }
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(&helpersOf(*this).photoSource, start);
  // Must be set before the push: the photo source answers 0 pictures to any gallery other than the
  // one noted here. The weak pointer leaves the gallery's lifetime to the navigation stack.
  m.networkGallery = gallery;
  if (auto* nav = navigationController()) nav->pushViewController(gallery, true);
}
