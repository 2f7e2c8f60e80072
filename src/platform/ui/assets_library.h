// The device's photo library, read from a folder that tests and the console
// feed: the picture and video files directly in the folder are the saved
// photos (the camera roll), every subfolder is an album of its own, each in
// file-name order. The library answers on the main run loop, as the device
// does, and refuses while access is denied.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/image.h"

namespace platform::ui {

enum class AssetType { Photo, Video };
inline constexpr const char* kAssetTypePhoto = "ALAssetTypePhoto";
inline constexpr const char* kAssetTypeVideo = "ALAssetTypeVideo";

enum AssetsGroupType : unsigned {
  kAssetsGroupLibrary = 1u << 0,
  kAssetsGroupAlbum = 1u << 1,
  kAssetsGroupEvent = 1u << 2,
  kAssetsGroupFaces = 1u << 3,
  kAssetsGroupSavedPhotos = 1u << 4,
  kAssetsGroupAll = 0xFFFFFFFFu,
};

enum class AssetsFilter { AllPhotos, AllVideos, AllAssets };
enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };

struct MediaError {
  std::string domain;
  int code = 0;
  std::string message;
};
inline constexpr const char* kAssetsLibraryErrorDomain = "ALAssetsLibraryErrorDomain";
inline constexpr int kAssetsLibraryAccessUserDeniedError = -3311;
inline constexpr int kAssetsLibraryWriteFailedError = -3304;

// One picture or video of the library.
class Asset {
 public:
  static constexpr double kThumbnailPoints = 75;

  Asset(std::filesystem::path path, AssetType type, std::string url = "");
  AssetType type() const { return type_; }
  // kAssetTypePhoto or kAssetTypeVideo.
  std::string typeName() const;
  const std::filesystem::path& path() const { return path_; }
  std::string fileName() const { return path_.filename().string(); }
  // "assets-library://asset/asset.<EXT>?id=<album>/<file name>".
  std::string url() const { return url_; }
  // A video's length in seconds, from a "<file>.duration" text file beside
  // it (0 without one); pictures have none.
  double duration() const;
  // The file's bytes, as the asset's default representation.
  std::string bytes() const;
  // The picture itself; a video's poster is a placeholder frame.
  ImagePtr fullResolutionImage() const;
  // Fitted into the screen's size.
  ImagePtr fullScreenImage() const;
  // A square of 75 points, the picture's middle filling it; made once per
  // picture file and kept by the library.
  ImagePtr thumbnail() const;
  // The picture's proportions, 75 points on its longer side.
  ImagePtr aspectRatioThumbnail() const;

 private:
  std::filesystem::path path_;
  AssetType type_;
  std::string url_;
};
using AssetPtr = std::shared_ptr<const Asset>;

// An album (or the saved photos) with its assets.
class AssetsGroup {
 public:
  AssetsGroup(std::string name, AssetsGroupType type, std::vector<AssetPtr> assets);
  const std::string& name() const { return name_; }
  AssetsGroupType type() const { return type_; }
  // Limits the assets that count and enumerate; all by default.
  void setAssetsFilter(AssetsFilter filter) { filter_ = filter; }
  int numberOfAssets() const;
  // In the group's order; `stop` ends the enumeration. The last call has no
  // asset and the index -1, as on the device.
  void enumerateAssets(const std::function<void(const AssetPtr&, int index, bool& stop)>& block) const;
  // The first asset's thumbnail, or nothing.
  ImagePtr posterImage() const;

 private:
  std::vector<AssetPtr> matching() const;
  std::string name_;
  AssetsGroupType type_;
  std::vector<AssetPtr> assets_;
  AssetsFilter filter_ = AssetsFilter::AllAssets;
};
using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

class AssetsLibrary {
 public:
  // The name of the saved photos group.
  static constexpr const char* kSavedPhotosName = "Camera Roll";

  // The folder the library reads (none: an empty library).
  static void setLibraryFolder(std::filesystem::path folder);
  static std::filesystem::path libraryFolder();
  // Access to the library; Authorized unless a test or setting denies it.
  static AuthorizationStatus authorizationStatus();
  static void setAuthorizationStatus(AuthorizationStatus status);
  // What the user answers when the device asks for access (the status is
  // not determined yet): Authorized unless a test says otherwise.
  static void setAccessRequestAnswer(AuthorizationStatus answer);
  // Asks the user when the status is not determined (the answer becomes the
  // status); answers the status on the main run loop.
  static void requestAuthorization(std::function<void(AuthorizationStatus)> done);

  using GroupBlock = std::function<void(const AssetsGroupPtr& group, bool& stop)>;
  using FailureBlock = std::function<void(const MediaError&)>;
  // Posts to the main run loop: the block for every group of the types (the
  // saved photos first, then the albums by name), then once with no group.
  // The library reads its folder and readies the thumbnails off the main
  // thread first, as the device keeps them ready. A status not determined
  // yet asks the user first; without access, the failure block with the
  // denied error instead.
  void enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure);
  // The asset of a URL this library gave, on the main run loop (nothing
  // when it is gone).
  void assetForURL(const std::string& url, std::function<void(const AssetPtr&)> result, FailureBlock failure);
  // Copies the picture into the saved photos under a new name and answers its
  // URL on the main run loop; an unreadable picture or a library without
  // folder or access fails.
  using WriteDone = std::function<void(const std::string& url, const MediaError* error)>;
  void writeImageFileToSavedPhotosAlbum(const std::filesystem::path& file, WriteDone done);
  // The same for a picture in memory (a photo just taken), stored as PNG.
  void writeImageToSavedPhotosAlbum(ImagePtr image, WriteDone done);
  // A video file the saved photos can hold (an existing .mov, .mp4 or .m4v).
  static bool videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::filesystem::path& file);
  // Copies the video into the saved photos and answers its URL on the main
  // run loop.
  void writeVideoAtPathToSavedPhotosAlbum(const std::filesystem::path& file, WriteDone done);

  // The groups as they are in the folder now (synchronous, for callers on
  // the main thread that need no answer later).
  static std::vector<AssetsGroupPtr> readGroups(unsigned types);
};

}  // namespace platform::ui
