#include "FileAssistant/trevik_photo.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/atomic_file.h"
#include "platform/bundle.h"
#include "platform/dispatch_queue.h"
#include "platform/run_loop.h"
#include "platform/url_cache.h"
#include "platform/ui/application.h"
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
  void async(std::function<void()> fn) {
    size_t lane = 0;
    for (size_t i = 1; i < kLanes; ++i) {
      if (pending_[i].load() < pending_[lane].load()) lane = i;
    }
    ++pending_[lane];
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

}  // namespace

TrevikPhoto::TrevikPhoto(bool network, std::string thumb, std::string full, TrevikPhotoDelegate* d)
    : delegate(d), use_network_(network) {
  thumb_.source = std::move(thumb);
  full_.source = std::move(full);
}

TrevikPhoto::~TrevikPhoto() {
  for (Size_* s : {&thumb_, &full_}) {
    if (s->running) *s->running = true;
  }
}

std::shared_ptr<TrevikPhoto> TrevikPhoto::initWithThumbnailUrlFullsizeUrl(std::string thumbUrl, std::string fullsizeUrl,
                                                                          TrevikPhotoDelegate* delegate) {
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

Size TrevikPhoto::cachedSizeFor(Size picture) {
  const double longer = std::max(picture.width, picture.height);
  if (longer <= kLongestCachedSide || longer <= 0) return picture;
  const double k = kLongestCachedSide / longer;
  return Size{picture.width * k, picture.height * k};
}

ImagePtr TrevikPhoto::localImage(bool full) {
  Size_& s = full ? full_ : thumb_;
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
  if (s.running) *s.running = true;
  s.running.reset();
  s.loading = false;
  s.loaded = false;
  s.image.reset();
  if (full) full_data_.clear();
  networkIndicator();
}

void TrevikPhoto::networkIndicator() {
  if (!thumb_.loading && !full_.loading) Application::shared().networkActivityIndicatorVisible = false;
}

void TrevikPhoto::load(bool full) {
  Size_& s = full ? full_ : thumb_;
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
    platform::RunLoop::main().post([weak, full, image] {
      auto self = weak.lock();
      if (!self) return;
      Size_& s = full ? self->full_ : self->thumb_;
      if (!s.loading) return;  // unloaded meanwhile
      s.image = image;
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
    auto body = std::make_shared<std::string>();
    // A picture past its kind's bound is dropped at once and fails; the
    // kind's whole time (else the stall time-out) bounds the transfer.
    const util::FetchLimit& bound =
        util::fetchLimit(full ? util::FetchKind::kChatPicture : util::FetchKind::kChatThumbnail);
    const int wholeSeconds = bound.maxSeconds > 0 ? bound.maxSeconds : kTimeoutSeconds;
    bool over = false;
    auto fetch = [&](const std::function<bool(int, int64_t)>& onResponse,
                     const std::function<bool(const char*, size_t)>& onData) {
      if (!cachedAnswer) {
        util::HttpStreamResult answer = util::httpStream(url, kTimeoutSeconds, onResponse, onData, wholeSeconds);
        if (answer.answered && !*stop) {
          platform::URLCache::sharedURLCache().storeCachedResponse(url, {answer.status, *body});
        }
        return answer;
      }
      util::HttpStreamResult answer;
      answer.answered = true;
      answer.status = cachedAnswer->status;
      const std::string& bytes = cachedAnswer->body;
      if (onResponse(answer.status, static_cast<int64_t>(bytes.size())) && !bytes.empty()) {
        onData(bytes.data(), bytes.size());
      }
      return answer;
    };
    util::HttpStreamResult result = fetch(
        [&](int status, int64_t expected) {
          onMain([status, expected, full](TrevikPhoto& self) {
            Size_& live = full ? self.full_ : self.thumb_;
            live.status = status;
            LogUtil::debug("[response statusCode]----------" + std::to_string(status));
            Application::shared().networkActivityIndicatorVisible = true;
            if (!full) return;
            self.full_data_.clear();
            self.expected_content_length_ = static_cast<int32_t>(expected);
            if (self.delegate) self.delegate->galleryPhotoDidReceiveResponse(self, status, self.expected_content_length_);
          });
          return !*stop;
        },
        [&](const char* data, size_t size) {
          if (size > bound.maxBytes - std::min(bound.maxBytes, body->size())) {
            over = true;
            std::string().swap(*body);
            return false;
          }
          body->append(data, size);
          if (full) {
            const auto received = static_cast<int32_t>(body->size());
            onMain([received](TrevikPhoto& self) {
              self.current_content_length_ = received;
              if (self.delegate) self.delegate->galleryPhotoDidReceiveDataCurrentContentLength(self, received);
            });
          }
          return !*stop;
        });
    if (*stop) return;
    if (!result.answered || over) {
      const std::string error =
          over ? "the picture passes its bound of " + std::to_string(bound.maxBytes) + " bytes" : result.error;
      onMain([full, error](TrevikPhoto& self) {
        self.unload(full);
        if (self.delegate) self.delegate->galleryPhotoDidFailWithError(self, &error);
      });
      return;
    }
    if (!full) {
      // Only a picture is kept: an error page stored under the thumbnail's
      // name would pass for a fetched thumbnail, and the chat's row would
      // never ask for it again.
      ImagePtr image = Image::decode(*body);
      if (image && !platform::writeFileAtomically(target, *body)) LogUtil::debug("保存失败");
      onMain([image](TrevikPhoto& self) {
        self.thumb_.loading = false;
        self.thumb_.loaded = true;
        self.thumb_.image = image;
        self.thumb_.running.reset();
        self.networkIndicator();
        if (self.delegate) self.delegate->galleryPhotoDidLoadThumbnail(self, image);
      });
      return;
    }
    if (result.status != 200) {
      onMain([](TrevikPhoto& self) {
        self.unload(true);
        if (self.delegate) self.delegate->galleryPhotoDidFailWithError(self, nullptr);
      });
      return;
    }
    ImagePtr image = Image::decode(*body);
    if (image) {
      ImagePtr cached = image;
      const Size limit = cachedSizeFor(image->size());
      if (limit.width > 0 && limit.height > 0 && limit != image->size()) {
        if (auto scaled = ImageUtil::scaledImageToSizeWithQuality(image, limit, 3)) cached = scaled;
      }
      auto jpeg = cached->jpegData(1.0);
      if (!jpeg || !platform::writeFileAtomically(target, *jpeg)) LogUtil::debug("保存失败");
    }
    onMain([image](TrevikPhoto& self) {
      self.full_.loading = false;
      self.full_.loaded = true;
      self.full_.image = image;
      self.full_.running.reset();
      self.full_data_.clear();
      self.networkIndicator();
      if (!self.delegate) return;
      self.delegate->galleryPhotoDidFinishLoadingData(self);
      if (self.delegate) self.delegate->galleryPhotoDidLoadFullsize(self, image);
    });
  });
}

}  // namespace fileassistant
