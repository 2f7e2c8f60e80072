// Loads one picture of the picture viewer in two sizes, a thumbnail and the
// full size, from two local files or from two URLs of the file service.
// Network pictures are cached in the user's receive folder under names made
// from the file key in the URL ("%@.png" full size, re-encoded as JPEG with
// its longer side at most 1280; "small%@.png" thumbnail, the bytes as they
// came), the names the chat uses for its picture messages. Each step is
// reported to the delegate on the main loop.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/image.h"

namespace fileassistant {

class TrevikPhoto;

// Every notice is optional.
class TrevikPhotoDelegate {
 public:
  virtual ~TrevikPhotoDelegate() = default;
  virtual void galleryPhotoDidLoadThumbnail(TrevikPhoto&, const platform::ui::ImagePtr&) {}
  virtual void galleryPhotoDidLoadFullsize(TrevikPhoto&, const platform::ui::ImagePtr&) {}
  virtual void galleryPhotoWillLoadThumbnailFromUrl(TrevikPhoto&, const std::string&) {}
  virtual void galleryPhotoWillLoadFullsizeFromUrl(TrevikPhoto&, const std::string&) {}
  virtual void galleryPhotoWillLoadThumbnailFromPath(TrevikPhoto&, const std::string&) {}
  virtual void galleryPhotoWillLoadFullsizeFromPath(TrevikPhoto&, const std::string&) {}
  // The full size's answer: its status and expected length.
  virtual void galleryPhotoDidReceiveResponse(TrevikPhoto&, int /*status*/, int32_t /*expectedLength*/) {}
  virtual void galleryPhotoDidReceiveDataCurrentContentLength(TrevikPhoto&, int32_t) {}
  virtual void galleryPhotoDidFinishLoadingData(TrevikPhoto&) {}
  // error: none for an answer with a bad status.
  virtual void galleryPhotoDidFailWithError(TrevikPhoto&, const std::string* error) { (void)error; }
};

class TrevikPhoto : public std::enable_shared_from_this<TrevikPhoto> {
 public:
  static constexpr int kTimeoutSeconds = 60;
  // The shared URL cache's memory, set at every network load.
  static constexpr size_t kURLCacheMemoryCapacity = 1024 * 1024;

  static std::shared_ptr<TrevikPhoto> initWithThumbnailUrlFullsizeUrl(std::string thumbUrl, std::string fullsizeUrl,
                                                                      TrevikPhotoDelegate* delegate);
  static std::shared_ptr<TrevikPhoto> initWithThumbnailPathFullsizePath(std::string thumbPath,
                                                                        std::string fullsizePath,
                                                                        TrevikPhotoDelegate* delegate);
  ~TrevikPhoto();

  // The cached picture of that size, or none; fills the image without
  // changing the loading state.
  platform::ui::ImagePtr getLocalThumbImage();
  platform::ui::ImagePtr getLocalFullImage();
  // Start a load; nothing while that size loads or has loaded.
  void loadThumbnail();
  void loadFullsize();
  // Back to idle: the running download stopped, the image let go.
  void unloadThumbnail();
  void unloadFullsize();

  bool isThumbLoading() const { return thumb_.loading; }
  bool hasThumbLoaded() const { return thumb_.loaded; }
  bool isFullsizeLoading() const { return full_.loading; }
  bool hasFullsizeLoaded() const { return full_.loaded; }
  const platform::ui::ImagePtr& thumbnail() const { return thumb_.image; }
  const platform::ui::ImagePtr& fullsize() const { return full_.image; }
  int thumbConnectionResponseStatusCode() const { return thumb_.status; }
  int fullsizeConnectionResponseStatusCode() const { return full_.status; }
  bool useNetwork() const { return use_network_; }

  std::atomic<uint32_t> tag{0};
  TrevikPhotoDelegate* delegate = nullptr;  // not owned

  // The receive folder's file for a URL's key (small: the thumbnail's).
  static std::string cachePathForUrl(const std::string& url, bool small);
  // The size the full size is cached at (the longer side at most 1280).
  static platform::ui::Size cachedSizeFor(platform::ui::Size picture);

 private:
  struct Size_ {
    bool loading = false;
    bool loaded = false;
    std::string source;     // URL or path
    std::string cacheName;  // made once
    platform::ui::ImagePtr image;
    int status = 0;
    std::shared_ptr<std::atomic<bool>> running;  // the live download's stop flag
  };
  TrevikPhoto(bool network, std::string thumb, std::string full, TrevikPhotoDelegate* delegate);
  void load(bool full);
  void unload(bool full);
  platform::ui::ImagePtr localImage(bool full);
  // Fetches the picture (or replays the cached answer) on a download lane,
  // keeps it in the receive folder, and answers through the steps below on
  // the main loop while this download is still the live one.
  void download(bool full);
  void responseArrived(bool full, int status, int64_t expected);
  void bytesArrived(int32_t received);
  void downloadFailed(bool full, const std::string* error);
  void thumbnailDownloaded(const platform::ui::ImagePtr& image);
  void fullsizeDownloaded(const platform::ui::ImagePtr& image);
  void readFile(bool full);
  void networkIndicator();

  const bool use_network_;
  Size_ thumb_;
  Size_ full_;
  std::string full_data_;
  int32_t expected_content_length_ = 0;
  int32_t current_content_length_ = 0;
};

}  // namespace fileassistant
