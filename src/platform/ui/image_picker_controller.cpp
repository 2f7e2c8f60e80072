/*
 * Lets the user pick a photo from the saved photos or take a "camera" picture, which is read from
 * a file set beforehand for the whole process. The picker is a navigation controller around one
 * Source screen, which shows a shutter or a table and passes taps back to the picker. takePicture
 * and pickAsset both end in deliver, which builds the media record and gives it to the delegate;
 * without a delegate the picker dismisses itself. sourceType has to be set before the views load,
 * because loadView reads the assets and chooses the screen by it.
 */
#include "platform/ui/image_picker_controller.h"

#include <algorithm>
#include <mutex>

#include "platform/ui/button.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

namespace platform::ui {

namespace {
// Guards the two values below, which all pickers share. It is not recursive, so a caller holding
// it must not call cameraImageFile().
std::mutex& cameraMutex() {
  static std::mutex m;
  return m;
}
ImageOrientation& cameraOrientation() {
  static ImageOrientation o = ImageOrientation::Up;
  return o;
}
std::filesystem::path& cameraFile() {
  static std::filesystem::path file;
  return file;
}
}  // namespace

// The picker's one screen: the shutter for the camera, the list of saved
// photos for the library.
class ImagePickerController::Source : public ViewController, public TableViewDataSource, public TableViewDelegate {
 public:
  Source() = default;
  // Set after construction because the screen has to exist before the picker's base class can take
  // it as its root. The pointer does not own the picker, and the callbacks use it unchecked.
  void setPicker(ImagePickerController* picker) { picker_ = picker; }

  void loadView() override {
    auto v = std::make_shared<View>(Screen::bounds());
    v->backgroundColor = Color::white();
    setView(v);
    navigationItem().setRightBarButtonItem(
        BarButtonItem::withTitle("Cancel", BarButtonItemStyle::Plain, [this](BarButtonItem&) { picker_->cancel(); }));
    if (picker_->sourceType == ImagePickerSourceType::Camera) {
      setTitle("Camera");
      v->backgroundColor = Color::black();
      // A corner radius of half the 66 point side makes the button a circle; subtracting 33 from
      // half the screen width centres it.
      auto shutter = std::make_shared<Button>(ButtonType::Custom,
                                              Rect(Screen::kWidthPoints / 2 - 33, v->bounds().height() - 140, 66, 66));
      shutter->accessibilityLabel = "Take Picture";
      shutter->backgroundColor = Color::white();
      shutter->cornerRadius = 33;
      shutter->addTarget([this](Control&) { picker_->takePicture(); }, kTouchUpInside, this);
      v->addSubview(shutter);
      // The camera screen has no table, so table_ stays null and viewWillAppear checks for it.
      return;
    }
    setTitle(AssetsLibrary::kSavedPhotosName);
    table_ = std::make_shared<TableView>(v->bounds(), TableViewStyle::Plain);
    table_->autoresizingMask = kFlexibleWidth | kFlexibleHeight;
    table_->rowHeight = 80;
    table_->setDataSource(this);
    table_->setDelegate(this);
    v->addSubview(table_);
  }
  void viewWillAppear(bool) override {
    if (table_) table_->reloadData();
  }

  int tableViewNumberOfRowsInSection(TableView&, int) override { return static_cast<int>(picker_->assets_.size()); }
  TableViewCellPtr tableViewCellForRowAtIndexPath(TableView& t, IndexPath ip) override {
    auto cell = t.dequeueReusableCellWithIdentifier("asset");
    // A reused cell still shows its former row, so both text and image are set below in either
    // case.
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "asset");
    const AssetPtr& a = picker_->assets_[static_cast<size_t>(ip.row)];
    cell->textLabel().text = a->fileName();
    cell->imageView().image = a->thumbnail();
    return cell;
  }
  void tableViewDidSelectRowAtIndexPath(TableView& t, IndexPath ip) override {
    t.deselectRowAtIndexPath(ip, false);
    // The row is checked against the current assets before it is used as an index.
    if (ip.row < static_cast<int>(picker_->assets_.size())) picker_->pickAsset(picker_->assets_[static_cast<size_t>(ip.row)]);
  }

 private:
  ImagePickerController* picker_ = nullptr;
  std::shared_ptr<TableView> table_;
};

// Makes the screen first and delegates, so that the same object becomes both the root controller
// and source_.
ImagePickerController::ImagePickerController() : ImagePickerController(std::make_shared<Source>()) {}

ImagePickerController::ImagePickerController(std::shared_ptr<Source> source)
    : NavigationController(source), source_(std::move(source)) {
  source_->setPicker(this);
}

// The camera counts as available once an image file has been set, whether or not it can be read;
// the other sources need authorization for the assets library.
bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType type) {
  if (type == ImagePickerSourceType::Camera) return !cameraImageFile().empty();
  return AssetsLibrary::authorizationStatus() == AuthorizationStatus::Authorized;
}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice) {
  return isSourceTypeAvailable(ImagePickerSourceType::Camera);
}

void ImagePickerController::setCameraImageFile(std::filesystem::path file) {
  std::lock_guard<std::mutex> lock(cameraMutex());
  cameraFile() = std::move(file);
}

void ImagePickerController::setCameraImageOrientation(ImageOrientation orientation) {
  std::lock_guard<std::mutex> lock(cameraMutex());
  cameraOrientation() = orientation;
}

// Returns a copy, so the caller can use the path after the lock is released.
std::filesystem::path ImagePickerController::cameraImageFile() {
  std::lock_guard<std::mutex> lock(cameraMutex());
  return cameraFile();
}

// The assets are collected before the base class loads its views, so the table has its rows when
// it asks. Without authorization nothing is read and the list stays empty.
void ImagePickerController::loadView() {
  if (sourceType != ImagePickerSourceType::Camera && isSourceTypeAvailable(sourceType)) {
    // Keeps a second load from listing each photo twice.
    assets_.clear();
    for (const auto& g : AssetsLibrary::readGroups(kAssetsGroupSavedPhotos)) {
      g->setAssetsFilter(AssetsFilter::AllPhotos);
      g->enumerateAssets([&](const AssetPtr& a, int, bool&) {
        // The callback can be handed a null asset, and the rows dereference theirs unchecked.
        if (a) assets_.push_back(a);
      });
    }
  }
  NavigationController::loadView();
}

// False when the source is not the camera, no file is set or the file does not decode; the
// delegate then hears nothing.
bool ImagePickerController::takePicture() {
  if (sourceType != ImagePickerSourceType::Camera) return false;
  std::filesystem::path file = cameraImageFile();
  if (file.empty()) return false;
  ImagePtr picture = Image::fromFile(file);
  ImageOrientation held;
  {
    // Held only for this read; the decoding above and the delegate call below run without the
    // lock.
    std::lock_guard<std::mutex> lock(cameraMutex());
    held = cameraOrientation();
  }
  if (picture && held != ImageOrientation::Up) {
    // The decoded image is shared as const, so the orientation is marked on a copy. The pixels are
    // not turned.
    auto marked = std::make_shared<Image>(*picture);
    marked->orientation = held;
    picture = marked;
  }
  return deliver(picture, "", file);
}

bool ImagePickerController::pickAsset(const AssetPtr& asset) {
  if (!asset || asset->type() != AssetType::Photo || sourceType == ImagePickerSourceType::Camera) return false;
  return deliver(asset->fullResolutionImage(), asset->url(), asset->path());
}

// The common end of both ways to pick; true means the picture was handed over or, without a
// delegate, the picker was finished.
bool ImagePickerController::deliver(ImagePtr image, std::string url, std::filesystem::path file) {
  if (!image) return false;  // an unreadable file is not a picture
  PickedMedia media;
  media.originalImage = image;
  media.referenceURL = std::move(url);
  media.file = std::move(file);
  if (allowsEditing) {
    // The edited image is the largest centred square. For 101 x 60 pixels the side is 60 and the
    // left edge is 41 / 2 = 20, as the integer division drops the half.
    int side = std::min(image->pixelWidth(), image->pixelHeight());
    media.editedImage = image->cropped(
        Rect((image->pixelWidth() - side) / 2, (image->pixelHeight() - side) / 2, side, side));
  }
  // The delegate or the dismissal may release the last other reference to this picker; this one
  // keeps it alive until the method returns.
  auto keep = shared_from_this();
  if (pickerDelegate) {
    pickerDelegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, media);
  } else {
    finish();
  }
  return true;
}

void ImagePickerController::cancel() {
  auto keep = shared_from_this();
  if (pickerDelegate) {
    // With a delegate set, dismissing is left to it; finish() runs only without one.
    pickerDelegate->imagePickerControllerDidCancel(*this);
  } else {
    finish();
  }
}

void ImagePickerController::finish() {
  // A picker that was not presented, such as one embedded or used directly, has nothing to
  // dismiss.
  if (presentingViewController()) dismissViewControllerAnimated(true);
}

}  // namespace platform::ui
