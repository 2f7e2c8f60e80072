/*
 * Shows a page's pictures in a viewer, and lets the user choose pictures from the album or take
 * one with the camera. Choosing starts with an action sheet; its command is kept in nowCommand,
 * which the later delegate callbacks read for options and for the callback id. Both sources end in
 * storePicture, so the page receives the same kind of record from either. The camera's picture
 * first goes through the photo library to become an asset like the album's.
 */
#include "hybrid/plugins/image_plugin.h"

#include <algorithm>
#include <limits>

#include "Utils/crypto_helpers.h"
#include "Utils/path_manager.h"
#include "hybrid/bridge/hybrid_container_view_controller.h"
#include "hybrid/image/preview_image_view_controller.h"
#include "hybrid/plugins/qr_code_plugin.h"
#include "platform/atomic_file.h"
#include "platform/checked_numbers.h"
#include "platform/debug_log.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

using hybrid::InvokedUrlCommand;
using hybrid::PluginResult;

namespace {

constexpr const char* kAlbum = "相册选取";
constexpr const char* kCamera = "相机拍照";

// Pages may send an option as text or as a number; 80 and "80" both give "80". Other types count
// as not given.
std::string optionText(const nlohmann::json& options, const char* key) {
  if (!options.is_object() || !options.contains(key)) return "";
  const auto& v = options[key];
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number()) return v.dump();
  return "";
}

// Whether a limit of `thousands` x 1000 bytes is below `bytes`, without the
// product overflowing for a page's huge number.
bool underLimit(long long thousands, size_t bytes) {
  // With 200 thousands and 250000 bytes the limit is exceeded. A limit of zero or less is exceeded
  // by any picture that has bytes, and one too large to multiply by none.
  if (thousands <= 0) return bytes > 0;
  if (thousands > std::numeric_limits<long long>::max() / 1000) return false;
  return static_cast<unsigned long long>(thousands) * 1000 < bytes;
}

}  // namespace

// The pickers and the sheet call back through a plain delegate pointer to this object and may
// still be on screen, so the pointers are cleared before it goes.
ImagePlugin::~ImagePlugin() {
  if (auto p = album_picker_.lock()) p->delegate = nullptr;
  if (auto c = camera_.lock()) c->pickerDelegate = nullptr;
  if (sheet_) sheet_->delegate = nullptr;
}

bool ImagePlugin::execute(const InvokedUrlCommand& c) {
  if (c.methodName == "previewImage") previewImage(c);
  else if (c.methodName == "multipleImage") multipleImage(c);
  else return false;
  return true;
}

// The smaller ratio to a 320-point square: 640 by 960 gives 2, not 3.
double ImagePlugin::scaleFromSize(platform::ui::Size size) { return std::min(size.width / 320, size.height / 320); }

// Messages are arrays or strings. The command stays stored after an answer, until the next
// multipleImage call replaces it.
void ImagePlugin::answer(int status, const nlohmann::json& message) {
  if (!nowCommand) return;
  PluginResult r = message.is_array() ? PluginResult::resultWithStatusMessageAsArray(status, message)
                                      : PluginResult::resultWithStatusMessageAsString(status, message.get<std::string>());
  sendPluginResult(r, nowCommand->callbackId);
}

void ImagePlugin::previewImage(const InvokedUrlCommand& c) {
  auto* nav = navigationController();
  if (nav) {
    for (const auto& page : nav->viewControllers()) {
      // One viewer at a time: while one is on the navigation stack, a further call is dropped
      // without an answer.
      if (dynamic_cast<PreviewImageViewController*>(page.get())) return;
    }
  }
  auto send = [&](const std::string& text) {
    sendPluginResult(PluginResult::resultWithStatusMessageAsString(hybrid::kCommandStatusError, text), c.callbackId);
  };
  const auto list = c.argumentAtIndex(0);
  std::vector<std::string> images;
  if (list && list->is_array()) {
    for (const auto& item : *list) {
      if (item.is_string()) images.push_back(item.get<std::string>());
    }
  }
  if (images.empty()) {
    send("没有需要预览的图片");
    return;
  }
  const long long index = hybrid::integerReading(c.argumentAtIndex(1));
  // The index counts the strings that were kept, not the page's own list: in ["a", 5, "b"], 1
  // means "b" and 2 is out of range. This check also makes the narrowing cast below lossless.
  if (index < 0 || index >= static_cast<long long>(images.size())) {
    send("索引溢出");
    return;
  }
  if (!nav) return;
  const bool shortPhone = platform::ui::Screen::height() == platform::ui::Screen::kShortHeightPoints;
  auto viewer = std::make_shared<PreviewImageViewController>(shortPhone ? "PreviewImageViewController480h"
                                                                        : "PreviewImageViewController");
  viewer->imageList = images;
  viewer->selectIndex = static_cast<int32_t>(index);
  nav->pushViewController(viewer, true);
}

void ImagePlugin::multipleImage(const InvokedUrlCommand& c) {
  // While the sheet is open a second call is dropped without an answer, so it cannot replace the
  // command the sheet belongs to.
  if (isRun || !viewController) return;
  isRun = true;
  nowCommand = c;
  sheet_ = platform::ui::ActionSheet::make("", this, "取消", "", {kAlbum, kCamera});
  sheet_->showInView(viewController->view().get());
}

void ImagePlugin::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
  // The guard covers only the sheet, so it is lifted for any button, including cancel, which
  // matches neither title and sends no answer.
  isRun = false;
  const std::string title = sheet.buttonTitleAtIndex(index);
  if (title == kAlbum) {
    openAlbumPicker();
  } else if (title == kCamera) {
    takePicture();
  }
}

void ImagePlugin::openAlbumPicker() {
  if (!nowCommand || !nowCommand->arguments.is_array() || nowCommand->arguments.empty()) {
    answer(hybrid::kCommandStatusError, "参数错误");
    return;
  }
  const auto options = nowCommand->argumentAtIndex(0).value_or(nlohmann::json::object());
  long long maxNumber = hybrid::integerReading(options.is_object() && options.contains("maxNumber")
                                                   ? std::optional<nlohmann::json>(options["maxNumber"])
                                                   : std::nullopt);
  // A count that is not positive becomes the default. Larger ones are capped at 1000 before the
  // cast, so 5000 gives 1000 and a huge number still fits an int.
  if (maxNumber <= 0) maxNumber = kDefaultMaxNumber;
  auto picker = std::make_shared<MultipleImagePickerController>(static_cast<int>(std::min<long long>(maxNumber, 1000)));
  picker->delegate = this;
  album_picker_ = picker;
  album_ = MultipleImagePickerController::inNavigation(picker);
  if (viewController) viewController->presentViewController(album_, true);
}

std::optional<nlohmann::json> ImagePlugin::storePicture(const platform::ui::Asset& asset) {
  const nlohmann::json options =
      nowCommand ? nowCommand->argumentAtIndex(0).value_or(nlohmann::json::object()) : nlohmann::json::object();
  auto picture = asset.fullScreenImage();
  if (!picture) return std::nullopt;
  const std::string path =
      PathManager::shareManager().multipleImagePath() + "/" + hybrid::safeFileNameFromText(asset.fileName());
  const std::string qualityText = optionText(options, "quality");
  // A quality of "80" gives 0.8 and "150" is held at 1.0; none given means full quality.
  const double q = qualityText.empty() || qualityText == "(null)"
                       ? 1.0
                       : std::clamp(platform::clampedLeadingInteger<int>(qualityText, 0) / 100.0, 0.0, 1.0);
  std::optional<std::string> jpeg = picture->jpegData(1.0);
  // Any text but the empty one sets a limit, "(null)" too (its integer
  // value is 0, so the picture is encoded again).
  const std::string maxSize = optionText(options, "maxSize");
  // The first encoding is at full quality, and the page's quality is used only when that result
  // exceeds the limit. The second result is not measured again, so maxSize decides whether to
  // compress, not how large the file ends up.
  if (jpeg && !maxSize.empty() && underLimit(platform::clampedLeadingInteger<long long>(maxSize, 0LL), jpeg->size())) {
    jpeg = picture->jpegData(q);
  }
  if (!jpeg || !platform::writeFileAtomically(path, *jpeg)) {
    platform::debugLog("image: a picture could not be stored (%zu bytes)", jpeg ? jpeg->size() : size_t{0});
    return std::nullopt;
  }
  // Stays empty when the asset has no thumbnail; the record is still returned, as the stored file
  // is what counts.
  std::string thumb;
  if (auto t = asset.thumbnail()) {
    if (auto png = t->pngData()) {
      thumb = Base64EncodeDecode::encodeLength(reinterpret_cast<const uint8_t*>(png->data()), int32_t(png->size()));
    }
  }
  return nlohmann::json{{"imageData", thumb}, {"imageUrl", "file://" + path}};
}

void ImagePlugin::multipleImagePickerDidFinish(const std::vector<platform::ui::AssetPtr>& assets) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& a : assets) {
    // A picture that could not be stored is left out, so the answer may hold fewer items than were
    // picked, or none, and still has the OK status.
    if (auto item = storePicture(*a)) items.push_back(*item);
  }
  answer(hybrid::kCommandStatusOk, items);
  if (album_) album_->dismissViewControllerAnimated(true);
  album_.reset();
}

void ImagePlugin::multipleImagePickerDidCancel() {
  answer(hybrid::kCommandStatusError, "用户取消操作");
  if (album_) album_->dismissViewControllerAnimated(true);
  album_.reset();
}

void ImagePlugin::takePicture() {
  if (!viewController) return;
  auto picker = std::make_shared<platform::ui::ImagePickerController>();
  picker->sourceType = platform::ui::ImagePickerSourceType::Camera;
  picker->allowsEditing = false;
  picker->pickerDelegate = this;
  camera_ = picker;
  viewController->presentViewController(picker, true, [] { platform::debugLog("Picker View Controller is presented"); });
}

void ImagePlugin::imagePickerControllerDidFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                                                     const platform::ui::PickedMedia& media) {
  // Saved upright, as the phone was held when it took the picture.
  auto image = media.originalImage ? media.originalImage->uprightImage() : nullptr;
  auto alive = pageAlive();
  picker.dismissViewControllerAnimated(true, [this, image, alive] {
    if (!alive()) return;
    auto library = std::make_shared<platform::ui::AssetsLibrary>();
    // Capturing the library in its own callback keeps it alive until the write has finished; it is
    // needed there to look up the new asset.
    library->writeImageToSavedPhotosAlbum(image, [this, library, alive](const std::string& url, const platform::ui::MediaError* error) {
      if (!alive()) return;
      if (error || url.empty()) {
        answer(hybrid::kCommandStatusError, "图片写入失败");
        return;
      }
      library->assetForURL(
          url,
          [this, alive](const platform::ui::AssetPtr& asset) {
            // Each step finishes later, and the page may close between any two of them, so alive()
            // is asked anew in every callback.
            if (!alive()) return;
            if (!asset) {
              answer(hybrid::kCommandStatusError, "图片写入失败");
              return;
            }
            nlohmann::json items = nlohmann::json::array();
            if (auto item = storePicture(*asset)) items.push_back(*item);
            // An array even for a single picture, as for the album.
            answer(hybrid::kCommandStatusOk, items);
          },
          [this, alive](const platform::ui::MediaError&) {
            if (alive()) answer(hybrid::kCommandStatusError, "图片写入失败");
          });
    });
  });
}

void ImagePlugin::imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) {
  answer(hybrid::kCommandStatusError, "用户取消操作");
  picker.dismissViewControllerAnimated(true);
}
