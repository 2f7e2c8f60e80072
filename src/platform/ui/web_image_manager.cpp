/*
 * Answers a request from the memory cache when it can, and otherwise joins it to the one task for
 * its address. A new task goes to a worker, which tries the disk, then takes or waits for a fetch
 * slot, decodes the answer, fills both caches and posts the completions. The task stays in the
 * table until finish removes it, which is what lets later callers join. One mutex guards the
 * tasks, completions, slots and queue; fetchers and completions are called with it released. Work
 * handed to the queue and to fetchers holds the Impl weakly, so an answer arriving after the
 * manager is gone is dropped.
 */
#include "platform/ui/web_image_manager.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/debug_log.h"
#include "platform/dispatch_queue.h"
#include "platform/paths.h"
#include "platform/run_loop.h"
#include "platform/ui/web_image_cache.h"

namespace platform::ui {

namespace {

// The mutex and the fetcher are function-local statics, made on first use, so another file's
// static initialiser may install a fetcher early.
std::mutex& fetcherMutex() {
  static std::mutex m;
  return m;
}
WebImageManager::Fetcher& globalFetcher() {
  static WebImageManager::Fetcher f;
  return f;
}

// The address as a log line shows it: without its query.
std::string shownURL(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

// The last path component, the name a decoded picture carries.
std::string pictureNameOf(const std::string& url) {
  // The query goes first because it may hold slashes: "a/b.png?u=c/d" gives "b.png", not "d". A
  // path that ends in a slash gives an empty name.
  std::string path = shownURL(url);
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

struct WebImageManager::Impl : std::enable_shared_from_this<Impl> {
  // Members are initialised in the order they are declared, so config must stay above memory, disk
  // and ops, which read it.
  explicit Impl(Config c)
      : config(std::move(c)),
        memory(config.memoryLimitBytes),
        disk(config.diskFolder.empty() ? Paths::cachesFolder() / "WebImageCache" : config.diskFolder,
             config.diskLimitBytes),
        ops(std::make_unique<OperationQueue>(std::max(1, config.workers))) {}

  struct Task {
    // One token for each caller; three callers of one address leave three tokens here and cause
    // one lookup.
    std::vector<uint64_t> tokens;
    bool refresh = false;
    bool fetching = false;
  };

  Config config;
  WebImageMemoryCache memory;
  WebImageDiskCache disk;
  Fetcher ownFetcher;

  std::mutex mutex;
  std::unique_ptr<OperationQueue> ops;  // guarded by mutex (taken away on shutdown)
  std::unordered_map<std::string, Task> tasks;
  // A token that a task still lists but that has no entry here was cancelled.
  std::unordered_map<uint64_t, WebImageCompletion> completions;
  std::deque<std::string> waitingFetches;
  // Slots in use. Counted apart from the queue's workers, since a fetcher may return long before
  // its answer comes.
  int fetchesRunning = 0;
  // Starts at 1 because downloadWithURL answers 0 when there is nothing to cancel.
  uint64_t nextToken = 1;
  Stats stats;

  // Takes the mutex itself, so it must not be called with the mutex held. After shutdown has taken
  // the queue away, the work is dropped.
  void schedule(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mutex);
    if (ops) ops->addOperation(std::move(fn));
  }

  ImagePtr decode(const std::string& url, const std::string& bytes) const {
    auto decoded = Image::decode(bytes, config.scale);
    if (!decoded) return nullptr;
    auto named = std::const_pointer_cast<Image>(decoded);  // a new image, shared with no one yet
    named->name = pictureNameOf(url);
    return named;
  }

  // Runs on a worker: the disk first unless the task refreshes.
  void lookUp(const std::string& url) {
    bool refresh;
    {
      std::lock_guard<std::mutex> lock(mutex);
      refresh = tasks[url].refresh;
    }
    if (!refresh) {
      if (auto bytes = disk.read(url)) {
        if (auto image = decode(url, *bytes)) {
          memory.put(url, image);
          {
            std::lock_guard<std::mutex> lock(mutex);
            ++stats.diskHits;
          }
          finish(url, image, WebImageCacheType::Disk, "");
          return;
        }
        debugLog("image cache: corrupt entry for %s dropped", shownURL(url).c_str());
        disk.remove(url);
      }
    }
    // Reached on a refresh, a disk miss or an entry that did not decode. The task stays in the
    // table, so callers can still join it.
    queueFetch(url);
  }

  void queueFetch(const std::string& url) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      tasks[url].fetching = true;
      // With 4 workers, four fetches start and a fifth address waits in line. A setting of 0 or
      // less still allows one, or nothing would ever be fetched.
      if (fetchesRunning >= std::max(1, config.workers)) {
        waitingFetches.push_back(url);
        return;
      }
      ++fetchesRunning;
      ++stats.fetchesStarted;
      stats.maxFetchesAtOnce = std::max(stats.maxFetchesAtOnce, fetchesRunning);
    }
    startFetch(url);
  }

  // The caller must already have counted a slot for this address; fetched gives it back.
  void startFetch(const std::string& url) {
    // Works on a copy, so the global lock is not held during the call and a later setFetcher does
    // not disturb a fetch under way.
    Fetcher fetcher = ownFetcher;
    if (!fetcher) {
      std::lock_guard<std::mutex> lock(fetcherMutex());
      fetcher = globalFetcher();
    }
    std::weak_ptr<Impl> weak = weak_from_this();
    if (!fetcher) {
      // Goes through fetched like any other failure, so the slot is released and the callers hear
      // of it.
      fetched(url, std::nullopt);
      return;
    }
    fetcher(url, config.timeoutSeconds, config.maxPictureBytes,
            [weak, url](std::optional<FetchAnswer> answer) {
              auto self = weak.lock();
              if (!self) return;
              // The answer may come on any thread, even the main one, so decoding and disk writing
              // are moved to a worker. The lambda is mutable so that the body is moved on, not
              // copied.
              self->schedule([weak, url, answer = std::move(answer)]() mutable {
                if (auto s = weak.lock()) s->fetched(url, std::move(answer));
              });
            });
  }

  // Runs on a worker once a fetch ended.
  void fetched(const std::string& url, std::optional<FetchAnswer> answer) {
    ImagePtr image;
    std::string error;
    // The first test that fails names the error, and image stays empty unless the last one passes.
    // Status 299 is accepted and 300 is not; a body of exactly maxPictureBytes is accepted.
    if (!answer) {
      error = "no answer";
    } else if (answer->overBound) {
      error = "picture over the bound of " + std::to_string(config.maxPictureBytes) + " bytes, not read to its end";
    } else if (answer->status < 200 || answer->status >= 300) {
      error = "status " + std::to_string(answer->status);
    } else if (answer->body.size() > config.maxPictureBytes) {
      error = "picture of " + std::to_string(answer->body.size()) + " bytes is over the bound";
    } else if (!(image = decode(url, answer->body))) {
      error = "not a picture";
    }
    // The caches are filled before finish removes the task. The other way round, a request
    // arriving in between would find neither task nor copy and fetch again. A failure writes
    // nothing, so a failed refresh leaves the old copy.
    if (image) {
      disk.write(url, answer->body);
      memory.put(url, image);
    } else {
      debugLog("image download: %s failed: %s", shownURL(url).c_str(), error.c_str());
    }
    finish(url, image, WebImageCacheType::None, error);
    std::string next;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The slot is released and handed to the longest waiting address under one lock, so
      // queueFetch cannot slip in between and exceed the limit: with 4 running the count goes to 3
      // and back to 4.
      --fetchesRunning;
      if (waitingFetches.empty()) return;
      next = waitingFetches.front();
      waitingFetches.pop_front();
      ++fetchesRunning;
      ++stats.fetchesStarted;
      stats.maxFetchesAtOnce = std::max(stats.maxFetchesAtOnce, fetchesRunning);
    }
    startFetch(next);
  }

  void finish(const std::string& url, ImagePtr image, WebImageCacheType from, const std::string& error) {
    std::vector<uint64_t> tokens;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = tasks.find(url);
      if (it == tasks.end()) return;
      // Taking the tokens and erasing the task is one step: a caller either is in this list or
      // starts a new task.
      tokens = std::move(it->second.tokens);
      tasks.erase(it);
    }
    std::weak_ptr<Impl> weak = weak_from_this();
    RunLoop::main().post([weak, tokens = std::move(tokens), image, from, error] {
      auto self = weak.lock();
      if (!self) return;
      for (uint64_t t : tokens) {
        // Each completion is looked up only when its turn comes, so a cancel still works after the
        // post, even from an earlier completion in this loop. It is called outside the lock
        // because it may call the manager again.
        WebImageCompletion done;
        {
          std::lock_guard<std::mutex> lock(self->mutex);
          auto it = self->completions.find(t);
          if (it == self->completions.end()) continue;  // cancelled
          done = std::move(it->second);
          self->completions.erase(it);
        }
        if (done) done(image, from, error);
      }
    });
  }
};

// The Impl must be owned by a shared_ptr, or weak_from_this would give an empty pointer and every
// fetch answer would be dropped.
WebImageManager::WebImageManager(Config config) : impl_(std::make_shared<Impl>(std::move(config))) {}

WebImageManager::~WebImageManager() {
  std::unique_ptr<OperationQueue> ops;
  {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // The queue is taken out under the lock but destroyed outside it, because the operations being
    // waited for need the same mutex to end.
    ops = std::move(impl_->ops);
  }
  ops.reset();  // waits for what runs
}

namespace {
std::mutex& sharedMutex() {
  static std::mutex m;
  return m;
}
std::unique_ptr<WebImageManager>& sharedSlot() {
  static std::unique_ptr<WebImageManager> slot;
  return slot;
}
std::filesystem::path& sharedHome() {
  static std::filesystem::path home;
  return home;
}
}  // namespace

// The reference holds until the home folder changes or resetShared is called, so callers should
// ask again rather than keep it.
WebImageManager& WebImageManager::shared() {
  std::lock_guard<std::mutex> lock(sharedMutex());
  auto& slot = sharedSlot();
  // Another home folder (another user, a test) has caches of its own.
  std::filesystem::path home = Paths::homeFolder();
  if (slot && home != sharedHome()) slot.reset();
  if (!slot) {
    slot = std::make_unique<WebImageManager>(Config{});
    sharedHome() = home;
  }
  return *slot;
}

void WebImageManager::resetShared() {
  // Declared outside the block so that the old manager, whose destructor waits for running work,
  // is destroyed after the mutex is released.
  std::unique_ptr<WebImageManager> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex());
    old = std::move(sharedSlot());
  }
}

void WebImageManager::setFetcher(Fetcher fetcher) {
  std::lock_guard<std::mutex> lock(fetcherMutex());
  globalFetcher() = std::move(fetcher);
}

WebImageManager::Fetcher WebImageManager::fetcher() {
  std::lock_guard<std::mutex> lock(fetcherMutex());
  return globalFetcher();
}

void WebImageManager::setOwnFetcher(Fetcher fetcher) { impl_->ownFetcher = std::move(fetcher); }

bool WebImageManager::isFetchableURL(const std::string& url) {
  auto colon = url.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = url.substr(0, colon);
  // The cast to unsigned char matters: tolower is undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  if (scheme != "http" && scheme != "https") return false;
  std::string rest = url.substr(colon + 3);
  auto hostEnd = rest.find_first_of("/?#");
  std::string authority = rest.substr(0, hostEnd);
  // Drops the user part before the host is tested: "u:p@host:80" leaves "host:80", while "u@:80"
  // leaves ":80" and is refused for having no host.
  if (auto at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  if (authority.empty() || authority[0] == ':') return false;
  return url.find_first_of(" \r\n\t") == std::string::npos;
}

uint64_t WebImageManager::downloadWithURL(const std::string& url, WebImageOptions options,
                                          WebImageCompletion completion) {
  auto& impl = *impl_;
  if (!isFetchableURL(url)) {
    std::weak_ptr<Impl> weak = impl_;
    RunLoop::main().post([weak, completion = std::move(completion)] {
      if (weak.lock() && completion) completion(nullptr, WebImageCacheType::None, "not an http(s) address");
    });
    return 0;
  }
  if (!options.refreshCached) {
    if (auto image = impl.memory.get(url)) {
      {
        std::lock_guard<std::mutex> lock(impl.mutex);
        ++impl.stats.memoryHits;
      }
      // On the main thread the completion runs before this call returns, so it cannot rely on the
      // caller having stored the result.
      if (RunLoop::main().isMainThread()) {
        if (completion) completion(image, WebImageCacheType::Memory, "");
      } else {
        RunLoop::main().post([completion = std::move(completion), image] {
          if (completion) completion(image, WebImageCacheType::Memory, "");
        });
      }
      return 0;
    }
  }
  uint64_t token;
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(impl.mutex);
    token = impl.nextToken++;
    // Only the caller that inserts the task schedules a lookup. Token and completion are added
    // under the same lock, so finish cannot miss them.
    auto [it, inserted] = impl.tasks.try_emplace(url);
    fresh = inserted;
    it->second.tokens.push_back(token);
    // A refresh that joins a task still looking at the disk sends it to the
    // network; one that joins a running fetch gets its fresh picture.
    if (options.refreshCached) it->second.refresh = true;
    impl.completions[token] = std::move(completion);
  }
  if (fresh) {
    std::weak_ptr<Impl> weak = impl_;
    impl.schedule([weak, url] {
      if (auto s = weak.lock()) s->lookUp(url);
    });
  }
  return token;
}

void WebImageManager::cancelOperation(uint64_t token) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // The task keeps the token and finish skips it. An unknown token, or 0, erases nothing.
  impl_->completions.erase(token);
}

ImagePtr WebImageManager::imageFromMemoryCache(const std::string& url) { return impl_->memory.get(url); }

// The picture is not put into the memory cache, and the disk hit count does not change.
ImagePtr WebImageManager::imageFromDiskCache(const std::string& url) {
  auto bytes = impl_->disk.read(url);
  if (!bytes) return nullptr;
  auto image = impl_->decode(url, *bytes);
  if (!image) impl_->disk.remove(url);
  return image;
}

void WebImageManager::storeImage(const std::string& url, const std::string& bytes) {
  // Bytes that do not decode are ignored, so neither cache takes them.
  if (auto image = impl_->decode(url, bytes)) {
    impl_->disk.write(url, bytes);
    impl_->memory.put(url, image);
  }
}

void WebImageManager::clearMemory() { impl_->memory.clear(); }
void WebImageManager::clearDisk() { impl_->disk.clear(); }
std::filesystem::path WebImageManager::diskFolder() const { return impl_->disk.folder(); }

WebImageManager::Stats WebImageManager::stats() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  Stats s = impl_->stats;
  // Filled in on the copy, since the memory cache keeps its own count.
  s.memoryBytes = impl_->memory.bytes();
  return s;
}

}  // namespace platform::ui
