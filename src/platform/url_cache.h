// The process's shared cache of URL answers, in memory: the answers of GET
// requests that came whole with status 200, by their URL, the least
// recently used dropped first when the memory capacity would be passed. An
// answer larger than the whole capacity is not kept. Safe from any thread.
#pragma once

#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace platform {

struct CachedURLResponse {
  int status = 0;
  std::string body;
};

class URLCache {
 public:
  static URLCache& sharedURLCache();

  explicit URLCache(size_t memoryCapacity = kDefaultMemoryCapacity);

  void setMemoryCapacity(size_t bytes);
  size_t memoryCapacity() const;
  size_t currentMemoryUsage() const;

  std::optional<CachedURLResponse> cachedResponseForRequest(const std::string& url);
  void storeCachedResponse(const std::string& url, CachedURLResponse response);
  void removeAllCachedResponses();

  static constexpr size_t kDefaultMemoryCapacity = 512 * 1024;

 private:
  void trimLocked();

  mutable std::mutex mutex_;
  size_t capacity_;
  size_t usage_ = 0;
  // Most recently used first.
  std::list<std::pair<std::string, CachedURLResponse>> entries_;
  std::unordered_map<std::string, std::list<std::pair<std::string, CachedURLResponse>>::iterator> index_;
};

}  // namespace platform
