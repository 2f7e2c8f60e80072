// The shared image downloader: pictures named by http(s) addresses, kept in
// a memory cache bounded by bytes (least recently used out) and a disk cache
// of the downloaded bytes in the user's caches folder (private files, a size
// bound, oldest out; an entry that no longer decodes counts as a miss).
// One address is fetched once however many callers ask while it runs; at
// most `workers` fetches run at a time; decoding happens on worker threads
// and every completion runs on the main run loop (a memory hit asked for on
// the main thread completes at once).
//
// The bytes come from a fetcher that the application installs (the portal's
// HTTP stack); without one every fetch fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/image.h"
#include "platform/ui/screen.h"

namespace platform::ui {

// Limits of the shared downloader.
inline constexpr size_t kWebImageMemoryLimitBytes = 48u << 20;
inline constexpr uintmax_t kWebImageDiskLimitBytes = 128u << 20;
inline constexpr size_t kWebImageMaxPictureBytes = 8u << 20;
inline constexpr int kWebImageWorkers = 4;
inline constexpr double kWebImageTimeoutSeconds = 20;

enum class WebImageCacheType { None, Memory, Disk };

struct WebImageOptions {
  // Fetch again although a copy is cached, and replace the cached copy
  // with what arrives (the cached copy stays when the fetch fails).
  bool refreshCached = false;
};

// `image` is empty on failure, with `error` saying why.
using WebImageCompletion =
    std::function<void(ImagePtr image, WebImageCacheType from, const std::string& error)>;

class WebImageManager {
 public:
  struct Config {
    size_t memoryLimitBytes = kWebImageMemoryLimitBytes;
    uintmax_t diskLimitBytes = kWebImageDiskLimitBytes;
    size_t maxPictureBytes = kWebImageMaxPictureBytes;
    int workers = kWebImageWorkers;
    double timeoutSeconds = kWebImageTimeoutSeconds;
    double scale = Screen::scale();    // pixels per point of decoded pictures
    std::filesystem::path diskFolder;  // empty: <caches>/WebImageCache
  };

  // One fetch's answer; nothing when no answer came.
  struct FetchAnswer {
    long status = 0;
    std::string body;
    // The answer grew over the bound and was not read to its end.
    bool overBound = false;
  };
  // Fetches one address; `done` may be called on any thread, once.
  using Fetcher = std::function<void(const std::string& url, double timeoutSeconds, size_t maxBytes,
                                     std::function<void(std::optional<FetchAnswer>)> done)>;

  explicit WebImageManager(Config config);
  ~WebImageManager();
  WebImageManager(const WebImageManager&) = delete;
  WebImageManager& operator=(const WebImageManager&) = delete;

  // The application's downloader (made on first use with the default
  // limits, its disk cache in the caches folder; made again when the home
  // folder changed, and then the old one's callers are not called).
  static WebImageManager& shared();
  // Makes the shared downloader again (after the home folder changed, in
  // tests); callers of the old one are never called.
  static void resetShared();
  // The fetcher of every downloader that has none of its own.
  static void setFetcher(Fetcher fetcher);
  static Fetcher fetcher();
  void setOwnFetcher(Fetcher fetcher);

  // Asks for the picture at `url`; the completion runs on the main run loop.
  // Answers a token for cancelOperation (0 when it completed at once).
  uint64_t downloadWithURL(const std::string& url, WebImageOptions options, WebImageCompletion completion);
  // The completion of the token is not called (the fetch goes on for others).
  void cancelOperation(uint64_t token);

  // Only http and https addresses with a host are fetched.
  static bool isFetchableURL(const std::string& url);

  ImagePtr imageFromMemoryCache(const std::string& url);
  // Decodes the disk entry on the calling thread; nothing on a miss or a
  // corrupt entry (which is removed).
  ImagePtr imageFromDiskCache(const std::string& url);
  void storeImage(const std::string& url, const std::string& bytes);
  void clearMemory();
  void clearDisk();
  std::filesystem::path diskFolder() const;

  struct Stats {
    uint64_t fetchesStarted = 0;
    uint64_t memoryHits = 0;
    uint64_t diskHits = 0;
    size_t memoryBytes = 0;
    int maxFetchesAtOnce = 0;
  };
  Stats stats() const;

  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform::ui
