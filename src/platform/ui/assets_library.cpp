/*
 * Presents a folder on disk as a photo library: media files directly in it are the saved photos,
 * and its subfolders are the albums. The folder is read again for each request; thumbnails are
 * what is kept, in a store that worker threads share. Requests with callbacks answer on the main
 * run loop, and listing the groups does its reading on a thread of its own beforehand. Writers put
 * a new file into the folder and then look it up there to learn its URL. The folder, the access
 * status and the prepared answer are process-wide settings behind one mutex.
 */
#include "platform/ui/assets_library.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <thread>
#include <mutex>
#include <optional>
#include <sstream>

#include "platform/run_loop.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace fs = std::filesystem;

namespace {
// Guards the three settings below, whose functions return bare references: hold it for as long as
// a reference is in use. It is not recursive, so code holding it must not call libraryFolder() or
// authorizationStatus(), which lock it themselves.
std::mutex& stateMutex() {
  static std::mutex m;
  return m;
}
fs::path& folderSetting() {
  static fs::path folder;
  return folder;
}
AuthorizationStatus& statusSetting() {
  static AuthorizationStatus status = AuthorizationStatus::Authorized;
  return status;
}
AuthorizationStatus& requestAnswerSetting() {
  static AuthorizationStatus answer = AuthorizationStatus::Authorized;
  return answer;
}

// The thumbnails the library keeps, by file and its modification time.
struct ThumbnailStore {
  std::mutex mutex;
  // One entry per path; a thumbnail made for a newer modification time replaces the older one.
  std::map<std::string, std::pair<fs::file_time_type, ImagePtr>> byFile;
};
ThumbnailStore& thumbnailStore() {
  static ThumbnailStore* store = new ThumbnailStore();  // threads may still read it at exit
  return *store;
}

std::string lower(std::string s) {
  // The cast to unsigned char matters: tolower() is undefined for negative values, which bytes
  // above 127 can be in a plain char.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The kind of a file by its extension; nothing for other files.
std::optional<AssetType> kindOf(const fs::path& p) {
  std::string ext = lower(p.extension().string());
  if (ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".gif") return AssetType::Photo;
  if (ext == ".mov" || ext == ".mp4" || ext == ".m4v") return AssetType::Video;
  return std::nullopt;
}

bool typeMatches(AssetsFilter f, AssetType t) {
  // A filter that is neither AllAssets nor AllPhotos makes the left side false, so it matches what
  // is not a photo.
  return f == AssetsFilter::AllAssets || (f == AssetsFilter::AllPhotos) == (t == AssetType::Photo);
}

constexpr const char* kUrlPrefix = "assets-library://asset/asset.";

std::vector<AssetPtr> assetsIn(const fs::path& dir, const std::string& album) {
  std::vector<fs::path> files;
  std::error_code ec;
  // With the error code, a folder that cannot be opened gives an empty list instead of an
  // exception.
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file(ec) && kindOf(e.path())) files.push_back(e.path());
  }
  // Directory order is unspecified; sorting gives the assets a stable order, which the poster
  // image and the enumeration indexes follow.
  std::sort(files.begin(), files.end());
  std::vector<AssetPtr> out;
  for (const auto& f : files) {
    std::string ext = f.extension().string().substr(1);
    for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The file a.jpg in the album trip ends in JPG?id=trip/a.jpg, and in the saved photos in
    // JPG?id=a.jpg. The album keeps files of the same name apart.
    std::string url = kUrlPrefix + ext + "?id=" + (album.empty() ? "" : album + "/") + f.filename().string();
    out.push_back(std::make_shared<Asset>(f, *kindOf(f), std::move(url)));
  }
  return out;
}

MediaError deniedError() {
  return MediaError{kAssetsLibraryErrorDomain, kAssetsLibraryAccessUserDeniedError, "User denied access"};
}
bool accessAllowed() { return AssetsLibrary::authorizationStatus() == AuthorizationStatus::Authorized; }
}  // namespace

Asset::Asset(fs::path path, AssetType type, std::string url)
    : path_(std::move(path)), type_(type), url_(std::move(url)) {}

std::string Asset::typeName() const { return type_ == AssetType::Photo ? kAssetTypePhoto : kAssetTypeVideo; }

double Asset::duration() const {
  if (type_ != AssetType::Video) return 0;
  // The length stands as a number in a text file beside the video: clip.mov has clip.mov.duration.
  // A missing file, text that is no number and a value of zero or less all give 0. kindOf() does
  // not know the extension, so these files are not listed as assets.
  std::ifstream in(path_.string() + ".duration");
  double seconds = 0;
  return in >> seconds && seconds > 0 ? seconds : 0;
}

std::string Asset::bytes() const {
  // A file that cannot be opened gives an empty string, not an error.
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

ImagePtr Asset::fullResolutionImage() const {
  if (type_ == AssetType::Video) {
    // Videos are not decoded; a gray picture stands for them. It is copied before it is named, so
    // the name lands on this poster alone.
    auto poster = std::make_shared<Image>(*Image::filled(Color::gray(), Size{320, 240}));
    poster->name = fileName();
    return poster;
  }
  return Image::fromFile(path_);
}

ImagePtr Asset::fullScreenImage() const {
  ImagePtr full = fullResolutionImage();
  if (!full) return nullptr;
  Size px = Screen::pixelSize();
  // The largest scale at which both sides fit the screen, never above 1, so small pictures are not
  // enlarged. On a 640 by 960 screen a 1280 by 960 picture gets min(1, 0.5, 1) and becomes 640 by
  // 480.
  double k = std::min({1.0, px.width / full->pixelWidth(), px.height / full->pixelHeight()});
  if (k >= 1) return full;
  return full->scaledTo(Size{full->pixelWidth() * k, full->pixelHeight() * k});
}

ImagePtr Asset::thumbnail() const {
  std::error_code ec;
  // Read before the picture is decoded: if the file changes in between, the thumbnail is stored
  // under the old time and is made anew at the next call.
  const fs::file_time_type stamp = fs::last_write_time(path_, ec);
  ThumbnailStore& store = thumbnailStore();
  {
    // The lock covers the lookup only and is released for the slow decoding. Two threads may thus
    // make the same thumbnail at once; the later one stays in the store.
    std::lock_guard<std::mutex> lock(store.mutex);
    auto it = store.byFile.find(path_.string());
    if (it != store.byFile.end() && it->second.first == stamp) return it->second.second;
  }
  ImagePtr full = fullResolutionImage();
  if (!full) return nullptr;
  int side = std::min(full->pixelWidth(), full->pixelHeight());
  // Cuts the largest square from the middle: 400 by 300 gives side 300 at x 50, y 0.
  ImagePtr square = full->cropped(Rect((full->pixelWidth() - side) / 2, (full->pixelHeight() - side) / 2, side, side));
  ImagePtr thumb = square ? square->scaledTo(Size{kThumbnailPoints, kThumbnailPoints}, Screen::scale()) : nullptr;
  std::lock_guard<std::mutex> lock(store.mutex);
  // A null from a failed crop or scaling is stored as well and is not tried again until the file
  // changes. A picture that does not decode returned earlier and is tried at each call.
  store.byFile[path_.string()] = {stamp, thumb};
  return thumb;
}

ImagePtr Asset::aspectRatioThumbnail() const {
  ImagePtr full = fullResolutionImage();
  if (!full) return nullptr;
  double longer = std::max(full->pixelWidth(), full->pixelHeight());
  // The longer side becomes kThumbnailPoints and the other follows in proportion, so 400 by 200
  // ends half as high as wide. Unlike fullScreenImage() this enlarges small pictures too, and the
  // result is not kept.
  double k = kThumbnailPoints / longer;
  return full->scaledTo(Size{full->pixelWidth() * k, full->pixelHeight() * k}, Screen::scale());
}

AssetsGroup::AssetsGroup(std::string name, AssetsGroupType type, std::vector<AssetPtr> assets)
    : name_(std::move(name)), type_(type), assets_(std::move(assets)) {}

// Worked out afresh from the current filter at each call, so the count, the enumeration and the
// poster agree as long as the filter stays the same.
std::vector<AssetPtr> AssetsGroup::matching() const {
  std::vector<AssetPtr> out;
  for (const auto& a : assets_) {
    if (typeMatches(filter_, a->type())) out.push_back(a);
  }
  return out;
}

int AssetsGroup::numberOfAssets() const { return static_cast<int>(matching().size()); }

void AssetsGroup::enumerateAssets(const std::function<void(const AssetPtr&, int, bool&)>& block) const {
  if (!block) return;
  bool stop = false;
  auto list = matching();
  for (size_t i = 0; i < list.size() && !stop; ++i) block(list[i], static_cast<int>(i), stop);
  // A null asset with index -1 marks the end, so a block must check for null before using the
  // asset. A block that set stop, even at the last asset, does not get it.
  if (!stop) block(nullptr, -1, stop);
}

ImagePtr AssetsGroup::posterImage() const {
  auto list = matching();
  return list.empty() ? nullptr : list.front()->thumbnail();
}

void AssetsLibrary::setLibraryFolder(fs::path folder) {
  std::lock_guard<std::mutex> lock(stateMutex());
  folderSetting() = std::move(folder);
}

fs::path AssetsLibrary::libraryFolder() {
  std::lock_guard<std::mutex> lock(stateMutex());
  // Returns a copy made under the lock, which the caller can use after the lock is gone.
  return folderSetting();
}

AuthorizationStatus AssetsLibrary::authorizationStatus() {
  std::lock_guard<std::mutex> lock(stateMutex());
  return statusSetting();
}

void AssetsLibrary::setAuthorizationStatus(AuthorizationStatus status) {
  std::lock_guard<std::mutex> lock(stateMutex());
  statusSetting() = status;
}

void AssetsLibrary::setAccessRequestAnswer(AuthorizationStatus answer) {
  std::lock_guard<std::mutex> lock(stateMutex());
  requestAnswerSetting() = answer;
}

namespace {
// The question the device asks once: the user's answer becomes the status.
AuthorizationStatus askWhenNotDetermined() {
  std::lock_guard<std::mutex> lock(stateMutex());
  // Test and change happen under one lock, so two callers at once see the same answer. It reads
  // the setting directly because authorizationStatus() would lock the mutex a second time.
  if (statusSetting() == AuthorizationStatus::NotDetermined) statusSetting() = requestAnswerSetting();
  return statusSetting();
}
}  // namespace

void AssetsLibrary::requestAuthorization(std::function<void(AuthorizationStatus)> done) {
  RunLoop::main().post([done = std::move(done)] {
    // Asked when the posted task runs, so a status or answer set after the call but before that
    // still counts.
    const AuthorizationStatus status = askWhenNotDetermined();
    if (done) done(status);
  });
}

// The types are a bit mask. Saved photos come first, then the albums sorted by path; an album
// without media files is still a group.
std::vector<AssetsGroupPtr> AssetsLibrary::readGroups(unsigned types) {
  std::vector<AssetsGroupPtr> out;
  fs::path root = libraryFolder();
  std::error_code ec;
  if (root.empty() || !fs::is_directory(root, ec)) {
    // No folder: an empty camera roll, as on a new phone.
    if (types & kAssetsGroupSavedPhotos) {
      out.push_back(std::make_shared<AssetsGroup>(kSavedPhotosName, kAssetsGroupSavedPhotos, std::vector<AssetPtr>{}));
    }
    return out;
  }
  if (types & kAssetsGroupSavedPhotos) {
    out.push_back(std::make_shared<AssetsGroup>(kSavedPhotosName, kAssetsGroupSavedPhotos, assetsIn(root, "")));
  }
  if (types & kAssetsGroupAlbum) {
    std::vector<fs::path> albums;
    for (const auto& e : fs::directory_iterator(root, ec)) {
      if (e.is_directory(ec)) albums.push_back(e.path());
    }
    std::sort(albums.begin(), albums.end());
    for (const auto& a : albums) {
      std::string name = a.filename().string();
      out.push_back(std::make_shared<AssetsGroup>(name, kAssetsGroupAlbum, assetsIn(a, name)));
    }
  }
  return out;
}

void AssetsLibrary::enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure) {
  // The thread is detached and may outlive the caller, so it owns all it uses. The lambda is
  // mutable so that the blocks can be moved on into the posted task.
  std::thread([types, block = std::move(block), failure = std::move(failure)]() mutable {
    askWhenNotDetermined();
    std::vector<AssetsGroupPtr> groups;
    if (accessAllowed()) {
      groups = readGroups(types);
      for (const auto& g : groups) {
        // Makes the thumbnails here, off the main thread, so that the block later finds them in
        // the store. The null check skips the end marker.
        g->enumerateAssets([](const AssetPtr& a, int, bool&) {
          if (a) a->thumbnail();
        });
      }
    }
    RunLoop::main().post([groups = std::move(groups), block = std::move(block), failure = std::move(failure)] {
      // Checked again because the status can change while the thread reads; groups already read
      // are then not handed out.
      if (!accessAllowed()) {
        if (failure) failure(deniedError());
        return;
      }
      if (!block) return;
      bool stop = false;
      for (const auto& g : groups) {
        block(g, stop);
        if (stop) return;
      }
      // A null group tells the block that the list is complete; it is not sent after a stop.
      block(nullptr, stop);
    });
  }).detach();
}

void AssetsLibrary::assetForURL(const std::string& url, std::function<void(const AssetPtr&)> result,
                                FailureBlock failure) {
  RunLoop::main().post([url, result = std::move(result), failure = std::move(failure)] {
    // This does not put the access question: a status still undetermined ends in the failure
    // block.
    if (!accessAllowed()) {
      if (failure) failure(deniedError());
      return;
    }
    AssetPtr found;
    for (const auto& g : readGroups(kAssetsGroupAll)) {
      g->enumerateAssets([&](const AssetPtr& a, int, bool& stop) {
        if (a && a->url() == url) {
          found = a;
          stop = true;
        }
      });
      // The stop above ends only the search within one group; this ends the search over the
      // groups.
      if (found) break;
    }
    // An unknown URL is not a failure: the result block gets a null asset.
    if (result) result(found);
  });
}

namespace {
// A free name after the ones in the saved photos ("zz_" sorts last).
fs::path newRollFile(const fs::path& root, const char* kind, const std::string& ext) {
  // The number starts over with each run of the program and is shared by pictures and videos. The
  // loop passes over names left by earlier runs: if zz_saved_00001.png exists, the next try is
  // zz_saved_00002.png.
  static std::atomic<int> serial{0};
  std::error_code ec;
  fs::path target;
  do {
    char name[32];
    std::snprintf(name, sizeof name, "zz_%s_%05d", kind, ++serial);
    target = root / (name + ext);
  } while (fs::exists(target, ec));
  return target;
}

std::string rollUrlOf(const fs::path& root, const fs::path& target) {
  std::string url;
  // Reading the folder again yields the very string that assetForURL() compares with, so the URL
  // format stays in assetsIn() alone. The URL is empty when the target is not listed.
  for (const auto& a : assetsIn(root, "")) {
    if (a->path() == target) url = a->url();
  }
  return url;
}

// Stores the bytes as a new picture after the ones in the saved photos and
// answers its URL, or the error.
void saveToRoll(const std::string& bytes, const std::string& ext, const AssetsLibrary::WriteDone& done) {
  auto fail = [&](MediaError e) {
    // The error is a local object: the callback must copy what it wants to keep, as the pointer
    // ends with the call.
    if (done) done("", &e);
  };
  if (!accessAllowed()) return fail(deniedError());
  fs::path root = AssetsLibrary::libraryFolder();
  std::error_code ec;
  // The bytes are decoded only as a test, before a file is made, so that data which is no picture
  // does not enter the library.
  if (root.empty() || !fs::is_directory(root, ec) || !Image::decode(bytes)) {
    return fail(MediaError{kAssetsLibraryErrorDomain, kAssetsLibraryWriteFailedError, "Write failed"});
  }
  const fs::path target = newRollFile(root, "saved", ext);
  {
    std::ofstream out(target, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      // When the stream reports a failure, the partial file goes, or the next read would list it
      // as a picture. It is closed first because some systems do not delete an open file.
      out.close();
      fs::remove(target, ec);
      return fail(MediaError{kAssetsLibraryErrorDomain, kAssetsLibraryWriteFailedError, "Write failed"});
    }
  }
  if (done) done(rollUrlOf(root, target), nullptr);
}
}  // namespace

void AssetsLibrary::writeImageFileToSavedPhotosAlbum(const fs::path& file, WriteDone done) {
  RunLoop::main().post([file, done = std::move(done)] {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // The file's bytes are stored as they are, not encoded again, so a GIF keeps its frames.
    saveToRoll(bytes.str(), lower(file.extension().string()), done);
  });
}

bool AssetsLibrary::videoAtPathIsCompatibleWithSavedPhotosAlbum(const fs::path& file) {
  std::error_code ec;
  // Judged by the extension and by being a regular file; the contents are not looked at.
  return kindOf(file) == AssetType::Video && fs::is_regular_file(file, ec);
}

void AssetsLibrary::writeVideoAtPathToSavedPhotosAlbum(const fs::path& file, WriteDone done) {
  RunLoop::main().post([file, done = std::move(done)] {
    auto fail = [&] {
      MediaError e{kAssetsLibraryErrorDomain, kAssetsLibraryWriteFailedError, "Write failed"};
      if (done) done("", &e);
    };
    if (!accessAllowed()) {
      MediaError e = deniedError();
      if (done) done("", &e);
      return;
    }
    fs::path root = AssetsLibrary::libraryFolder();
    std::error_code ec;
    // Checks the file itself, so a caller need not have asked for compatibility first, and a file
    // that vanished before this task ran is caught.
    if (root.empty() || !fs::is_directory(root, ec) || !videoAtPathIsCompatibleWithSavedPhotosAlbum(file)) return fail();
    const fs::path target = newRollFile(root, "video", lower(file.extension().string()));
    // Without an overwrite option copy_file() reports an error if the target exists, so it does
    // not replace a file that appeared after the name was chosen.
    fs::copy_file(file, target, ec);
    if (ec) return fail();
    if (done) done(rollUrlOf(root, target), nullptr);
  });
}

void AssetsLibrary::writeImageToSavedPhotosAlbum(ImagePtr image, WriteDone done) {
  RunLoop::main().post([image = std::move(image), done = std::move(done)] {
    auto png = image ? image->pngData() : std::nullopt;
    // A null image or a failed encoding goes on as an empty string, which saveToRoll() puts
    // through the same checks as other bytes, access first.
    saveToRoll(png ? *png : std::string(), ".png", done);
  });
}

}  // namespace platform::ui
