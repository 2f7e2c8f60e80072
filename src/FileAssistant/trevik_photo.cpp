/*
 * Takes each size of a picture through load, keep and unload. load() hands a path to readFile()
 * and a URL to download(); both do the slow work on background queues and post the outcome to the
 * main loop, where the Size_ state changes and the delegate is told. Background jobs hold the
 * photo only weakly, and a download also shares a stop flag with it, so answers that come after an
 * unload or the photo's end are dropped. thumb_ and full_ have no lock, so loading, unloading and
 * the local getters belong on the main loop.
 */
#include "FileAssistant/trevik_photo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/ui/application.h"
#include "platform/url_cache.h"
#include "util/LogUtil.h"
#include "util/StringUtil.h"
#include "util/http_fetch.h"
#include "util/http_stream.h"
#include "util/safe_path.h"
#include "util/ui/ImageUtil.h"

using namespace platform::ui;
namespace fs = std::filesystem;

namespace fileassistant {

namespace {

constexpr double kLongestCachedSide = 1280;

// Every viewer's downloads go on a few lanes of their own, each download to
// the lane with the least work queued, and the local file reads on another
// queue: a fast pager queues them, it never starts a thread per picture, and
// one stalled picture (up to a minute before its time-out) holds up only
// its own lane.
class DownloadLanes {
 public:
  static constexpr size_t kLanes = 4;
  DownloadLanes() {
    for (size_t i = 0; i < kLanes; ++i) {
      lanes_[i] = std::make_unique<platform::SerialQueue>("gallery downloads " + std::to_string(i));
    }
  }
  // Picks the lane with the lowest count; a tie keeps the lower index, so counts of 2, 1, 1, 3
  // choose lane 1. The counts are read one after another while jobs finish, so the choice can be
  // slightly stale, which costs waiting time and nothing else.
  void async(std::function<void()> fn) {
    size_t lane = 0;
    for (size_t i = 1; i < kLanes; ++i) {
      if (pending_[i].load() < pending_[lane].load()) lane = i;
    }
    // Counted before the job is queued, so the job's own decrement can't come first. The count
    // covers the running job as well as the waiting ones.
    ++pending_[lane];
    // The bare `this` stays valid because galleryDownloads() never deletes its lanes.
    lanes_[lane]->async([this, lane, fn = std::move(fn)] {
      fn();
      --pending_[lane];
    });
  }

 private:
  std::array<std::unique_ptr<platform::SerialQueue>, kLanes> lanes_;
  std::array<std::atomic<int>, kLanes> pending_{};
};

DownloadLanes& galleryDownloads() {
  static auto* lanes = new DownloadLanes();  // outlives the screens
  return *lanes;
}
platform::SerialQueue& galleryFileReads() {
  static auto* queue = new platform::SerialQueue("gallery file reads");
  return *queue;
}

// A picture's answer: fetched, or replayed from the shared cache.
struct FetchedPicture {
  util::HttpStreamResult result;
  std::string body;
  bool over = false;  // past its kind's bound: dropped, and a failure
};

// Fetches the picture, or replays the answer the cache holds; stops once
// `stop` is set. `onResponse` hears the status and the expected length,
// `onReceived` the count of bytes received so far.
FetchedPicture fetchPicture(const std::string& url, const std::optional<platform::CachedURLResponse>& cachedAnswer,
                            const util::FetchLimit& bound, const std::atomic<bool>& stop,
                            const std::function<void(int, int64_t)>& onResponse,
                            const std::function<void(size_t)>& onReceived) {
  FetchedPicture fetched;
  auto response = [&](int status, int64_t expected) {
    onResponse(status, expected);
    return !stop;
  };
  // A picture past its kind's bound is dropped at once and fails.
  auto data = [&](const char* bytes, size_t size) {
    // Compares the chunk with the room left, which the inner min keeps from wrapping below zero.
    // With a bound of 100 and 90 bytes held the room is 10: a chunk of 10 still fits, one of 20 is
    // over.
    if (size > bound.maxBytes - std::min(bound.maxBytes, fetched.body.size())) {
      fetched.over = true;
      // The swap gives the memory back at once, where clear() may keep the capacity.
      std::string().swap(fetched.body);
      return false;
    }
    fetched.body.append(bytes, size);
    onReceived(fetched.body.size());
    return !stop;
  };
  if (!cachedAnswer) {
    // The kind's whole time (else the stall time-out) bounds the transfer.
    const int wholeSeconds = bound.maxSeconds > 0 ? bound.maxSeconds : TrevikPhoto::kTimeoutSeconds;
    fetched.result = util::httpStream(url, TrevikPhoto::kTimeoutSeconds, response, data, wholeSeconds);
    if (fetched.result.answered && !stop) {
      platform::URLCache::sharedURLCache().storeCachedResponse(url, {fetched.result.status, fetched.body});
    }
    return fetched;
  }
  // A cached answer runs through the same two callbacks as a network one, so the bound, the stop
  // flag and the progress notices work alike. The body arrives as a single chunk, and an empty
  // body makes no data call.
  fetched.result.answered = true;
  fetched.result.status = cachedAnswer->status;
  const std::string& bytes = cachedAnswer->body;
  if (response(fetched.result.status, static_cast<int64_t>(bytes.size())) && !bytes.empty()) {
    data(bytes.data(), bytes.size());
  }
  return fetched;
}

// Only a picture is kept: an error page stored under the thumbnail's name
// would pass for a fetched thumbnail, and the chat's row would never ask
// for it again.
ImagePtr keepThumbnail(const fs::path& target, const std::string& body) {
  ImagePtr image = Image::decode(body);
  // A failed write is only logged: the decoded picture is still returned and can be shown from
  // memory.
  if (image && !platform::writeFileAtomically(target, body)) LogUtil::debug("保存失败");
  return image;
}

// The full size, kept as JPEG at its cached size.
ImagePtr keepFullsize(const fs::path& target, const std::string& body) {
  ImagePtr image = Image::decode(body);
  if (image) {
    ImagePtr cached = image;
    const Size limit = TrevikPhoto::cachedSizeFor(image->size());
    if (limit.width > 0 && limit.height > 0 && limit != image->size()) {
      // When scaling yields nothing, the picture is written at its own size instead.
      if (auto scaled = ImageUtil::scaledImageToSizeWithQuality(image, limit, 3)) cached = scaled;
    }
    auto jpeg = cached->jpegData(1.0);
    if (!jpeg || !platform::writeFileAtomically(target, *jpeg)) LogUtil::debug("保存失败");
  }
  // The caller gets the picture as decoded; only the file holds the reduced one, so a later
  // localImage() may return fewer pixels than the first showing.
  return image;
}

}  // namespace

TrevikPhoto::TrevikPhoto(bool network, std::string thumb, std::string full, TrevikPhotoDelegate* d)
    : delegate(d), use_network_(network) {
  thumb_.source = std::move(thumb);
  full_.source = std::move(full);
}

TrevikPhoto::~TrevikPhoto() {
  // A queued download then returns before its request, and a running one is told to stop at its
  // next callback.
  for (Size_* s : {&thumb_, &full_}) {
    if (s->running) *s->running = true;
  }
}

std::shared_ptr<TrevikPhoto> TrevikPhoto::initWithThumbnailUrlFullsizeUrl(std::string thumbUrl, std::string fullsizeUrl,
                                                                          TrevikPhotoDelegate* delegate) {
  // The photo must be owned by a shared_ptr: readFile() and download() take weak_from_this(), and
  // without an owner their answers would find no photo and be dropped.
  return std::shared_ptr<TrevikPhoto>(new TrevikPhoto(true, std::move(thumbUrl), std::move(fullsizeUrl), delegate));
}

std::shared_ptr<TrevikPhoto> TrevikPhoto::initWithThumbnailPathFullsizePath(std::string thumbPath,
                                                                            std::string fullsizePath,
                                                                            TrevikPhotoDelegate* delegate) {
  return std::shared_ptr<TrevikPhoto>(new TrevikPhoto(false, std::move(thumbPath), std::move(fullsizePath), delegate));
}

std::string TrevikPhoto::cachePathForUrl(const std::string& url, bool small) {
  // The key comes from the service: made a plain file name before it names
  // a file.
  const std::string key = util::safeFileComponent(StringUtil::getKeyStrOfPicUrl(url));
  return (fs::path(StringUtil::newRcvFilePath()) / ((small ? "small" : "") + key + ".png")).string();
}

// Scales both sides by one factor, so the proportions stay: 2560x1920 gives k = 0.5 and 1280x960.
// A picture within the limit comes back unchanged, which makes keepFullsize() skip the scaling.
Size TrevikPhoto::cachedSizeFor(Size picture) {
  const double longer = std::max(picture.width, picture.height);
  if (longer <= kLongestCachedSide || longer <= 0) return picture;
  const double k = kLongestCachedSide / longer;
  return Size{picture.width * k, picture.height * k};
}

ImagePtr TrevikPhoto::localImage(bool full) {
  Size_& s = full ? full_ : thumb_;
  // Only the file name is kept; the folder is asked for again at each use. use_network_ plays no
  // part here, so a photo made from paths is looked up in the receive folder too, not at its
  // source path.
  if (s.cacheName.empty()) s.cacheName = fs::path(cachePathForUrl(s.source, !full)).filename().string();
  if (!s.image) {
    const fs::path file = fs::path(StringUtil::newRcvFilePath()) / s.cacheName;
    std::error_code ec;
    if (fs::is_regular_file(file, ec)) s.image = Image::fromFile(file);
  }
  return s.image;
}

ImagePtr TrevikPhoto::getLocalThumbImage() { return localImage(false); }
ImagePtr TrevikPhoto::getLocalFullImage() { return localImage(true); }

void TrevikPhoto::loadThumbnail() { load(false); }
void TrevikPhoto::loadFullsize() { load(true); }
void TrevikPhoto::unloadThumbnail() { unload(false); }
void TrevikPhoto::unloadFullsize() { unload(true); }

void TrevikPhoto::unload(bool full) {
  Size_& s = full ? full_ : thumb_;
  // The job shares the flag, so it still sees the stop after our pointer is reset. A file read has
  // no flag; clearing `loading` is what makes its answer drop out.
  if (s.running) *s.running = true;
  s.running.reset();
  s.loading = false;
  s.loaded = false;
  s.image.reset();
  if (full) full_data_.clear();
  networkIndicator();
}

void TrevikPhoto::networkIndicator() {
  // Only ever switches the indicator off, once neither size is loading; responseArrived() switches
  // it on.
  if (!thumb_.loading && !full_.loading) Application::shared().networkActivityIndicatorVisible = false;
}

void TrevikPhoto::load(bool full) {
  Size_& s = full ? full_ : thumb_;
  // A load that ended without an image also counts as loaded, so a new attempt needs an unload
  // first.
  if (s.loading || s.loaded) return;
  if (!use_network_) {
    if (delegate) {
      if (full) {
        delegate->galleryPhotoWillLoadFullsizeFromPath(*this, s.source);
      } else {
        delegate->galleryPhotoWillLoadThumbnailFromPath(*this, s.source);
      }
    }
    s.loading = true;
    readFile(full);
    return;
  }
  if (s.cacheName.empty()) s.cacheName = fs::path(cachePathForUrl(s.source, !full)).filename().string();
  if (delegate) {
    if (full) {
      // The delegate may start the thumbnail from inside this notice, as the viewer does; each
      // size has its own state, so the nested load() doesn't disturb this one.
      delegate->galleryPhotoWillLoadFullsizeFromUrl(*this, s.source);
    } else {
      delegate->galleryPhotoWillLoadThumbnailFromUrl(*this, s.source);
    }
  }
  s.loading = true;
  if (full) LogUtil::debug("_fullsizeUrl---------" + util::urlWithoutQuery(s.source));
  download(full);
}

void TrevikPhoto::readFile(bool full) {
  std::weak_ptr<TrevikPhoto> weak = weak_from_this();
  const std::string path = (full ? full_ : thumb_).source;
  galleryFileReads().async([weak, full, path] {
    // The path itself, else the same path inside the application bundle.
    std::error_code ec;
    fs::path file = path;
    if (path.empty() || !fs::is_regular_file(file, ec)) file = platform::Bundle::main().resourcePath() / path;
    ImagePtr image = path.empty() ? nullptr : Image::fromFile(file);
    // Reading and decoding are over by now, so the main loop only takes the finished image.
    platform::RunLoop::main().post([weak, full, image] {
      auto self = weak.lock();
      if (!self) return;
      Size_& s = full ? self->full_ : self->thumb_;
      if (!s.loading) return;  // unloaded meanwhile
      s.image = image;
      // A file that can't be read ends here as well, as loaded with a null image; this path sends
      // no failure notice.
      s.loaded = true;
      s.loading = false;
      if (!self->delegate) return;
      if (full) {
        self->delegate->galleryPhotoDidLoadFullsize(*self, image);
      } else {
        self->delegate->galleryPhotoDidLoadThumbnail(*self, image);
      }
    });
  });
}

void TrevikPhoto::download(bool full) {
  Size_& s = full ? full_ : thumb_;
  // A new flag for each download serves as its identity too: onMain compares the pointers, so an
  // earlier download can't answer for a later one of the same size. load() must have set cacheName
  // before this point.
  auto stop = std::make_shared<std::atomic<bool>>(false);
  s.running = stop;
  std::weak_ptr<TrevikPhoto> weak = weak_from_this();
  const std::string url = s.source;
  const fs::path target = fs::path(StringUtil::newRcvFilePath()) / s.cacheName;
  // Answers on the main loop while this very download is still the live one.
  auto onMain = [weak, stop, full](std::function<void(TrevikPhoto&)> fn) {
    platform::RunLoop::main().post([weak, stop, full, fn = std::move(fn)] {
      auto self = weak.lock();
      if (!self || *stop) return;
      Size_& live = full ? self->full_ : self->thumb_;
      if (live.running != stop) return;
      fn(*self);
    });
  };
  // The shared cache keeps the answers in memory; one it holds is served
  // from there without a request.
  platform::URLCache& urlCache = platform::URLCache::sharedURLCache();
  urlCache.setMemoryCapacity(kURLCacheMemoryCapacity);
  std::optional<platform::CachedURLResponse> cachedAnswer = urlCache.cachedResponseForRequest(url);
  if (cachedAnswer) LogUtil::debug("如果有缓存输出，从缓存中获取数据");
  galleryDownloads().async([url, full, stop, onMain, target, cachedAnswer] {
    if (*stop) return;
    const util::FetchLimit& bound =
        util::fetchLimit(full ? util::FetchKind::kChatPicture : util::FetchKind::kChatThumbnail);
    FetchedPicture fetched = fetchPicture(
        url, cachedAnswer, bound, *stop,
        [&](int status, int64_t expected) {
          onMain([status, expected, full](TrevikPhoto& self) { self.responseArrived(full, status, expected); });
        },
        [&](size_t size) {
          // bytesArrived() has no size argument and serves the full size alone, so thumbnails
          // report no progress.
          if (!full) return;
          const auto received = static_cast<int32_t>(size);
          onMain([received](TrevikPhoto& self) { self.bytesArrived(received); });
        });
    // Checked before the result is judged, so a download stopped by unload() isn't reported as
    // failed.
    if (*stop) return;
    if (!fetched.result.answered || fetched.over) {
      const std::string error = fetched.over ? "the picture passes its bound of " + std::to_string(bound.maxBytes) + " bytes"
                                             : fetched.result.error;
      // The pointer leads to this closure's own string and is good only during the notice; a
      // delegate that wants the text later must copy it.
      onMain([full, error](TrevikPhoto& self) { self.downloadFailed(full, &error); });
      return;
    }
    if (!full) {
      // The status isn't tested for a thumbnail: decoding decides, and an error page ends as
      // loaded with a null image.
      ImagePtr image = keepThumbnail(target, fetched.body);
      onMain([image](TrevikPhoto& self) { self.thumbnailDownloaded(image); });
      return;
    }
    // Any other status fails, even with a body that would decode, and nothing is written to the
    // receive folder.
    if (fetched.result.status != 200) {
      onMain([](TrevikPhoto& self) { self.downloadFailed(true, nullptr); });
      return;
    }
    ImagePtr image = keepFullsize(target, fetched.body);
    onMain([image](TrevikPhoto& self) { self.fullsizeDownloaded(image); });
  });
}

void TrevikPhoto::responseArrived(bool full, int status, int64_t expected) {
  Size_& live = full ? full_ : thumb_;
  live.status = status;
  LogUtil::debug("[response statusCode]----------" + std::to_string(status));
  Application::shared().networkActivityIndicatorVisible = true;
  if (!full) return;
  full_data_.clear();
  expected_content_length_ = static_cast<int32_t>(expected);
  if (delegate) delegate->galleryPhotoDidReceiveResponse(*this, status, expected_content_length_);
}

void TrevikPhoto::bytesArrived(int32_t received) {
  // The value is the total so far, not the last chunk, so it replaces the old one.
  current_content_length_ = received;
  if (delegate) delegate->galleryPhotoDidReceiveDataCurrentContentLength(*this, received);
}

void TrevikPhoto::downloadFailed(bool full, const std::string* error) {
  // Back to idle before the notice, so the delegate may start the same load again from inside it.
  // The status survives the unload and can still be read.
  unload(full);
  if (delegate) delegate->galleryPhotoDidFailWithError(*this, error);
}

void TrevikPhoto::thumbnailDownloaded(const ImagePtr& image) {
  thumb_.loading = false;
  thumb_.loaded = true;
  thumb_.image = image;
  thumb_.running.reset();
  networkIndicator();
  if (delegate) delegate->galleryPhotoDidLoadThumbnail(*this, image);
}

void TrevikPhoto::fullsizeDownloaded(const ImagePtr& image) {
  full_.loading = false;
  full_.loaded = true;
  full_.image = image;
  full_.running.reset();
  full_data_.clear();
  networkIndicator();
  if (!delegate) return;
  // This notice must come first: the viewer hides its progress and thumbnail parts here, and the
  // next notice may show the thumbnail view again with a placeholder.
  delegate->galleryPhotoDidFinishLoadingData(*this);
  // The delegate is tested again because the notice before may have cleared it.
  if (delegate) delegate->galleryPhotoDidLoadFullsize(*this, image);
}

}  // namespace fileassistant
