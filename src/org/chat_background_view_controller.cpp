/*
 * Lets a person pick the background picture of one chat, or of all chats when no conversation name
 * is set. The first screen offers three ways: a grid of built-in pictures, the photo library and
 * the camera. A built-in or camera picture is written straight to chatBackgroundPath, flagged by
 * markChanged, and the stack is then popped back to the open chat. A library picture goes to a
 * temporary file first and is shown in a gallery on the picker's own stack. The conversation name
 * decides each of these paths, so it has to be set before a picture is chosen.
 */
#include "org/chat_background_view_controller.h"

#include <filesystem>
#include <system_error>

#include "Conv/chat_opener.h"
#include "Conv/render/talk_session_util.h"
#include "org/image_source_picker.h"
#include "platform/atomic_file.h"
#include "platform/debug_log.h"
#include "platform/ui/bar_button_item.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view_cell.h"
#include "platform/user_defaults.h"
#include "util/StringUtil.h"
#include "util/UserDefaults.h"
#include "util/image_codec.h"
#include "util/safe_path.h"
#include "util/ui/ImageUtil.h"
#include "util/ui/UIAdapterUtil.h"
#include "util/ui/screen_services.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace org {

// An empty name stands for all chats and gives the one shared file. Both screens save through this
// path, so a new choice replaces the earlier one for the same conversation.
std::string chatBackgroundPath(const std::string& oneChatImageName) {
  // The conversation's name is made a plain file name: the background stays
  // in the folder whatever the id holds.
  return (fs::path(StringUtil::newChatBackgroudPath()) /
          (oneChatImageName.empty() ? std::string(kAllChatsBackgroundFile) : util::safeFileComponent(oneChatImageName)))
      .string();
}

}  // namespace org

namespace {

constexpr int kTileSize = 100;
constexpr int kTileStep = 106;

// Called only after the file has been written, so that the flag does not announce a background
// that failed to save.
void markChanged() {
  auto& defaults = UserDefaults::getUserDefaults();
  defaults.setBool(org::kChatBackgroundChangedKey, true);
  defaults.synchronize();
}

// The JPEG of a picked picture, scaled down as an upload would be.
std::optional<std::string> backgroundJpeg(const ImagePtr& image, bool keepUnscaled) {
  if (!image) return std::nullopt;
  const Size target = conv::talkSessionUtil::getImageSizeAfterCropForUpload(image->size());
  ImagePtr scaled = image;
  // A target with a zero side skips the scaling, and the picture is encoded at its own size.
  if (target.width > 0 && target.height > 0) {
    ImagePtr s = ImageUtil::scaledImageToSizeWithQuality(image, target, 3);
    // When scaling fails, keepUnscaled falls back to the original picture; without it scaled
    // becomes null and the result is nullopt.
    if (s || !keepUnscaled) scaled = s;
  }
  return scaled ? scaled->jpegData(0.5) : std::nullopt;
}

// A built-in background: the bundle's picture, or, where the bundle has
// none, a soft colour of its own so that the tiles stay apart.
ImagePtr builtInBackground(int tag) {
  // Indexed by the same tag as kBuiltInBackgrounds: a background added there needs a tint here
  // too, or the index runs past the end.
  static const Color kTints[] = {Color::rgb255(222, 234, 246), Color::rgb255(236, 228, 214),
                                 Color::rgb255(220, 238, 222), Color::rgb255(240, 222, 230)};
  const auto& bg = org::kBuiltInBackgrounds[tag];
  if (auto picture = Image::bundleImageNamed(std::string(bg.resource) + "." + bg.type)) return picture;
  // Made at 320 by 480 and not at tile size, because clickAction saves this same picture as the
  // background.
  return Image::filled(kTints[tag], Size{320, 480});
}

}  // namespace

// --- the choice screen ---

chatBackgroudViewController::~chatBackgroudViewController() {
  // The picker may outlive this screen, so its pointers back here are cleared.
  if (!image_picker_) return;
  image_picker_->pickerDelegate = nullptr;
  // This delegate is cleared only while it is still this screen; one set by someone else is left
  // in place.
  if (image_picker_->delegate == this) image_picker_->delegate = nullptr;
  // A gallery still on the picker's stack no longer asks this screen.
  for (const auto& vc : image_picker_->viewControllers()) {
    if (auto* gallery = dynamic_cast<fileassistant::TrevikViewController*>(vc.get())) gallery->setPhotoSource(nullptr);
  }
}

void chatBackgroudViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  setTitle(util::ui::localized("chatBackground_title"));
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  // The screen's room below the status bar, less the navigation bar and
  // the tab bar.
  table_ = std::make_shared<TableView>(Rect(0, 0, 320, Screen::applicationFrame().height() - 44 - 48),
                                       TableViewStyle::Grouped);
  table_->showsVerticalScrollIndicator = false;
  table_->backgroundColor = Color::clear();
  table_->setDataSource(this);
  table_->setDelegate(this);
  view()->addSubview(table_);
  table_->reloadData();
}

void chatBackgroudViewController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  UIAdapterUtil::setStatusBar();
}

TableViewCellPtr chatBackgroudViewController::tableViewCellForRowAtIndexPath(TableView& table, IndexPath ip) {
  // The order is tied to tableViewDidSelectRowAtIndexPath, which takes row 0 as the grid, row 1 as
  // the library and the rest as the camera. Change both together.
  static const char* const kRows[] = {"chatBackground_choose", "chatBackground_choose_photos",
                                      "chatBackground_take_photo"};
  // A new cell is made on each call, so the label is added just once to any cell; with reused
  // cells the labels would pile up.
  auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "backgroundCell");
  cell->setFrame(Rect(0, 0, table.bounds().width(), 45));
  cell->selectionStyle = TableViewCellSelectionStyle::Gray;
  cell->accessoryType = TableViewCellAccessoryType::DisclosureIndicator;
  auto label = std::make_shared<Label>(Rect(15, 7.5, 200, 30));
  label->tag = 1;
  label->font = Font::systemFont(16);
  label->textColor = Color::black();
  label->backgroundColor = Color::clear();
  label->text = util::ui::localized(kRows[ip.row]);
  cell->contentView().addSubview(label);
  return cell;
}

void chatBackgroudViewController::tableViewDidSelectRowAtIndexPath(TableView& table, IndexPath ip) {
  if (ip.row == 0) {
    auto grid = std::make_shared<chooseChatBackGroudViewController>();
    grid->setTitle(util::ui::localized("chatBackground_choose"));
    // The grid saves on its own, so it needs the conversation name before it is shown; without it
    // a tile would set the background of all chats.
    grid->setOne_chat_imagename(one_chat_imagename_);
    if (navigationController()) navigationController()->pushViewController(grid, true);
  } else if (ip.row == 1) {
    selectExistingPicture();
  } else {
    getCameraPicture();
  }
  table.deselectRowAtIndexPath(ip, true);
}

// Differs from the library call only in the source type, by which the shared picking callback
// later tells the two apart.
void chatBackgroudViewController::getCameraPicture() {
  org::presentImagePicker(*this, this, ImagePickerSourceType::Camera, false, image_picker_, this);
}

void chatBackgroudViewController::selectExistingPicture() {
  org::presentImagePicker(*this, this, ImagePickerSourceType::PhotoLibrary, false, image_picker_, this);
}

void chatBackgroudViewController::navigationControllerWillShowViewControllerAnimated(NavigationController& nav,
                                                                                   ViewController&, bool) {
  // The picker is itself a navigation controller, and the cast limits the status bar change to it.
  if (dynamic_cast<ImagePickerController*>(&nav)) UIAdapterUtil::setStatusBar();
}

void chatBackgroudViewController::preview_selected_image() {
  auto* nav = navigationController();
  if (!nav) return;
  nav->view()->backgroundColor = Color::black();
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(this, 0);
  gallery->setImagePath(pre_image_full_path_);
  nav->pushViewController(gallery, true);
}

ImagePtr chatBackgroudViewController::resizeImageToSize(const ImagePtr& image, Size size) {
  return org::resizeImageToSize(image, size);
}

void chatBackgroudViewController::imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController& picker,
                                                                                    const PickedMedia& media) {
  if (picker.sourceType == ImagePickerSourceType::Camera) {
    // A camera picture has to be scaled: if that fails there is no data, nothing is saved or
    // flagged, and the picker still closes.
    auto data = backgroundJpeg(media.originalImage, false);
    if (data) {
      // A failed write ends here, with the picker still open and the changed flag untouched.
      if (!platform::writeFileAtomically(org::chatBackgroundPath(one_chat_imagename_), *data)) return;
      markChanged();
    }
    // Pops the stack under the picker first, so that the chat is already there when the picker
    // slides away.
    backToTalkSession();
    picker.dismissViewControllerAnimated(true);
    return;
  }
  // Unlike a camera picture, one from the library may go on at its original size when scaling
  // fails.
  auto data = backgroundJpeg(media.originalImage, true);
  // Written under a "Temp" name, so a picture that is only being looked at does not overwrite the
  // current background. A conversation named 42 gives "Temp42", made a plain file name.
  pre_image_full_path_ = (fs::path(StringUtil::newChatBackgroudPath()) /
                          (one_chat_imagename_.empty() ? std::string("TempChatBackground.jpg")
                                                       : util::safeFileComponent("Temp" + one_chat_imagename_)))
                             .string();
  if (!data) return;
  if (!platform::writeFileAtomically(pre_image_full_path_, *data)) return;
  platform::debugLog("--------datalength-%zu-----picpath---%s", data->size(), pre_image_full_path_.c_str());
  auto gallery = std::make_shared<fileassistant::TrevikViewController>(this, 0);
  // The gallery gets its name, mode, path and delegate before the push, so that they are in place
  // when its view loads.
  gallery->setOne_chat_imagename(one_chat_imagename_);
  gallery->setIs_from_chatbackgroud(true);
  gallery->setImagePath(pre_image_full_path_);
  gallery->setPredelegete(std::static_pointer_cast<chatBackgroudViewController>(shared_from_this()));
  // Goes onto the picker's stack and not this screen's, which is why the destructor looks for
  // galleries there.
  picker.pushViewController(gallery, true);
}

void chatBackgroudViewController::imagePickerControllerDidCancel(ImagePickerController& picker) {
  picker.dismissViewControllerAnimated(true);
}

void chatBackgroudViewController::backToTalkSession() {
  // A background for all chats has no single chat to return to, so the screen stays. It also stays
  // when the stack holds no chat.
  if (one_chat_imagename_.empty() || !navigationController()) return;
  for (const auto& vc : navigationController()->viewControllers()) {
    if (conv::asChat(vc.get())) {
      navigationController()->popToViewController(vc.get(), true);
      return;
    }
  }
}

void chatBackgroudViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}

// --- the grid ---

void chooseChatBackGroudViewController::viewDidLoad() {
  UIAdapterUtil::setBackGroundColorOfController(*this);
  UIAdapterUtil::processController(*this);
  UIAdapterUtil::setLeftButtonItemWithTitleAndTargetAndSelector("", *this, [this] { backButtonPressed(); });
  // Made before showOldMemberScrollow, which adds it to the container. The frame is the lower
  // right corner of a 100 point tile: 100 - 44 = 56.
  check_mark_ = std::make_shared<ImageView>(Image::pictureNamed("photo_Selection_ok.png"));
  check_mark_->setFrame(Rect(56, 56, 44, 44));
  scroll_view_ = std::make_shared<ScrollView>(Rect(0, 10, 320, 210));
  scroll_view_->scrollEnabled = false;
  view()->addSubview(scroll_view_);
  showOldMemberScrollow();
}

// Each appearance starts with no tile marked; the mark shows a choice made during this visit, not
// the background saved earlier.
void chooseChatBackGroudViewController::viewWillAppear(bool /*animated*/) { check_mark_->hidden = true; }

void chooseChatBackGroudViewController::removeSubviewFromScrollowView() {
  // Works on a copy of the list, because each removal changes the scroll view's own list during
  // the loop.
  auto subviews = scroll_view_->subviews();
  for (auto& sub : subviews) sub->removeFromSuperview();
}

void chooseChatBackGroudViewController::showOldMemberScrollow() {
  removeSubviewFromScrollowView();
  auto container = std::make_shared<View>(Rect(0, 0, scroll_view_->frame().width(), scroll_view_->frame().height()));
  container->backgroundColor = Color::clear();
  const int count = static_cast<int>(std::size(org::kBuiltInBackgrounds));
  for (int i = 0; i < count; ++i) {
    // Three tiles to a row, 6 points apart. Tile 2 starts at x = 4 + 212 = 216 and ends at 316,
    // within the 320 width; tile 3 starts the next row at x = 4, y = 19 + 106 = 125.
    const double x = 4 + kTileStep * (i % 3);
    const double y = 19 + kTileStep * (i / 3);
    auto tile = std::make_shared<View>(Rect(x, y, kTileSize, kTileSize));
    tile->borderWidth = 1;
    tile->borderColor = Color::gray();
    tile->cornerRadius = 3;
    tile->clipsToBounds = true;
    const auto& bg = org::kBuiltInBackgrounds[i];
    auto button = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, kTileSize, kTileSize));
    button->setBackgroundImage(builtInBackground(i));
    button->tag = i;
    button->backgroundColor = Color::clear();
    button->accessibilityLabel = bg.resource;
    button->addTarget([this, i](Control&) { clickAction(i); }, kTouchUpInside, this);
    tile->addSubview(button);
    container->addSubview(tile);
  }
  // Added after the tiles so that it is drawn above them. It shares their parent, so clickAction
  // can place it straight from a tile's frame.
  container->addSubview(check_mark_);
  const double width = scroll_view_->frame().width();
  container->setFrame(Rect(0, 0, width, 221));
  scroll_view_->addSubview(container);
  scroll_view_->setContentSize(Size{width, 221});
  scroll_view_->setFrame(Rect(0, 10, 320, 306));
}

View* chooseChatBackGroudViewController::tile(int tag) const {
  if (!scroll_view_ || scroll_view_->subviews().empty()) return nullptr;
  // The tile's button by its tag; a tag search would stop at the container
  // or a tile frame first, which carry the default tag 0 too.
  for (const auto& frame : scroll_view_->subviews().front()->subviews()) {
    for (const auto& sub : frame->subviews()) {
      if (dynamic_cast<Button*>(sub.get()) && sub->tag == tag) return sub.get();
    }
  }
  return nullptr;
}

void chooseChatBackGroudViewController::clickAction(int tag) {
  if (tag < 0 || tag >= static_cast<int>(std::size(org::kBuiltInBackgrounds))) return;
  View* button = tile(tag);
  if (button && button->superview()) {
    const Rect t = button->superview()->frame();
    // Uses the tile's frame, since the button's own starts at 0, 0 inside the tile. Tile 0 spans 4
    // to 104 and 19 to 119, which puts the mark at 60, 75.
    check_mark_->setFrame(Rect(t.maxX() - 44, t.maxY() - 44, 44, 44));
    check_mark_->hidden = false;
  }
  ImagePtr picture = builtInBackground(tag);
  // Encoded at full quality and without the scaling that picked photos go through.
  auto data = picture ? picture->jpegData(1.0) : std::nullopt;
  const std::string path = org::chatBackgroundPath(one_chat_imagename_);
  if (!data) return;
  platform::debugLog("--------datalength-%zu-----picpath---%s", data->size(), path.c_str());
  // The flag and the return to the chat both wait for a successful write.
  if (!platform::writeFileAtomically(path, *data)) return;
  markChanged();
  // With no conversation name the grid stays open with the chosen tile marked; otherwise it
  // returns to the first chat found on the stack.
  if (one_chat_imagename_.empty() || !navigationController()) return;
  for (const auto& vc : navigationController()->viewControllers()) {
    if (conv::asChat(vc.get())) {
      navigationController()->popToViewController(vc.get(), true);
      return;
    }
  }
}

void chooseChatBackGroudViewController::backButtonPressed() {
  if (navigationController()) navigationController()->popViewControllerAnimated(true);
}
