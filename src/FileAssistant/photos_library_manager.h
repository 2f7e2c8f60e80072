// Access to the phone's photo library without blocking the main thread: a
// request scans the camera roll on a thread of its own (the library itself
// answers on the main loop) and the records reach the delegate on the main
// loop. Also saving a picture or a video file into the album.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/assets_library.h"
#include "platform/ui/image.h"

namespace platform::ui {
class ViewController;
}

namespace fileassistant {

// One library record of the multi-picture pickers.
class WoALAsset {
 public:
  explicit WoALAsset(platform::ui::AssetPtr item) : asset(std::move(item)) {}

  platform::ui::AssetPtr asset;
  bool isSelected = false;             // ticked in a picker
  std::atomic<bool> selectToPreview{false};  // offered for viewing only: no tick button
  std::atomic<int> index{0};           // position in a picture scan
  platform::ui::ImagePtr _thumb;       // a ready thumbnail; else the item's own

  // What a thumbnail view shows.
  platform::ui::ImagePtr thumbnail() const {
    if (_thumb) return _thumb;
    return asset ? asset->thumbnail() : nullptr;
  }
};
using WoALAssetPtr = std::shared_ptr<WoALAsset>;

// The errors a manager makes itself (the library's own pass unchanged).
inline constexpr const char* kPhotoSourceUnavailableDomain = "输入源不可用";
inline constexpr int kPhotoSourceUnavailableCode = 12;
inline constexpr const char* kPhotoSourceUnknownDomain = "图片源未知";
inline constexpr int kPhotoSourceUnknownCode = 11;

class photosLibraryManager;

// Every operation is optional; all arrive on the main loop.
class photosLibraryManagerDelegate {
 public:
  virtual ~photosLibraryManagerDelegate() = default;
  virtual void photosLibraryManagerPictureInfo(photosLibraryManager& manager, const std::vector<WoALAssetPtr>& items) {
    (void)manager;
    (void)items;
  }
  virtual void photosLibraryManagerDidFinished(photosLibraryManager& manager) { (void)manager; }
  virtual void photosLibraryManagerError(photosLibraryManager& manager, const platform::ui::MediaError& error) {
    (void)manager;
    (void)error;
  }
};

class photosLibraryManager {
 public:
  virtual ~photosLibraryManager();
  photosLibraryManager(const photosLibraryManager&) = delete;
  photosLibraryManager& operator=(const photosLibraryManager&) = delete;

  // The records of the last completed scan; the records a picker handed back.
  std::vector<WoALAssetPtr> items() const;
  std::vector<WoALAssetPtr> selectedItems() const;
  // While set, a picture request hands over items() again without a scan;
  // cleared whenever the application goes into the background.
  bool hasScanPhotoLibrary() const;

  // Saves a file into the saved photos and answers the new item's URL, or
  // "" on any failure. They wait for the library, which answers on the main
  // loop: never call them there.
  std::string saveImageFromFile(const std::string& path);
  std::string saveVideoFromFile(const std::string& path);

  // Opens the picture grid on the records, modally above the screen, in a
  // new picker container whose delegate is the screen (when it is one).
  // No records: nothing opens.
  static void showThumbnailAboveController(const std::vector<WoALAssetPtr>& records,
                                           platform::ui::ViewController& screen);

  // A picker's hand-back: replaces the picked records.
  void zelmImagePickerControllerDidFinishPickingMediaWithInfo(const std::vector<WoALAssetPtr>& picked);

  // What a scan collects and how it numbers (shared with the scan's thread,
  // which may outlive the manager).
  struct State;
  enum class Kind { Pictures, Videos, All };

 protected:
  explicit photosLibraryManager(Kind kind);
  // Stores the delegate and runs the request's steps on a detached thread.
  void startRequest(photosLibraryManagerDelegate* delegate, void (*obtain)(const std::shared_ptr<State>&));

  // The blocking scan of the camera roll with the filter, on the requesting
  // thread (never the main one); the result is stored and handed over on the
  // main loop.
  static void obtainItemFromPhotoLibraryWithFilter(const std::shared_ptr<State>& state,
                                                   platform::ui::AssetsFilter filter);
  static void sendMessageBackToMainThread(const std::shared_ptr<State>& state);
  static void failed(const std::shared_ptr<State>& state, const platform::ui::MediaError& error);

  std::shared_ptr<State> state_;
};

// The chat's request: the camera roll's photos, numbered in library order.
class PictureManager : public photosLibraryManager {
 public:
  PictureManager() : photosLibraryManager(Kind::Pictures) {}
  // 0 the camera, 1 the photo library, 2 reserved (does nothing); others
  // answer the unknown-source error.
  void obtainPicturesFrom(int source, photosLibraryManagerDelegate* delegate);
  int sourceType() const;

 private:
  static void obtain(const std::shared_ptr<State>& state);
};

class VideoManager : public photosLibraryManager {
 public:
  VideoManager() : photosLibraryManager(Kind::Videos) {}
  void obtainVideoWithdelegate(photosLibraryManagerDelegate* delegate);
};

class KRVAllPhotoLibraryManager : public photosLibraryManager {
 public:
  KRVAllPhotoLibraryManager() : photosLibraryManager(Kind::All) {}
  void obtainAllPhotoLibraryWithdelegate(photosLibraryManagerDelegate* delegate);
};

}  // namespace fileassistant
