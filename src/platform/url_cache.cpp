/*
 * Keeps answers in a list ordered by use and a map from URL to list position, with a running byte
 * count beside them. A lookup moves its entry to the front, while storing an answer or lowering
 * the capacity evicts from the back until the count fits. The map holds list iterators, so an
 * entry has to leave both containers together.
 */
#include "platform/url_cache.h"

namespace platform {

URLCache& URLCache::sharedURLCache() {
  static auto* shared = new URLCache();  // outlives every request
  return *shared;
}

URLCache::URLCache(size_t memoryCapacity) : capacity_(memoryCapacity) {}

void URLCache::setMemoryCapacity(size_t bytes) {
  std::lock_guard<std::mutex> lock(mutex_);
  capacity_ = bytes;
  trimLocked();
}

size_t URLCache::memoryCapacity() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return capacity_;
}

size_t URLCache::currentMemoryUsage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return usage_;
}

std::optional<CachedURLResponse> URLCache::cachedResponseForRequest(const std::string& url) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = index_.find(url);
  if (it == index_.end()) return std::nullopt;
  // Relinks the node without copying it, so the iterator in the map stays valid.
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->second;
}

void URLCache::storeCachedResponse(const std::string& url, CachedURLResponse response) {
  std::lock_guard<std::mutex> lock(mutex_);
  // The old answer goes before the new one is judged, so a 404 for a stored URL leaves no entry
  // behind.
  if (auto it = index_.find(url); it != index_.end()) {
    usage_ -= it->second->first.size() + it->second->second.body.size();
    entries_.erase(it->second);
    index_.erase(it);
  }
  const size_t cost = url.size() + response.body.size();
  if (response.status != 200 || cost > capacity_) return;
  entries_.emplace_front(url, std::move(response));
  index_[url] = entries_.begin();
  usage_ += cost;
  trimLocked();
}

void URLCache::removeAllCachedResponses() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  index_.clear();
  usage_ = 0;
}

void URLCache::trimLocked() {
  while (usage_ > capacity_ && !entries_.empty()) {
    auto& last = entries_.back();
    usage_ -= last.first.size() + last.second.body.size();
    // Comes before pop_back, which destroys the key that last refers to.
    index_.erase(last.first);
    entries_.pop_back();
  }
}

}  // namespace platform
