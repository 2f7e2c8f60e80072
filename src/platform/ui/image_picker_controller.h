// The picture picker and the camera. The library source lists the saved
// photos of the assets library (its folder); tapping one picks it. The
// camera "takes" the picture file that a test or the console gave it, and it
// is available only while it has one. Picking tells the delegate with the
// picture; cancelling tells it too. A delegate decides when the picker goes
// away (it dismisses it); without one the picker dismisses itself.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/assets_library.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"

namespace platform::ui {

class ImagePickerController;
class TableView;

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerCameraDevice { Rear = 0, Front = 1 };
enum class ImagePickerCameraCaptureMode { Photo = 0, Video = 1 };
enum class ImagePickerCameraFlashMode { Off = -1, Auto = 0, On = 1 };
inline constexpr const char* kMediaTypeImage = "public.image";

// What the user picked (the picker's info dictionary).
struct PickedMedia {
  std::string mediaType = kMediaTypeImage;
  ImagePtr originalImage;
  // The picture as edited; with editing allowed, the square middle.
  ImagePtr editedImage;
  // A library picture's URL; empty for a picture just taken.
  std::string referenceURL;
  // The file the picture was read from.
  std::filesystem::path file;
};

// Every operation is optional.
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMediaWithInfo(ImagePickerController&, const PickedMedia&) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public NavigationController {
 public:
  ImagePickerController();

  // The library is there when access is allowed; the camera while it has a
  // picture to take.
  static bool isSourceTypeAvailable(ImagePickerSourceType type);
  // The picture file the camera takes next (empty: the device has no usable
  // camera).
  static void setCameraImageFile(std::filesystem::path file);
  static std::filesystem::path cameraImageFile();
  // How the phone was held when the camera takes its picture: the picture
  // comes as the sensor saw it, marked with this orientation.
  static void setCameraImageOrientation(ImageOrientation orientation);
  // The phone's two lenses see what the camera is fed; both are there
  // while the camera is.
  static bool isCameraDeviceAvailable(ImagePickerCameraDevice device);

  ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
  bool allowsEditing = false;
  ImagePickerCameraDevice cameraDevice = ImagePickerCameraDevice::Rear;
  // The camera takes still pictures only; the flash is a setting the
  // stand-in keeps (its pictures come from a file).
  ImagePickerCameraCaptureMode cameraCaptureMode = ImagePickerCameraCaptureMode::Photo;
  ImagePickerCameraFlashMode cameraFlashMode = ImagePickerCameraFlashMode::Auto;
  ImagePickerControllerDelegate* pickerDelegate = nullptr;  // not owned

  // The user's actions (the shutter, a library row, the cancel button).
  // Each answers whether a picture went to the delegate.
  bool takePicture();
  bool pickAsset(const AssetPtr& asset);
  void cancel();

  // The pictures the library source lists (after the view loaded).
  const std::vector<AssetPtr>& listedAssets() const { return assets_; }

  void loadView() override;

 private:
  class Source;
  explicit ImagePickerController(std::shared_ptr<Source> source);
  bool deliver(ImagePtr image, std::string url, std::filesystem::path file);
  void finish();
  std::vector<AssetPtr> assets_;
  std::shared_ptr<Source> source_;
};

}  // namespace platform::ui
